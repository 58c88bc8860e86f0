/*
 * Maps two rows of the computer keyboard onto the piano and back. Both directions go through a
 * pitch number, counted in semitones from C of octave 1, and the keyboard's octave shifts that
 * number by 12 for each octave. The two rows are strings in which a character's position is its
 * semitone, so the lookup one way is a search and the other way an index.
 */
#include "editor/pckeys.h"

#include "common/ascii.h"
#include "zzt/music/pitch.h"

#include <algorithm>
#include <string_view>

namespace cbx {

namespace {
// Semitones from C of the keyboard's octave.
constexpr std::string_view kLowerRow = "ZSXDCVGBHNJM";      // 0 .. 11
// The rows hold semitones in order, so a character's place must not change: E stands at index 4
// here, which makes it semitone 16.
constexpr std::string_view kUpperRow = "Q2W3ER5T6Y7UI9O0P"; // 12 .. 28

int offsetOf(char c) {
    c = asciiUpper(c);
    if (c == 0) return -1;
    if (auto at = kLowerRow.find(c); at != std::string_view::npos) return static_cast<int>(at);
    if (auto at = kUpperRow.find(c); at != std::string_view::npos) return 12 + static_cast<int>(at);
    return -1;
}
} // namespace

int clampKeyboardOctave(int octave) { return std::clamp(octave, kLowestKeyboardOctave, kHighestKeyboardOctave); }

// For example, 'e' at keyboard octave 2 has offset 12 + 4 = 16 and pitch 12 + 16 = 28, which is E
// of octave 3.
const Key *pianoKeyFor(char computerKey, int keyboardOctave) {
    const int offset = offsetOf(computerKey);
    if (offset < 0) return nullptr;
    // The table is sorted by pitch, C of octave 1 first.
    const int pitch = (keyboardOctave - 1) * 12 + offset;
    // At keyboard octave 5 the upper row starts at pitch 60, past the last key, so that whole row
    // gives null.
    if (pitch < 0 || pitch >= kKeyCount) return nullptr;
    return &keyTable()[static_cast<std::size_t>(pitch)];
}

// The inverse of pianoKeyFor: F#2 at keyboard octave 2 has pitch 12 + 6 = 18 and offset 18 - 12 =
// 6, which is G in the lower row. Keys below the keyboard's octave get a negative offset and so 0.
char computerKeyFor(const Key &key, int keyboardOctave) {
    const int semitone = music::semitoneOf(key.note);
    if (semitone < 0) return 0;
    const int pitch = (key.octave - 1) * 12 + semitone;
    const int offset = pitch - (keyboardOctave - 1) * 12;
    if (offset < 0) return 0;
    if (offset < 12) return kLowerRow[static_cast<std::size_t>(offset)];
    if (offset - 12 < static_cast<int>(kUpperRow.size())) return kUpperRow[static_cast<std::size_t>(offset - 12)];
    return 0;
}

const std::vector<std::string> &keyboardBindings() {
    static const std::vector<std::string> lines = {
        "Z S X D C V G B H N J M   C C# D D# E F F# G G# A A# B: C2 to B2 at the start",
        "Q 2 W 3 E R 5 T 6 Y 7 U   the same an octave higher: C3 to B3 at the start",
        "I 9 O 0 P                 C C# D D# E higher still: C4 to E4 at the start",
        "Page Up / Page Down       every row an octave up / down (the piano holds C1 to B5)",
        "Space                     X: add a rest",
        "Backspace                 DEL: delete the current line",
        "Enter                     add the current line to the code",
        "Alt+1 ... Alt+6           32nd, Sixteenth, Eighth, Quarter, Half, Whole",
        "Ctrl+Up / Ctrl+Down       tempo up / down",
        "Ctrl+R                    record on / off",
        "Ctrl+Z                    undo",
        "Ctrl+Shift+Z, Ctrl+Y      redo",
        "Ctrl+Shift+Up / Down      transpose the selected line (or the current line) a semitone",
        "F5                        play from the selected code line (or from the top)",
        "F6                        play the current line",
        "F7                        the song in the previewer (Tools > Preview song)",
        "F8, Esc                   stop playing",
        "Tab, Shift+Tab            from control to control; Space presses the one with the focus;",
        "                          the arrows go along the piano's keys and the six durations",
    };
    return lines;
}

} // namespace cbx
