// The manual code editor's tool buttons and the music line generator.

#include "tools/codelinerules.h"
#include "tools/linegenerator.h"
#include "zzt/music/analysis.h"
#include "zzt/music/playparser.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace cbx;

namespace {
// Finds a button by its caption and gives a reference into kToolButtons. An unknown caption
// throws, so a mistyped case fails instead of testing another button.
const ToolButton &tool(const char *caption) {
    for (const auto &b : kToolButtons)
        if (std::strcmp(b.caption, caption) == 0) return b;
    throw std::runtime_error(caption);
}
// Builds the expected refusal. n is the length before the button's text is added: 35 characters
// plus the 6 of "#PLAY " would make 41, and the message says 35. Only the Idle button's message
// lacks the word "already".
std::string refusal(int n, bool idle = false) {
    return std::string("A line of code can't exceed 40 characters. Your line ") +
           (idle ? "contains " : "already contains ") + std::to_string(n) + " characters. This action was ignored.";
}
} // namespace

TEST(ToolButtons, TableInRowsOfFive) {
    struct Row {
        const char *name, *caption, *text;
        bool before;
    };
    const Row rows[] = {{"Command5", "#Play", "#PLAY ", true},
                        {"Command6", "Comment", "' ", true},
                        {"Command7", "Idle", "/i", false},
                        {"Command8", "Label", ":", true},
                        {"Command9", "#Send", "#SEND ", false},
                        {"Command10", "#Set", "#SET ", false},
                        {"Command11", "#Clear", "#CLEAR ", false},
                        {"Command12", "#If", "#IF ", true},
                        {"Command13", "#Cycle", "#CYCLE ", true},
                        {"Command14", "#End", "#END", false},
                        {"Command15", "Restart", "#RESTART", false},
                        {"Command16", "#Zap", "#ZAP ", false},
                        {"Command17", "#Restore", "#RESTORE ", false},
                        {"Command18", "#Lock", "#LOCK", false},
                        {"Command19", "#Unlock", "#UNLOCK", false}};
    // Both tables are indexed together below, so a difference in length has to stop the test here.
    ASSERT_EQ(kToolButtons.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(kToolButtons[i].name, rows[i].name);
        EXPECT_STREQ(kToolButtons[i].caption, rows[i].caption);
        EXPECT_STREQ(kToolButtons[i].text, rows[i].text);
        // True puts the text in front of the line, as in "#PLAY abc"; false puts it behind, as in
        // "abc/i".
        EXPECT_EQ(kToolButtons[i].before, rows[i].before);
        // Before or after: "abc" shows where the text goes.
        const ToolOutcome o = applyToolButton(kToolButtons[i], "abc");
        EXPECT_TRUE(o.status.ok());
        EXPECT_EQ(o.text, rows[i].before ? std::string(rows[i].text) + "abc" : "abc" + std::string(rows[i].text));
    }
}

// The limit of 40 applies to the line with the button's text added. "#RESTORE " has 9 characters,
// so 31 + 9 = 40 is accepted and 32 + 9 = 41 is refused; the two characters of "/i" put the edge
// at 38.
TEST(ToolButtons, FortyCharacterRule) {
    struct Case {
        const char *caption;
        std::size_t length;
        bool accepted;
        std::string message;
    };
    const Case cases[] = {
        {"#Play", 0, true, ""},
        {"#Play", 34, true, ""},
        {"#Play", 35, false, refusal(35)},
        {"Label", 39, true, ""},
        {"Idle", 38, true, ""},
        {"Idle", 39, false, refusal(39, true)},
        {"#Restore", 31, true, ""},
        {"#Restore", 32, false, refusal(32)},
        {"Label", 41, false, refusal(41)},
        {"Label", 42, false, refusal(42)},
        {"Idle", 42, false, refusal(42, true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " on " + std::to_string(c.length));
        const std::string box(c.length, 'x');
        const ToolOutcome o = applyToolButton(tool(c.caption), box);
        EXPECT_EQ(o.status.ok(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(o.text.size(), c.length + std::strlen(tool(c.caption).text));
            EXPECT_LE(o.text.size(), 40u);
        } else {
            // A refused button hands the line back as it was.
            EXPECT_EQ(o.text, box);
            EXPECT_EQ(o.status.message(), c.message);
        }
    }
    EXPECT_EQ(applyToolButton(tool("#Play"), "").text, "#PLAY ");
    // Every button refuses a line of 41 or more.
    for (const auto &b : kToolButtons) EXPECT_FALSE(applyToolButton(b, std::string(41, 'a')).status.ok()) << b.name;
}

// Letters map to fixed pieces: in "hello" h gives x, e stays, each l gives c and o gives xxx. A
// closing a follows when the line does not end in a letter from a to g, so "h" becomes "xa" but
// "cab" stays as it is, and so does a line that ends with the d of a duration.
TEST(LineGenerator, SentencesWithoutJumps) {
    struct Case {
        const char *sentence;
        std::string line;
    };
    const Case cases[] = {
        {"", "#PLAY a"},
        {"cab", "#PLAY cab"},
        {"CAB", "#PLAY cab"},
        {"hello", "#PLAY xeccxxxa"},
        {"HeLLo", "#PLAY xeccxxxa"},
        {"tsq", "#PLAY tdsdqd"},
        {"iw", "#PLAY idwd"},
        {"yklvnp", "#PLAY abcdeg"},
        {"#-+.", "#PLAY #-+.a"},
        {"defg", "#PLAY defg"},
        {"h", "#PLAY xa"},
        {"oumj", "#PLAY xxxxxxxxxxxxa"},
        {"cah", "#PLAY caxa"},
    };
    for (const Case &c : cases) {
        test::FixedRandom rng;
        EXPECT_EQ(generateLine(c.sentence, rng), c.line) << '"' << c.sentence << '"';
        // None of these characters asks for an octave jump, so the random source must stay
        // untouched.
        EXPECT_EQ(rng.draws, 0) << c.sentence;
    }
}

TEST(LineGenerator, OctaveJumps) {
    struct Case {
        const char *sentence;
        std::vector<float> draws;
        std::string line;
    };
    const Case cases[] = {
        {"1", {0.5f}, "#PLAY 1a"},  // jump 0 keeps a digit
        {" ", {0.5f}, "#PLAY xa"},  // and turns a blank into a rest
        {"R", {0.5f}, "#PLAY xa"},  // ZZT skips r: a rest in its place, as for a blank
        {"r", {0.9f}, "#PLAY ++a"}, // +2
        {"z", {0.7f}, "#PLAY +a"},  // +1
        {"x", {0.3f}, "#PLAY +a"},  // -1: "+a", which ends with a
        {"?", {0.0f}, "#PLAY ++a"}, // -2
        {"!", {0.2f}, "#PLAY +a"},  // 0.2 * 5 - 2 = -1 exactly in single precision
        {"!", {0.4f}, "#PLAY xa"},  // 0.4 * 5 - 2 = 0, and ZZT skips a lone "!"
        {"!", {0.39f}, "#PLAY +a"}, // just below 0
        {"!", {0.9999999f}, "#PLAY ++a"}, {"1 2", {0.5f, 0.9f, 0.0f}, "#PLAY 1++++a"},
    };
    for (const Case &c : cases) {
        test::FixedRandom rng(c.draws);
        EXPECT_EQ(generateLine(c.sentence, rng), c.line) << '"' << c.sentence << '"';
        const int jumps = static_cast<int>(std::strlen(c.sentence));
        EXPECT_EQ(rng.draws, jumps);
        EXPECT_EQ(rng.reseeds, jumps) << "reseeded before every draw";
    }
    test::FixedRandom rng;
    for (float r : {0.0f, 0.19f, 0.2f, 0.39f, 0.4f, 0.59f, 0.6f, 0.79f, 0.8f, 0.9999999f}) {
        test::FixedRandom one({r});
        const int jump = drawOctaveJump(one);
        EXPECT_EQ(jump, static_cast<int>(std::floor(r * 5.0f - 2.0f))) << r;
        EXPECT_EQ(one.reseeds, 1);
    }
}

// Every character a jump of 0 keeps is one ZZT plays: a sentence's other characters are
// not left in the line for ZZT to skip.
TEST(LineGenerator, JumpZeroWritesOnlyWhatZztPlays) {
    for (int c = 1; c < 256; ++c) {
        test::FixedRandom rng({0.5f});
        const std::string piece = generatorPiece(static_cast<char>(c), rng);
        if (rng.draws == 0 || piece == "3") continue; // the table's own pieces; '3' is the triplet
        EXPECT_EQ(music::parsePlay(piece).pairs.size(), piece.size()) << c << " gives \"" << piece << '"';
    }
    test::FixedRandom rng({0.5f, 0.5f});
    EXPECT_EQ(generateLine("abro", rng), "#PLAY abxxxxa");
}

// The real source, reseeded from the clock before every draw: the draws of one sentence
// come microseconds apart and must still jump every way.
TEST(LineGenerator, ClockSeededJumpsVary) {
    TimeSeededRandom random;
    int seen[5] = {};
    // Adding 2 turns a jump into an index from 0 to 4. An even spread would put about 40 of the
    // 200 draws in each slot, so asking for more than 10 leaves room for chance.
    for (int i = 0; i < 200; ++i) ++seen[drawOctaveJump(random) + 2];
    for (int jump = -2; jump <= 2; ++jump) EXPECT_GT(seen[jump + 2], 10) << jump;
}

// Pieces are added while the line is under 37 characters, "#PLAY " included. The twelve o's show
// how 40 is reached: ten make 6 + 30 = 36, the eleventh still adds its three and makes 39, the
// twelfth adds nothing, and the closing a is the 40th.
TEST(LineGenerator, ThirtySevenCharacterRule) {
    test::FixedRandom rng;
    EXPECT_EQ(generateLine(std::string(40, 'a'), rng), "#PLAY " + std::string(31, 'a'));
    const std::string twelveO = generateLine(std::string(12, 'o'), rng);
    EXPECT_EQ(twelveO, "#PLAY " + std::string(33, 'x') + "a");
    EXPECT_EQ(twelveO.size(), 40u);
    // Characters after the line is full are still looked at: they draw, but add nothing.
    test::FixedRandom draws({0.9f});
    EXPECT_EQ(generateLine(std::string(31, 'c') + "12", draws), "#PLAY " + std::string(31, 'c'));
    EXPECT_EQ(draws.draws, 2);
    // A line of 36 still takes a piece of three.
    EXPECT_EQ(generateLine(std::string(30, 'c') + "o", rng), "#PLAY " + std::string(30, 'c') + "xxxa");
    // Durations keep their letter and gain a d, also at the very end.
    EXPECT_EQ(generateLine(std::string(30, 'c') + "t", rng), "#PLAY " + std::string(30, 'c') + "td");
}

// What the manual code editor puts into the code list: never a cut line.
TEST(CodeLineRules, LongLinesAreSplitOrRefused) {
    const std::string wide = "#PLAY Q--C#I+++++D#Q-----C#I+++++D#Q-----C#I+++++D#"; // 51 characters
    struct Case {
        const char *name;
        std::vector<std::string> song;
        std::size_t pieces; // 0: refused
    };
    const Case cases[] = {
        {"fits", {"@Music", std::string(48, 'a')}, 1},
        {"a long #PLAY line", {"@Music", "#play " + std::string(60, 'c')}, 2},
        {"a long #PLAY line with octaves and durations", {"@Music", wide}, 2},
        {"a long comment", {"@Music", "'" + std::string(60, 'n')}, 0},
        // The queue holds 244 bytes: whole, the line is dropped; split, its first part would sound.
        {"a split ZZT would play differently", {"@Music", "#PLAY T" + std::string(122, 'C'), wide}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = codeLinesFor(c.song, c.song.size() - 1);
        if (c.pieces == 0) {
            ASSERT_FALSE(lines);
            EXPECT_NE(lines.message().find(std::to_string(c.song.back().size()) + " characters"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(lines) << lines.message();
        EXPECT_EQ(lines->size(), c.pieces);
        std::vector<std::string> whole = {"@Music"}, split = {"@Music"};
        whole.push_back(c.song.back());
        split.insert(split.end(), lines->begin(), lines->end());
        const auto a = music::analyzeSong(whole).notes, b = music::analyzeSong(split).notes;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].note, b[i].note);
        for (const std::string &l : *lines) EXPECT_LE(l.size(), 48u);
    }
}
