// The one reader of ZZT-OOP lines: words as ZZT reads them, and the one rule that differs
// on purpose (the ripper's test for music).

#include "zzt/music/oopline.h"

#include <gtest/gtest.h>

using namespace cbx::music;

TEST(OopLine, ReadsLinesAsZztDoes) {
    struct Case {
        const char *line;
        const char *command; // commandWord
        int cycle;           // cycleValue
        bool idle;           // isIdleLine
        bool play;           // playArgument
        bool music;          // startsWithPlay
    };
    const Case cases[] = {
        {"#end", "END", 0, false, false, false},
        {"# End  ", "END", 0, false, false, false}, // blanks before the word are skipped
        {"#endgame", "ENDGAME", 0, false, false, false},
        {"#send b:x", "SEND", 0, false, false, false},
        {"#9lives", "", 0, false, false, false}, // a word never starts with a digit
        {"#cycle 9", "CYCLE", 9, false, false, false},
        {"#CYCLE   12", "CYCLE", 12, false, false, false},
        {"#cycle 1234567", "CYCLE", 123456, false, false, false}, // six digits count
        {"#cycle x", "CYCLE", 0, false, false, false},
        {"#cycles 3", "CYCLES", 0, false, false, false},
        {"/i/I/i", "", 0, true, false, false},
        {"", "", 0, true, false, false},
        {"/i/n", "", 0, false, false, false},
        {"#play cde", "PLAY", 0, false, true, true},
        {"#PLAY", "PLAY", 0, false, true, true},
        {"#play:x", "PLAY:X", 0, false, false, true},
        {"#playing", "PLAYING", 0, false, false, true}, // the ripper keeps it, ZZT would not play it
        {"/n#play c", "", 0, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commandWord(c.line), c.command);
        EXPECT_EQ(cycleValue(c.line), c.cycle);
        EXPECT_EQ(isIdleLine(c.line), c.idle);
        EXPECT_EQ(playArgument(c.line).has_value(), c.play);
        EXPECT_EQ(startsWithPlay(c.line), c.music);
    }
    EXPECT_TRUE(isCommand("#END \t", "END"));
    EXPECT_FALSE(isCommand("#end 5", "END"));
    EXPECT_FALSE(isCommand("end", "END"));
    EXPECT_EQ(labelOf(":Loop2 x"), "LOOP2");
    EXPECT_EQ(labelOf("'loop"), "");
    // ZZT compares only the first 20 characters of a word, and reads over the rest.
    std::size_t i = 0;
    EXPECT_EQ(readWord("  abcdefghijklmnopqrstuvwxyz end", i), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(i, 28u);
}

TEST(OopLine, WarnsOfObjectNamesThatSendCannotReach) {
    struct Case {
        const char *name;
        const char *warning; // empty: #send reaches it
    };
    const Case cases[] = {
        {"Music", ""},
        {"guardian_2", ""},
        {" Music ", ""}, // blanks around the word are read over
        {"abcdefghijklmno", ""},
        {"My Music!", "ZZT reads this name as \"MY\" (letters, digits and _ only): only #send MY:label reaches it."},
        {"Tune-1", "ZZT reads this name as \"TUNE\" (letters, digits and _ only): only #send TUNE:label reaches it."},
        {"", "ZZT cannot #send to an object without a name."},
        {"   ", "ZZT cannot #send to an object without a name."},
        {"9lives", "ZZT cannot #send to a name that begins with a digit."},
        {"!x", "ZZT reads no name here: use letters, digits and _ only."},
        {"a:b", "ZZT cannot #send to a name with \":\" in it."},
        {"abcdefghijklmnopq",
         "ZZT reads 20 characters of #send ABCDEFGHIJKLMNOPQ:label: this name leaves 2 for the label."},
        {"abcdefghijklmnopqrstuv",
         "ZZT reads 20 characters of #send ABCDEFGHIJKLMNOPQRST:label: this name leaves none for the label."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sendNameWarning(c.name), c.warning);
    }
}
