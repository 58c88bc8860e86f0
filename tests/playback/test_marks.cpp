// The marks of a song's lines, from the analysis over every start and of the start played.

#include "playback/marks.h"

#include <gtest/gtest.h>

using namespace cbx;
using playback::Worst;

namespace {

struct Expected {
    int line;
    Worst worst;
    int droppedIn = 0, gapIn = 0;
    bool always = false; // what it has happens in every start
    bool neverFits = false, cut = false, stops = false;
};

struct Case {
    const char *name;
    std::vector<std::string> song;
    std::vector<Expected> lines;
    int alwaysDropped = 0, sometimesDropped = 0, alwaysGap = 0, sometimesGap = 0;
};

class Marks : public testing::TestWithParam<Case> {};

TEST_P(Marks, OfEveryLineWithTrouble) {
    const Case &c = GetParam();
    const music::SongAnalysis played = music::analyzeSong(c.song);
    const playback::SongMarks marks = playback::songMarks(music::analyzeAllStarts(c.song), &played);
    EXPECT_EQ(marks.analysed, music::kStartValues);
    ASSERT_EQ(marks.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const Expected &e = c.lines[i];
        const playback::LineMarks *m = marks.find(e.line);
        ASSERT_TRUE(m) << e.line;
        EXPECT_EQ(m, &marks.lines[i]); // by line
        EXPECT_EQ(m->worst(), e.worst) << e.line;
        EXPECT_EQ(m->droppedIn, e.droppedIn) << e.line;
        EXPECT_EQ(m->gapIn, e.gapIn) << e.line;
        EXPECT_EQ(m->droppedAlways, e.always && e.droppedIn > 0) << e.line;
        EXPECT_EQ(m->gapAlways, e.always && e.gapIn > 0) << e.line;
        EXPECT_EQ(m->neverFits, e.neverFits) << e.line;
        EXPECT_EQ(m->cut, e.cut) << e.line;
        EXPECT_EQ(!m->stops.empty(), e.stops) << e.line;
    }
    EXPECT_EQ(marks.alwaysDropped, c.alwaysDropped);
    EXPECT_EQ(marks.sometimesDropped, c.sometimesDropped);
    EXPECT_EQ(marks.alwaysGap, c.alwaysGap);
    EXPECT_EQ(marks.sometimesGap, c.sometimesGap);
}

const std::string kIdles24 = "/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i";

INSTANTIATE_TEST_SUITE_P(
    Songs, Marks,
    testing::Values(Case{"Clean", {"@Music", "#PLAY q c", "/i", "#PLAY q d"}, {}},
                    // 2 + 254 bytes cannot wait together; the queue runs dry before the last line.
                    Case{"DropAndGap",
                         {"@Music", "#PLAY q c", "#PLAY " + std::string(127, 'd'), kIdles24, "#PLAY q e"},
                         {{2, Worst::Drop, 100, 0, true}, {4, Worst::Gap, 0, 100, true}},
                         1,
                         0,
                         1,
                         0},
                    // After the cycle change the next turn comes 6, 12 or 18 ticks later, by the start.
                    Case{"InSomeStarts",
                         {"@Music", "#play " + std::string(60, 'c'), "#cycle 9", "/i", "#play " + std::string(75, 'd'),
                          "/i/i/i/i/i", "#play e"},
                         {{4, Worst::Drop, 33}, {6, Worst::Gap, 0, 33}},
                         0,
                         1,
                         0,
                         1},
                    // More notes than the queue holds: cut when alone, never heard behind other music,
                    // and the cut statement fills the queue for what follows.
                    Case{"TooManyNotes",
                         {"@Music", "#PLAY " + std::string(130, 'c'), "#PLAY c", "#PLAY " + std::string(130, 'd')},
                         {{1, Worst::Cut, 0, 0, false, false, true},
                          {2, Worst::Drop, 100, 0, true},
                          {3, Worst::Drop, 100, 0, true, true}},
                         2,
                         0,
                         0,
                         0},
                    Case{"AnErrorStopsTheObject",
                         {"@Music", "#PLAY c", "#bogus"},
                         {{2, Worst::Drop, 0, 0, false, false, false, true}}}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(Marks, WithoutThePlayedStartOnlyTheSpreadCounts) {
    const std::vector<std::string> song = {"@Music", "#PLAY " + std::string(130, 'c'), "#bogus"};
    const playback::SongMarks marks = playback::songMarks(music::analyzeAllStarts(song));
    EXPECT_TRUE(marks.lines.empty());
    EXPECT_TRUE(marks.stopLines.empty());
    EXPECT_EQ(marks.find(1), nullptr);
}

} // namespace
