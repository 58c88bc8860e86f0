// ZZT's game clock: where the counter starts decides when the object's turns come, a cycle
// change moves it to a new phase at once, and the counter wraps after 420.

#include "zzt/music/allstarts.h"
#include "zzt/music/analysis.h"
#include "zzt/music/gameclock.h"
#include "zzt/music/simulator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace cbx::music;

namespace {

// The game ticks of the object's first turns: each turn queues one 1-tick note onto a silent
// speaker, which sounds on the timer tick after the turn (two timer ticks a game tick).
std::vector<std::int64_t> firstTurns(int cycle, int start, int index = kTemplateElementIndex) {
    SimOptions o;
    o.cycle = cycle;
    o.start = start;
    o.statIndex = index;
    SongSimulator sim({"#play c", "/i", "#play d", "/i", "#play e"}, o);
    while (!sim.finished()) sim.step();
    std::vector<std::int64_t> turns;
    for (const NoteEvent &n : sim.notes()) turns.push_back((n.tick - 1) / 2);
    return turns;
}

std::vector<std::string> cycleChangeSong() { return {"#PLAY c", "#cycle 9", "/i", "#PLAY d", "/i", "#PLAY e"}; }

} // namespace

TEST(GameClock, FirstTurnsFollowTheCounterModuloTheCycle) {
    struct Case {
        int cycle, start;
        std::vector<std::int64_t> turns; // game ticks, the first is tick 0
    };
    // Index 1: a turn where counter mod cycle = 1 mod cycle; the counter is the start on tick 0.
    const std::vector<Case> cases = {
        {1, 0, {0, 1, 2}},    {1, 57, {0, 1, 2}},   {2, 0, {1, 3, 5}},    {2, 1, {0, 2, 4}},   {2, 99, {0, 2, 4}},
        {3, 0, {1, 4, 7}},    {3, 1, {0, 3, 6}},    {3, 2, {2, 5, 8}},    {3, 99, {1, 4, 7}},  {8, 0, {1, 9, 17}},
        {8, 1, {0, 8, 16}},   {8, 2, {7, 15, 23}},  {8, 99, {6, 14, 22}}, {9, 0, {1, 10, 19}}, {9, 1, {0, 9, 18}},
        {9, 50, {5, 14, 23}}, {9, 99, {1, 10, 19}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstTurns(c.cycle, c.start), c.turns) << "cycle " << c.cycle << ", start " << c.start;
    // Another element index moves the phase: index 5, cycle 3 wants counter mod 3 = 2.
    EXPECT_EQ(firstTurns(3, 1, 5), (std::vector<std::int64_t>{1, 4, 7}));
}

TEST(GameClock, ACycleChangeTakesANewPhaseAtOnce) {
    // ZZT 3.2 put d 6, 6, 5, 18 and 12 timer ticks after c in five runs (the 5 is the DOS
    // clock's one-tick slip, which no program can predict). The rule allows 6, 12 and 18.
    const std::set<std::int64_t> measured = {5, 6, 12, 18};
    std::set<std::int64_t> seen;
    for (int start = 0; start < kStartValues; ++start) {
        SimOptions o;
        o.start = start;
        const SongAnalysis a = analyzeSong(cycleChangeSong(), o);
        ASSERT_EQ(a.notes.size(), 3u) << start;
        const std::int64_t onset = a.notes[1].tick - a.notes[0].tick;
        EXPECT_TRUE(measured.count(onset)) << "start " << start << ": " << onset;
        seen.insert(onset);
    }
    EXPECT_EQ(seen, (std::set<std::int64_t>{6, 12, 18}));
    // A few by hand: c's turn comes at the first counter = 1 mod 3, d's at the next = 1 mod 9.
    const std::pair<int, std::int64_t> byStart[] = {{0, 18}, {1, 18}, {2, 12}, {5, 6}, {8, 18}, {98, 18}};
    for (auto [start, onset] : byStart) {
        SimOptions o;
        o.start = start;
        const SongAnalysis a = analyzeSong(cycleChangeSong(), o);
        EXPECT_EQ(a.notes[1].tick - a.notes[0].tick, onset) << "start " << start;
    }
}

TEST(GameClock, ACycleThatDoesNotDivide420HiccupsAtTheWrap) {
    GameClock clock(419);
    clock.advance();
    EXPECT_EQ(clock.counter(), 420);
    clock.advance();
    EXPECT_EQ(clock.counter(), 1);
    // Cycle 9 from start 1: turns at counters 1, 10, ... 415, then at 1 again six game
    // ticks later instead of nine.
    SimOptions o;
    o.cycle = 9;
    SongSimulator sim({"#play c", "/i", "#restart"}, o);
    while (sim.now() < 2 * 900) sim.step();
    std::vector<std::int64_t> intervals;
    for (std::size_t i = 1; i < sim.notes().size(); ++i)
        intervals.push_back(sim.notes()[i].tick - sim.notes()[i - 1].tick);
    ASSERT_GE(intervals.size(), 90u);
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const std::int64_t expected = (i == 46 || i == 93) ? 12 : 18; // the turn after counter 415
        EXPECT_EQ(intervals[i], expected) << "interval " << i;
    }
    // Cycle 3 divides 420: no hiccup.
    SimOptions three;
    SongSimulator steady({"#play c", "/i", "#restart"}, three);
    while (steady.now() < 2 * 900) steady.step();
    for (std::size_t i = 1; i < steady.notes().size(); ++i)
        ASSERT_EQ(steady.notes()[i].tick - steady.notes()[i - 1].tick, 6) << i;
}

TEST(AllStarts, SaysHowOftenALineIsDroppedOrFollowsAGap) {
    // 60 one-tick notes, then after a cycle change 75 more. When the second turn comes 6
    // ticks later, 108 bytes still wait and 150 do not fit; after 12 or 18 ticks they do.
    // c's turn falls on a counter = 7 mod 9 for the starts 5-7, 14-16, ... 95-97: 33 of 100.
    const std::vector<std::string> song = {"@Music", "#play " + std::string(60, 'c'), "#cycle 9",
                                           "/i",     "#play " + std::string(75, 'd'), "/i/i",
                                           "#play e"};
    const AllStartsAnalysis all = analyzeAllStarts(song);
    ASSERT_TRUE(all.complete());
    EXPECT_FALSE(all.clean());
    EXPECT_EQ(all.startsWithDrops(), 33);
    const LineSpread *four = all.find(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->droppedIn, 33);
    EXPECT_EQ(four->drop.waiting, 108u);
    EXPECT_EQ(four->drop.needed, 150u);
    for (const StartOutcome &s : all.starts) EXPECT_EQ(s.drops > 0, s.start % 9 >= 5 && s.start % 9 <= 7) << s.start;
    const std::vector<std::string> spread = spreadLines(all);
    ASSERT_FALSE(spread.empty());
    EXPECT_EQ(spread.front().rfind("# line 5: dropped in 33 of 100 starts", 0), 0u) << spread.front();
    EXPECT_EQ(howOften(100, 100), "in every start");
    EXPECT_EQ(howOften(1, 100), "in 1 of 100 starts");

    // A song that is right whatever the start.
    const AllStartsAnalysis fine = analyzeAllStarts({"@Music", "#play q cdef", "/i/i/i/i", "#play q gab"});
    EXPECT_TRUE(fine.clean());
    EXPECT_EQ(fine.starts.size(), 100u);
}

TEST(AllStarts, ATimeBudgetOrACancelStopsItShort) {
    // A tight loop runs for the whole 30-minute limit in every start.
    std::vector<std::string> loop = {"@Music", "#play c", ":a", "#a"};
    AllStartsLimits limits;
    limits.budget = std::chrono::milliseconds(1);
    const AllStartsAnalysis all = analyzeAllStarts(loop, {}, limits);
    EXPECT_LT(all.analysed, kStartValues);
    EXPECT_FALSE(all.complete());
    EXPECT_FALSE(all.clean());
    // Called off (the window closing): nothing more is started.
    const std::atomic<bool> cancel{true};
    AllStartsLimits off;
    off.cancel = &cancel;
    EXPECT_EQ(analyzeAllStarts(loop, {}, off).analysed, 0);
    // One thread gives the same answer as many.
    const std::vector<std::string> song = {"@Music", "#play " + std::string(60, 'c'), "#cycle 9", "/i",
                                           "#play " + std::string(75, 'd')};
    AllStartsLimits one;
    one.threads = 1;
    const AllStartsAnalysis a = analyzeAllStarts(song, {}, one), b = analyzeAllStarts(song);
    ASSERT_EQ(a.starts.size(), b.starts.size());
    for (std::size_t i = 0; i < a.starts.size(); ++i) {
        EXPECT_EQ(a.starts[i].drops, b.starts[i].drops);
        EXPECT_EQ(a.starts[i].endTick, b.starts[i].endTick);
    }
    // Starts finish in any order on many threads; a line's drop is still the lowest start's.
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.lines[i].line, b.lines[i].line);
        EXPECT_EQ(a.lines[i].droppedIn, b.lines[i].droppedIn);
        EXPECT_EQ(a.lines[i].gapIn, b.lines[i].gapIn);
        EXPECT_EQ(a.lines[i].drop.tick, b.lines[i].drop.tick);
        EXPECT_EQ(a.lines[i].longestGap, b.lines[i].longestGap);
    }
}
