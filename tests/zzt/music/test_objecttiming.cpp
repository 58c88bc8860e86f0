// The object's program run as ZZT runs it, and the song's timing that follows from it.

#include "zzt/music/analysis.h"
#include "zzt/music/objectrunner.h"
#include "zzt/music/simulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cbx::music;

namespace {

// Records each turn's #PLAY statements by line.
struct Recorder : RunnerListener {
    std::vector<int> plays;
    std::vector<std::string> arguments;
    int restarts = 0;
    std::vector<StopReason> stops;
    void play(std::string_view argument, int line) override {
        plays.push_back(line);
        arguments.emplace_back(argument);
    }
    void restarted(int) override { ++restarts; }
    void stopped(StopReason r, int, const std::string &) override { stops.push_back(r); }
};

std::vector<std::vector<int>> turns(const std::vector<std::string> &program, int count) {
    ObjectRunner runner(program);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < count && !runner.halted(); ++i) {
        Recorder r;
        runner.runTurn(r);
        out.push_back(r.plays);
    }
    return out;
}

std::string notes(int n, char note = 'c') { return "#play " + std::string(static_cast<std::size_t>(n), note); }

} // namespace

TEST(ObjectRunner, TurnsEndAtIdlesAndAfter33Commands) {
    using Turns = std::vector<std::vector<int>>;
    // "/i" ends the turn, one per turn even when several share a line; #play never does.
    EXPECT_EQ(turns({"@Music", "#play c", "#play d", "/i/i", "#play e"}, 10), (Turns{{1, 2}, {}, {4}}));
    EXPECT_EQ(turns({"#play c", "#idle", "#play d"}, 10), (Turns{{0}, {2}}));
    // Comments, labels and text cost nothing; " #play" with a leading space is text.
    EXPECT_EQ(turns({"'song", ":top", "some text", " #play c", "#play d"}, 10), (Turns{{4}}));
    std::vector<std::string> many(40, "#play c");
    const Turns t = turns(many, 10);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].size(), 33u);
    EXPECT_EQ(t[1].size(), 7u);
    // Chained commands count too: #if + #play is two.
    std::vector<std::string> chained = {"#set a"};
    for (int i = 0; i < 20; ++i) chained.push_back("#if a play c");
    const Turns c = turns(chained, 10);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].size(), 16u); // 1 + 16 * 2 = 33
}

TEST(ObjectRunner, ControlFlow) {
    // #restart goes on in the same turn, up to the command limit.
    {
        ObjectRunner runner({"#play c", "#restart"});
        Recorder r;
        EXPECT_EQ(runner.runTurn(r), 33);
        EXPECT_EQ(r.plays.size(), 17u);
        EXPECT_EQ(r.restarts, 16);
        EXPECT_FALSE(runner.halted());
    }
    // #end stops the object; so does the end of the program.
    {
        ObjectRunner runner({"#play c", "#end", "#play d"});
        Recorder r;
        runner.runTurn(r);
        EXPECT_EQ(r.plays, std::vector<int>{0});
        EXPECT_TRUE(runner.halted());
        ASSERT_EQ(r.stops.size(), 1u);
        EXPECT_EQ(r.stops[0], StopReason::EndCommand);
    }
    // Flags, conditions with and without the chained '#', THEN, jumps to labels.
    {
        ObjectRunner runner({"@Music", "#set loud", "#if loud play c", "#if not loud play d", "#if loud then #play e",
                             "#skip", "#play f", ":skip", "#send self:tail", "#play g", ":tail", "#play a"});
        Recorder r;
        runner.runTurn(r);
        EXPECT_EQ(r.plays, (std::vector<int>{2, 4, 11}));
        EXPECT_EQ(r.arguments[0], " c");
    }
    // A label on the first line can never be found; #playcde is an unknown command.
    {
        ObjectRunner runner({":top", "#top", "#playcde"});
        Recorder r;
        runner.runTurn(r);
        EXPECT_TRUE(runner.halted());
        ASSERT_EQ(r.stops.size(), 1u);
        EXPECT_EQ(r.stops[0], StopReason::Error);
    }
    // #zap turns the first label into a comment, so a second jump finds the next one.
    {
        ObjectRunner runner({"#x", ":x", "#play c", "#zap x", "#x", "#end", ":x", "#play d"});
        Recorder r;
        runner.runTurn(r);
        EXPECT_EQ(r.plays, (std::vector<int>{2, 7}));
    }
    // #restore brings every zapped copy back; a zap then takes the first again.
    {
        ObjectRunner runner({"#x", ":x", "#play c", "#zap x", "#restore x", "#zap x", "#x", "#end", ":x", "#play d"});
        Recorder r;
        runner.runTurn(r);
        EXPECT_EQ(r.plays, (std::vector<int>{2, 9}));
    }
    // #restore also turns a comment of that name into a label; a loop through #zap and
    // #restore keeps finding the same place.
    {
        ObjectRunner runner({"#restore x", "#x", "#end", "'x", "#play c", ":y", "#zap y", "#restore y", "#y"});
        Recorder r;
        EXPECT_EQ(runner.runTurn(r), 33);
        EXPECT_EQ(r.plays, std::vector<int>{4});
        EXPECT_FALSE(runner.halted());
        Recorder again;
        runner.runTurn(again);
        EXPECT_TRUE(again.plays.empty());
    }
    // Zapping another object's label leaves ours alone.
    {
        ObjectRunner runner({"@Music", "#zap drums:x", "#x", "#play c", ":x", "#play d"});
        Recorder r;
        runner.runTurn(r);
        EXPECT_EQ(r.plays, (std::vector<int>{5}));
        EXPECT_TRUE(r.stops.empty() || r.stops[0] != StopReason::Error);
    }
}

TEST(SongTiming, FirstNoteOnTheNextTickAndTurnsEverySixTicks) {
    // Cycle 3 at two timer ticks per game tick: a turn every 6 ticks.
    SongSimulator sim({"#play c", "/i", "#play d"});
    while (!sim.finished()) sim.step();
    ASSERT_EQ(sim.notes().size(), 2u);
    EXPECT_EQ(sim.notes()[0].tick, 1);
    EXPECT_EQ(sim.notes()[1].tick, 7);
    ASSERT_EQ(sim.gaps().size(), 1u);
    EXPECT_EQ(sim.gaps()[0].tick, 2);
    EXPECT_EQ(sim.gaps()[0].ticks, 5);
    EXPECT_EQ(sim.gaps()[0].line, 2);
    // The template object's cycle is a parameter; #cycle changes it on the way.
    SongSimulator fast({"#play c", "/i", "#play d"}, SimOptions{1});
    while (!fast.finished()) fast.step();
    EXPECT_EQ(fast.notes()[1].tick, 3);
    SongSimulator changed({"#cycle 1", "#play c", "/i", "#play d"});
    while (!changed.finished()) changed.step();
    EXPECT_EQ(changed.notes()[1].tick, 3);
}

TEST(SongTiming, NotesFollowEachOtherWithoutGaps) {
    const SongAnalysis a = analyzeSong({"@Music", "#play q c x 1 d", "#play h e"});
    ASSERT_EQ(a.notes.size(), 5u);
    std::int64_t tick = 1;
    for (const NoteEvent &n : a.notes) {
        EXPECT_EQ(n.tick, tick);
        tick += n.ticks;
    }
    EXPECT_EQ(a.endTick, 1 + 8 * 4 + 16);
    EXPECT_TRUE(a.gaps.empty());
    EXPECT_TRUE(a.drops.empty());
}

TEST(SongTiming, LinesThatOverflowTheQueueAreDropped) {
    // Three lines of 50 notes in one turn: 100 + 100 bytes fit, the third does not.
    const SongAnalysis a = analyzeSong({"@Music", notes(50), notes(50, 'd'), notes(50, 'e'), "/i", notes(10, 'f')});
    ASSERT_EQ(a.drops.size(), 1u);
    EXPECT_EQ(a.drops[0].line, 3);
    EXPECT_EQ(a.drops[0].waiting, 200u);
    EXPECT_EQ(a.drops[0].needed, 100u);
    for (const NoteEvent &n : a.notes) EXPECT_NE(n.line, 3);
    // Line 5 comes 6 ticks later and finds room behind the 94 notes still waiting.
    EXPECT_EQ(a.notes.size(), 110u);
    const auto lines = reportLines(a);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0\tdropped\t-\tline 4\t200 bytes waiting + 100 > 254"),
              lines.end());
}

TEST(SongTiming, TooManyIdlesLeaveGaps) {
    // 8 ticks of music, then 3 idle turns: the queue runs dry before the next line comes.
    const SongAnalysis a = analyzeSong({"@Music", "#play q c", "/i/i/i", "#play q d", "/i/i/i/i", "#play q e"});
    ASSERT_EQ(a.gaps.size(), 2u);
    EXPECT_EQ(a.gaps[0].tick, 9);
    EXPECT_EQ(a.gaps[0].ticks, 19 - 9);
    EXPECT_EQ(a.gaps[0].line, 3);
    EXPECT_EQ(a.gaps[1].line, 5);
    // Just enough idles: the next line joins while the last note still sounds.
    const SongAnalysis tight = analyzeSong({"@Music", "#play q c", "/i", "#play q d"});
    EXPECT_TRUE(tight.gaps.empty());
}

TEST(SongTiming, RestartLoopsAndOnePassStopsThere) {
    const std::vector<std::string> song = {"@Music",          "#play i cdefgab", "/i/i/i/i",
                                           "#play i bagfedc", "/i/i/i/i",        "#restart"};
    const SongAnalysis once = analyzeSong(song);
    EXPECT_TRUE(once.loops);
    EXPECT_FALSE(once.capped);
    EXPECT_EQ(once.notes.size(), 14u);
    // Looping: the song goes on, pass after pass, with both lines heard again.
    SongSimulator sim(song);
    while (sim.now() < 10 * once.endTick) sim.step();
    EXPECT_FALSE(sim.finished());
    EXPECT_GE(sim.passes(), 5);
    int second = 0;
    for (const NoteEvent &n : sim.notes()) second += n.line == 3;
    EXPECT_GE(second, 7 * 5);
}

TEST(SongTiming, LoopWithoutIdlesRequeuesAsRoomAppears) {
    // The facts' looping case: lines of 20 notes back to back, then #restart in the same turn.
    std::vector<std::string> song = {"@Music", notes(20, 'c'), notes(20, 'd'), notes(20, 'e'), "#restart"};
    SongSimulator sim(song);
    while (sim.now() < 2000) sim.step();
    EXPECT_FALSE(sim.drops().empty());
    // Music never stops: there are no gaps once it has started.
    EXPECT_TRUE(sim.gaps().empty());
    std::int64_t tick = 1;
    for (const NoteEvent &n : sim.notes()) {
        ASSERT_EQ(n.tick, tick);
        tick += n.ticks;
    }
}

TEST(SongTiming, AProgramThatNeverEndsIsCappedOffline) {
    const SongAnalysis a = analyzeSong({"@Music", "#play c", ":a", "/i", "#a"}, {}, 600);
    EXPECT_TRUE(a.capped);
    EXPECT_EQ(a.endTick, 600);
}

namespace {
std::string whole(const SongAnalysis &a) {
    std::string s = "end " + std::to_string(a.endTick) + (a.capped ? " capped" : "") + " read to line " +
                    std::to_string(a.furthestLine) + "\n";
    for (const std::string &l : reportLines(a)) s += l + "\n";
    return s;
}
} // namespace

// A song changed from some line on is run again from a state kept before that line was
// read: every event, the end, and how far it read are what a whole run gives.
TEST(SongTiming, ARerunFromTheFirstChangedLineGivesTheWholeRunsEvents) {
    std::vector<std::string> longSong = {"@Music"};
    for (int i = 0; longSong.size() < 1000; ++i)
        longSong.push_back(i % 3 == 2 ? "/i/i/i/i" : "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxxGxxx");
    std::vector<std::string> shortSong = {"@Music"};
    for (int i = 0; i < 60; ++i) {
        shortSong.push_back("#play icdefg");
        shortSong.push_back("/i/i/i");
    }
    const std::vector<std::string> jumps = {
        "@Music",   "#play qcde",  "/i/i", "#send part", "#play e",  ":part",    "#play ggg", "/i", "#if x #play a",
        "#play hc", "#send again", "/i/i", ":again",     "#play wc", "/i/i/i/i", "#play qd",  "/i", "#restart"};
    const std::vector<std::string> zaps = {"@Music",  "#play c", "/i",      "#zap part", "#send part",
                                           "#play d", ":part",   "#play e", "/i",        "#play f"};
    struct Case {
        const char *name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {{"a song cut off at 30 minutes", longSong},
                          {"a song heard whole", shortSong},
                          {"jumps and a loop", jumps},
                          {"a label zapped", zaps}};
    for (const Case &c : cases) {
        const int n = static_cast<int>(c.lines.size());
        for (int first : {1, 2, n / 3, n / 2, n - 1, n}) {
            SCOPED_TRACE(std::string(c.name) + ", from line " + std::to_string(first));
            ResumableAnalysis resumable;
            resumable.run(c.lines);
            EXPECT_EQ(whole(resumable.analysis()), whole(analyzeSong(c.lines)));
            // Every line from `first` on changes, and two lines more come at the end.
            std::vector<std::string> changed(c.lines.begin(), c.lines.begin() + first);
            for (int i = first; i < n; ++i)
                changed.push_back(c.lines[static_cast<std::size_t>(i)].starts_with("#play") ||
                                          c.lines[static_cast<std::size_t>(i)].starts_with("#PLAY")
                                      ? "#play sc+d-e"
                                      : c.lines[static_cast<std::size_t>(i)]);
            changed.push_back("#play qab");
            changed.push_back("/i");
            resumable.rerun(changed, first);
            EXPECT_EQ(whole(resumable.analysis()), whole(analyzeSong(changed)));
            // And back again.
            resumable.rerun(c.lines, first);
            EXPECT_EQ(whole(resumable.analysis()), whole(analyzeSong(c.lines)));
        }
    }
}

// What can only go forward ends, however long it plays; anything that may jump may not.
TEST(SongTiming, ProgramsThatOnlyGoForward) {
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"@Music", "'Tune", "#cycle 1", "#play icde", "/i/i", "?i", "", ":touch", "Some text", "#end"}, true},
        {{"@Music", "  #PLAY c", "#Play d"}, true},
        {{"@Music", ":a", "#play c", "#send a"}, false},
        {{"@Music", "#play c", "#restart"}, false},
        {{"@Music", "#if blocked n #send a"}, false},
        {{"@Music", "/i#send a"}, false},
    };
    for (const auto &[program, forward] : cases) EXPECT_EQ(cbx::music::goesOnlyForward(program), forward) << program[1];
}
