// The timing fitter: songs that overflow ZZT's queue, songs that wait too long, songs that
// cannot be fitted, and songs that are already right.

#include "editor/editorstate.h"
#include "files/songfile.h"
#include "zzt/music/timingfitter.h"
#include "zzt/music/allstarts.h"
#include "zzt/music/analysis.h"
#include "zzt/music/simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace cbx;
using Lines = std::vector<std::string>;

namespace {
std::string notes(std::size_t n, char c = 'c') { return "#PLAY " + std::string(n, c); }

Lines song(std::initializer_list<std::string> lines) {
    Lines out{"@Music"};
    out.insert(out.end(), lines);
    return out;
}
} // namespace

TEST(TimingFitter, FitsWhatDropsOrRunsDry) {
    struct Case {
        const char *name;
        Lines lines;
        std::int16_t loop;
    };
    const Case cases[] = {
        {"queue overflows", song({notes(40), "", notes(40, 'd'), "", notes(40, 'e'), "", notes(40, 'f')}), kFalse},
        {"no idle lines at all", song({notes(35), notes(35, 'd'), notes(35, 'e'), notes(35, 'f'), notes(35, 'g')}),
         kFalse},
        {"too many idles", song({"#PLAY sc", "/i/i/i/i/i/i", "#PLAY sd", "/i/i/i/i/i/i", "#PLAY se"}), kFalse},
        {"quarters and idles",
         song({"#PLAY qcdefgab", "/i/i/i/i/i/i/i/i/i/i", "#PLAY qcdefgab", "/i", "#PLAY icdefgab"}), kFalse},
        {"a loop of 84 ticks", song({"#PLAY i.cdefgab", "/i", "#PLAY i.cdefgab", "/i/i/i/i/i/i/i/i/i/i/i/i"}), kTrue},
        {"a statement over 254 bytes", song({notes(200), "/i", notes(10, 'd')}), kFalse},
        // Comes round many times in its first turn; 168 ticks take 28 turns of idles.
        {"a loop with no idle lines", song({"#PLAY qcdefgab", "#PLAY hcdefgab"}), kTrue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FitResult r = fitTiming(c.lines, "#PLAY ", c.loop);
        EXPECT_TRUE(r.changed);
        EXPECT_TRUE(r.before.dropped > 0 || r.before.gaps > 0 || r.splitStatements > 0 || c.loop == kTrue);
        EXPECT_EQ(r.after.dropped, 0);
        EXPECT_EQ(r.after.gaps, 0);
        EXPECT_TRUE(r.fitted()) << (r.problems.empty() ? "" : r.problems.front());
        for (const std::string &line : r.lines) { // the idle lines it writes fit in a song file
            if (line.rfind("/i", 0) == 0) {
                EXPECT_LE(line.size(), songfile::kLineRoom) << line;
            }
        }
        // Fitting again changes nothing.
        const FitResult again = fitTiming(r.lines, "#PLAY ", c.loop);
        EXPECT_FALSE(again.changed);
        EXPECT_EQ(again.lines, r.lines);
    }
}

TEST(TimingFitter, FewestTurns) {
    // Two quarter notes: the second statement fits in the same turn as the first, so the
    // idle line between them goes.
    const FitResult r = fitTiming(song({"#PLAY qc", "/i/i/i/i/i/i/i", "#PLAY qd", "/i/i/i/i"}), "#PLAY ", kFalse);
    EXPECT_EQ(r.lines, song({"#PLAY qc", "#PLAY qd", "/i/i/i/i"}));
    EXPECT_FALSE(fitTiming(r.lines, "#PLAY ", kFalse).changed);

    // 100 notes of one tick: the next 40-note statement must wait until 13 notes have
    // started (tick 13), which is turn 3 (tick 18).
    const FitResult w = fitTiming(song({notes(100, 'c'), notes(40, 'd')}), "#PLAY ", kFalse);
    EXPECT_EQ(w.lines, song({notes(100, 'c'), "/i/i/i", notes(40, 'd')}));
    EXPECT_EQ(w.after.dropped, 0);
}

// A loop keeps in step with its music however often it comes round: each pass is timed as
// the first, so nothing piles up in the queue.
TEST(TimingFitter, ALoopStaysInStep) {
    const Lines drifting = song({"#PLAY icdefgab+cdefgab", "/i/i/i/i", "#PLAY qc-bagfedc", "/i/i/i/i", "#PLAY icdecdec",
                                 "/i/i/i/i", "#PLAY hc+c-c", "/i/i/i/i", "#PLAY scdefgabcdefgab", "/i/i/i/i"});
    auto passes = [](const Lines &code) {
        Lines program{"@", "'", "'By "};
        program.insert(program.end(), code.begin() + 1, code.end());
        program.insert(program.end(), {"#PLAY ", "#restart"});
        music::SongSimulator sim(program);
        while (sim.passes() < 8 && sim.now() < 200000) sim.step();
        return std::make_pair(sim.drops().size(), sim.gaps());
    };
    ASSERT_GT(passes(drifting).first, 0u); // in the end ZZT drops statements
    const FitResult r = fitTiming(drifting, "#PLAY ", kTrue);
    ASSERT_TRUE(r.changed);
    const auto [drops, gaps] = passes(r.lines);
    EXPECT_EQ(drops, 0u);
    // 228 ticks: no whole number of 6-tick turns, so 4 ticks of silence at the loop point.
    EXPECT_GE(gaps.size(), 7u); // one each time round
    for (const auto &g : gaps) EXPECT_EQ(g.ticks, 4);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("rests of 4 ticks"), std::string::npos) << r.problems[0];
}

TEST(TimingFitter, AlreadyRightChangesNothing) {
    const Lines right = song({"#PLAY qcdefgab", "/i/i/i/i/i/i/i", "#PLAY hcdefgab", "/i/i/i/i"});
    const FitResult r = fitTiming(right, "#PLAY ", kFalse);
    EXPECT_EQ(r.before.dropped, 0);
    EXPECT_EQ(r.before.gaps, 0);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.lines, right);
    EXPECT_DOUBLE_EQ(r.after.seconds, r.before.seconds);
}

TEST(TimingFitter, NamesWhatCannotBeFitted) {
    // 127 one-tick notes, then 127 more: the second fits only once the queue is empty,
    // at tick 127, and no turn falls between that and the music running out. Queued at
    // once it is dropped; queued later the music stops before it, a gap the song did not
    // have: either way worse than before in some start, so the song stays as it was.
    const Lines given = song({notes(127, 'c'), notes(127, 'd')});
    const FitResult r = fitTiming(given, "#PLAY ", kFalse);
    ASSERT_FALSE(r.fitted());
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.lines, given);
    EXPECT_EQ(r.after.dropped, r.before.dropped);
    EXPECT_EQ(r.keptLines, std::vector<int>{2});
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].rfind("Line 3: ZZT drops this statement in every start", 0), 0u) << r.problems[0];
    EXPECT_EQ(r.problems[1].rfind("Line 2 and its idle lines stay as they were", 0), 0u) << r.problems[1];

    // The current line stands right before the closing line: no idles can go after it.
    const FitResult c = fitTiming(song({notes(120, 'c')}), notes(60, 'd'), kFalse);
    ASSERT_FALSE(c.fitted());
    EXPECT_NE(c.problems[0].find("The current line"), std::string::npos) << c.problems[0];
}

namespace {
// The program the board export builds, over every start of the game clock.
music::AllStartsAnalysis allStarts(const Lines &code, const std::string &current, std::int16_t loop) {
    Lines program{"@", "'", "'By "};
    program.insert(program.end(), code.begin() + 1, code.end());
    program.push_back(current);
    program.push_back(loop == kTrue ? "#restart" : "#end");
    return music::analyzeAllStarts(program);
}

Lines statements(int n, std::size_t length) {
    Lines out;
    for (int i = 0; i < n; ++i) out.push_back(notes(length, "cdefgab"[i % 7]));
    return out;
}
} // namespace

// A #cycle moves the object's turns to a new phase of the game clock, which depends on where
// the clock started: the idles must suit every start.
TEST(TimingFitter, FitsACycleChangeForEveryStart) {
    struct Case {
        const char *name;
        Lines lines;
    };
    Lines longSong{"@Music", "#cycle 11"}; // 11 does not divide 420: the turns hiccup at the clock's wrap
    for (const std::string &s : statements(30, 40)) longSong.insert(longSong.end(), {s, "/i/i/i/i/i/i/i/i/i/i"});
    const Case cases[] = {
        {"to 9", song({notes(40), notes(40, 'd'), "#cycle 9", notes(40), notes(40, 'd'), notes(40), "#cycle 2",
                       "#PLAY sc", "/i/i/i/i/i/i", "#PLAY sd", "/i/i/i/i/i/i", "#PLAY se"})},
        {"to 1",
         song({"#PLAY qcdefgab", "/i/i/i/i/i/i/i", "#cycle 1", notes(60), "/i/i", notes(60, 'd'), "/i/i/i/i/i/i/i/i",
               notes(60, 'e'), "/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i", notes(60, 'f')})},
        {"to 11, across the wrap", longSong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Lines &lines = c.lines;
        ASSERT_FALSE(allStarts(lines, "#PLAY ", kFalse).clean());
        const FitResult r = fitTiming(lines, "#PLAY ", kFalse);
        EXPECT_TRUE(r.changed);
        EXPECT_TRUE(r.fitted()) << (r.problems.empty() ? "" : r.problems.front());
        const music::AllStartsAnalysis all = allStarts(r.lines, "#PLAY ", kFalse);
        EXPECT_TRUE(all.clean()) << (all.lines.empty() ? "" : "line " + std::to_string(all.lines.front().line));
        EXPECT_EQ(all.startsWithDrops(), 0);
        EXPECT_EQ(all.startsWithGaps(), 0);
        EXPECT_FALSE(fitTiming(r.lines, "#PLAY ", kFalse).changed);
    }
}

// The walk does not follow jumps; the engine does, and where the two disagree the idles are
// searched with the engine. Here the walk would count the five idles the #send jumps over and
// put 4 idles after the first statement, which ZZT would drop the next one after.
TEST(TimingFitter, TheEngineDecidesWhereTheWalkIsWrong) {
    const Lines jumping = song({notes(120), "#send b", "/i/i/i/i/i", ":b", notes(60, 'd'), notes(60, 'e')});
    const FitResult r = fitTiming(jumping, "#PLAY ", kFalse);
    EXPECT_TRUE(r.fitted()) << (r.problems.empty() ? "" : r.problems.front());
    // 120 one-tick notes from tick 1: 60 more fit once 53 have started, at the turn of tick 54.
    EXPECT_EQ(r.lines, song({notes(120), "/i/i/i/i/i/i/i/i/i", "#send b", "/i/i/i/i/i", ":b", notes(60, 'd'),
                             "/i/i/i/i/i/i/i/i/i/i", notes(60, 'e')}));
    EXPECT_TRUE(allStarts(r.lines, "#PLAY ", kFalse).clean());
}

TEST(TimingFitter, NamesWhatNoIdlesFitUnderACycle) {
    // After 120 one-tick notes the next 120 fit only in the last 7 ticks of the music, and
    // under cycle 9 the object's turns are 18 ticks apart: in some starts no turn falls
    // there, and waiting for room would open a gap the song did not have.
    const Lines given = song({"#cycle 9", notes(120, 'c'), "/i", notes(120, 'd')});
    const FitResult r = fitTiming(given, "#PLAY ", kFalse);
    ASSERT_FALSE(r.fitted());
    EXPECT_EQ(r.lines, given);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].rfind("Line 5: ZZT drops this statement", 0), 0u) << r.problems[0];
    EXPECT_EQ(r.problems[1].rfind("Line 3 and its idle lines stay as they were", 0), 0u) << r.problems[1];
}

namespace {
// Statements played over and over through a jump back to the top.
Lines withLoop(Lines lines, int statements, const char *wait) {
    lines.push_back(":top");
    for (int i = 0; i < statements; ++i) lines.insert(lines.end(), {"#play icdefgab", wait});
    lines.push_back("#send top");
    return lines;
}
} // namespace

// The walk does not follow a #send back to the top: there the engine says the fit is worse
// (a title music went from 178 dropped statements to 7,008 with every idle line gone). The
// fitter never returns a song worse than it was in any start; what it cannot improve it
// keeps as it was, and names.
TEST(TimingFitter, NeverWorseInAnyStart) {
    struct Case {
        const char *name;
        Lines lines;
        std::vector<int> kept;     // code list line numbers, from 1
        std::size_t unchangedFrom; // the lines from here on stay as they were
    };
    const Case cases[] = {
        {"a #send loop over idle lines", withLoop({"@Music"}, 6, "/i/i/i/i"), {3, 5, 7, 9, 11}, 0},
        {"a #send loop over one-/i lines", withLoop({"@Music"}, 3, "/i"), {3, 5}, 0},
        {"the part before the loop is fitted",
         withLoop(song({notes(100), "/i", notes(40, 'd'), "/i", "/i", "/i", "/i", "/i", notes(40, 'e')}), 4,
                  "/i/i/i/i"),
         {9, 11, 13},
         11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FitResult r = fitTiming(c.lines, "#PLAY ", kFalse);
        const music::AllStartsAnalysis before = allStarts(c.lines, "#PLAY ", kFalse);
        const music::AllStartsAnalysis after = allStarts(r.lines, "#PLAY ", kFalse);
        ASSERT_TRUE(after.complete());
        for (std::size_t s = 0; s < after.starts.size(); ++s) {
            EXPECT_LE(after.starts[s].drops, before.starts[s].drops) << "start " << s;
            EXPECT_LE(after.starts[s].gaps, before.starts[s].gaps) << "start " << s;
        }
        EXPECT_EQ(r.keptLines, c.kept);
        EXPECT_FALSE(r.betterEverywhere);
        ASSERT_FALSE(r.problems.empty());
        EXPECT_NE(r.problems.back().find("stay as they were"), std::string::npos) << r.problems.back();
        EXPECT_EQ(r.changed, c.unchangedFrom > 0);
        ASSERT_GE(r.lines.size(), c.lines.size() - c.unchangedFrom);
        EXPECT_TRUE(std::equal(c.lines.begin() + static_cast<std::ptrdiff_t>(c.unchangedFrom), c.lines.end(),
                               r.lines.end() - static_cast<std::ptrdiff_t>(c.lines.size() - c.unchangedFrom)));
    }
}

// Real worlds wait with several lines of one "/i" each: the fitter takes them as one wait,
// which it may shorten, merge, lengthen or remove.
TEST(TimingFitter, AWaitOfSeveralIdleLinesIsOneWait) {
    struct Case {
        const char *name;
        Lines lines;
        Lines fitted;
    };
    Lines nine = song({});
    for (int i = 0; i < 3; ++i) {
        nine.push_back("#play icdefgab");
        nine.insert(nine.end(), 9, "/i");
    }
    const Lines nineLeft(9, "/i"); // after the last statement of a song that ends, a wait changes nothing
    Lines tooLong = song({"#play icdefgab", "#play icdefgab", "#play icdefgab"});
    tooLong.insert(tooLong.end(), nineLeft.begin(), nineLeft.end());
    const Case cases[] = {
        {"too long: the music stops", nine, tooLong},
        {"too short: ZZT drops", song({notes(100), "/i", "", notes(40, 'd'), "/i"}),
         song({notes(100), "/i/i/i", "", notes(40, 'd'), "/i"})},
        {"eleven lines become one",
         song({notes(100), "/i", "/i", "/i", "/i", "/i", "/i", "/i", "/i", "/i", "/i", "/i/i/i/i/i/i/i/i",
               notes(40, 'd')}),
         song({notes(100), "/i/i/i", notes(40, 'd')})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FitResult r = fitTiming(c.lines, "#PLAY ", kFalse);
        EXPECT_TRUE(r.fitted()) << (r.problems.empty() ? "" : r.problems.front());
        EXPECT_EQ(r.lines, c.fitted);
        EXPECT_TRUE(r.betterEverywhere);
        EXPECT_TRUE(allStarts(r.lines, "#PLAY ", kFalse).clean());
    }
}

// Fitting and the all-starts analysis say how far they are, and stop when asked: a fit
// cancelled half way gives the song back as it was.
TEST(TimingFitter, ReportsProgressAndStopsWhenCancelled) {
    Lines long_{"@Music"};
    for (int i = 0; i < 200; ++i) long_.insert(long_.end(), {notes(40, "cdefgab"[i % 7]), ""});
    std::mutex m;
    std::vector<double> seen;
    std::atomic<bool> cancel{false};
    auto record = [&](double done) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(done);
    };

    const FitResult fitted = fitTiming(long_, "#PLAY ", kFalse, JobControl(record, &cancel));
    EXPECT_TRUE(fitted.changed);
    ASSERT_GT(seen.size(), 100u); // each start of each analysis, and each phase
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](double d) { return d >= 0 && d <= 1; }));
    EXPECT_EQ(seen.back(), 1.0);

    const music::AllStartsAnalysis all = music::analyzeAllStarts(long_, {}, {.job = JobControl(record, &cancel)});
    EXPECT_EQ(all.analysed, music::kStartValues);

    // Cancelled from its first report on.
    seen.clear();
    const FitResult stopped = fitTiming(long_, "#PLAY ", kFalse,
                                        JobControl(
                                            [&](double d) {
                                                record(d);
                                                cancel = true;
                                            },
                                            &cancel));
    EXPECT_FALSE(stopped.changed);
    EXPECT_EQ(stopped.lines, long_);
    EXPECT_LT(*std::max_element(seen.begin(), seen.end()), 0.5);
    const music::AllStartsAnalysis cut = music::analyzeAllStarts(long_, {}, {.job = JobControl(record, &cancel)});
    EXPECT_LT(cut.analysed, music::kStartValues);
}
