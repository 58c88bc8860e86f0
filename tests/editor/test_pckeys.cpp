/*
 * Checks the table between typed characters and piano keys in both directions, then types through
 * it into an Editor. pianoKeyFor takes a character and a keyboard octave and gives a key, or null
 * beyond the piano; computerKeyFor goes back and gives 0 for a key without a letter. The last test
 * holds the readme to the list from keyboardBindings.
 */
#include "editor/editor.h"
#include "editor/pckeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace cbx;

TEST(ComputerKeys, BothRowsAtEveryKeyboardOctave) {
    const std::string lower = "ZSXDCVGBHNJM", upper = "Q2W3ER5T6Y7UI9O0P";
    const char *names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int kb = kLowestKeyboardOctave; kb <= kHighestKeyboardOctave; ++kb) {
        SCOPED_TRACE(kb);
        auto expect = [&](char c, int semitone, int octaveUp) {
            // With the keyboard at octave 2, P is semitone 16 of the upper row: 2 + 1 + 16 / 12 =
            // 4, and 16 % 12 = 4 is E, so E4.
            const int octave = kb + octaveUp + semitone / 12;
            const Key *k = pianoKeyFor(c, kb);
            if (octave > 5) {
                EXPECT_EQ(k, nullptr) << c; // beyond the piano: nothing
                return;
            }
            ASSERT_NE(k, nullptr) << c;
            EXPECT_EQ(std::string(k->note), names[semitone % 12]) << c;
            EXPECT_EQ(k->octave, octave) << c;
            EXPECT_EQ(computerKeyFor(*k, kb), c);
            // Lower case plays the same key.
            EXPECT_EQ(pianoKeyFor(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c), kb), k);
        };
        for (std::size_t i = 0; i < lower.size(); ++i) expect(lower[i], static_cast<int>(i), 0);
        for (std::size_t i = 0; i < upper.size(); ++i) expect(upper[i], static_cast<int>(i), 1);
    }
    // Keys that are not on the piano, and the letters that each key shows.
    for (char c : std::string("AFKL148,. ")) EXPECT_EQ(pianoKeyFor(c, 2), nullptr) << c;
    int shown = 0;
    for (const Key &k : keyTable()) shown += computerKeyFor(k, kStartKeyboardOctave) != 0;
    // The 12 keys of the lower row and the 17 of the upper one.
    EXPECT_EQ(shown, 29);
    EXPECT_EQ(computerKeyFor(keyTable()[0], 2), 0); // C1 is below the keyboard at octave 2
    EXPECT_EQ(clampKeyboardOctave(0), 1);
    EXPECT_EQ(clampKeyboardOctave(7), 5);
}

TEST(ComputerKeys, TheWorkedExampleTypedOnTheKeyboard) {
    SilentSoundPlayer silent;
    Editor editor(silent, AppPaths("/app"));
    editor.appendNameLine();
    auto type = [&](char c) { editor.pressKey(*pianoKeyFor(c, kStartKeyboardOctave)); };
    type('I'); // C4
    EXPECT_EQ(editor.currentLine(), "#PLAY +Cxxx");
    type('D'); // D#2
    EXPECT_EQ(editor.currentLine(), "#PLAY +Cxxx--D#xxx");
    editor.duration('Q');
    for (int i = 0; i < 3; ++i) type('T'); // G3
    EXPECT_EQ(editor.currentLine(), "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxx");
    // The line has 32 characters before this G and 36 with it, which commits it. The new line
    // begins with the Q still in force.
    type('T');
    EXPECT_EQ(editor.document().lines(),
              (std::vector<std::string>{"@Music", "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxxGxxx", "/i/i/i/i"}));
    EXPECT_EQ(editor.currentLine(), "#PLAY Q");
}

TEST(ComputerKeys, TheReadmeListsEveryBinding) {
    std::ifstream in(std::string(CBX_SOURCE_DIR) + "/data/help/readme.txt.in");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as empty text and stops the test here.
    ASSERT_FALSE(readme.empty());
    for (const std::string &line : keyboardBindings())
        EXPECT_NE(readme.find("  " + line + "\n"), std::string::npos) << line;
}
