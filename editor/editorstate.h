#pragma once
// The one record of editor values that every window reads and writes.

#include "common/song.h"

#include <cstdint>
#include <string>

namespace cbx {

inline constexpr const char *kUntitledFileName = "untitled.cbx";
// ZZT starts every #PLAY at 32nd notes.
inline constexpr char kDefaultDuration = 'T';

struct EditorState {
    std::int16_t tempo = 3;           // 0..6 rests after each note
    std::int16_t lineOctave = 3;      // octave the current line has reached
    char duration = kDefaultDuration; // the duration in force: the last one chosen (T S I Q H W)
    std::int16_t keyOctave = 3;       // octave of the last key, 1..5
    std::int16_t recording = kTrue;
    std::string noteLetter; // note text of the last key
    std::int16_t autoRests = kTrue;
    std::string currentFileName = kUntitledFileName;
    std::string songTitle = "(Untitled)";
    std::string songAuthor = "Unknown";
    std::int16_t showSplash = kTrue;
    std::string objectName = "Music";
    std::string backgroundImage = "None";
    std::int16_t musicLoop = kFalse;
    std::int16_t spareOctave = 0;
    std::int16_t newProjectAnswer = 0; // 1 = OK, 2 = Cancel at the last New
};

} // namespace cbx
