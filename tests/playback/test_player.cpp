// The player with a stand-in output whose clock the test moves, tick by tick.

#include "playback/player.h"

#include "zzt/music/analysis.h"
#include "zzt/music/pitch.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace cbx;

namespace {

const std::vector<std::string> kSong = {"@Music", "#PLAY q c", "#PLAY q d", "/i", "#PLAY q e"};
// 2 + 254 bytes cannot wait together; the queue runs dry before the last line.
const std::vector<std::string> kTrouble = {"@Music", "#PLAY q c", "#PLAY " + std::string(127, 'd'),
                                           "/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i", "#PLAY q e"};
const std::vector<std::string> kLoop = {"@Music", "#PLAY q c", "/i", "#PLAY q d", "/i", "#restart"};

// What a play gave: the lines heard in order (each once as it begins), and the player's state.
struct Heard {
    std::vector<int> lines;
    bool playing = false, ended = false;
    double tickAtSeek = -1;
    std::vector<int> dropped, gaps;
};

struct Case {
    const char *name;
    std::vector<std::string> song;
    std::int64_t listenTo;    // ticks the clock runs
    std::int64_t seekAt = -1; // at this tick of the clock, seek to `seekTo`
    std::int64_t seekTo = 0;
    std::int64_t stopAt = -1;
    std::vector<int> lines; // heard, in order; for a song that loops, one pass
    bool playing = true, ended = false;
    bool loops = false;
    std::vector<int> dropped = {}, gaps = {}; // lines, in the order the engine met them
};

std::int64_t sampleOfTick(std::int64_t tick) { return static_cast<std::int64_t>(music::tickToSample(tick)) + 10; }

Heard walk(const Case &c) {
    auto out = std::make_unique<test::FakeAudioOutput>();
    test::FakeAudioOutput &o = *out;
    playback::Player player(std::move(out));
    std::int64_t base = o.written();
    EXPECT_TRUE(player.play(c.song).ok());
    EXPECT_TRUE(player.hasSound());
    EXPECT_GT(o.handed, 0); // the first samples go at once
    Heard h;
    int last = -1;
    for (std::int64_t t = 0; t <= c.listenTo; ++t) {
        if (t == c.stopAt) player.stop();
        if (t == c.seekAt) {
            base = o.written() - sampleOfTick(t); // the output's count goes on from there
            EXPECT_TRUE(player.seek(c.seekTo).ok());
            h.tickAtSeek = player.heardTick();
        }
        o.heard = base + sampleOfTick(t);
        player.pump();
        if (const music::NoteEvent *n = player.soundingNote()) {
            // The note told is the one under the playhead.
            const double at = player.heardTick();
            EXPECT_LE(static_cast<double>(n->tick), at);
            EXPECT_LT(at, static_cast<double>(n->tick + n->ticks));
        }
        const int line = player.soundingLine();
        if (line != last && line >= 0) h.lines.push_back(line);
        last = line;
    }
    h.playing = player.playing();
    h.ended = player.ended();
    for (const music::DropEvent &d : player.drops()) h.dropped.push_back(d.line);
    for (const music::GapEvent &g : player.gaps()) h.gaps.push_back(g.line);
    if (c.stopAt >= 0) {
        EXPECT_TRUE(o.stopped);
    }
    return h;
}

class PlayerCases : public testing::TestWithParam<Case> {};

TEST_P(PlayerCases, HearsTheLinesInOrder) {
    const Case &c = GetParam();
    const Heard h = walk(c);
    if (c.loops) {
        // Pass after pass, as long as the clock runs.
        ASSERT_GE(h.lines.size(), 100 * c.lines.size());
        for (std::size_t i = 0; i < h.lines.size(); ++i) EXPECT_EQ(h.lines[i], c.lines[i % c.lines.size()]) << i;
    } else {
        EXPECT_EQ(h.lines, c.lines);
    }
    EXPECT_EQ(h.dropped, c.dropped);
    EXPECT_EQ(h.gaps, c.gaps);
    EXPECT_EQ(h.playing, c.playing);
    EXPECT_EQ(h.ended, c.ended);
    if (c.seekAt >= 0) {
        EXPECT_NEAR(h.tickAtSeek, static_cast<double>(c.seekTo), 1.0);
    }
}

// kSong's quarters sound on ticks 1-8 (line 1), 9-16 (line 2) and 17-24 (line 4). The
// player stays playing at the end until it is stopped: the window decides when.
INSTANTIATE_TEST_SUITE_P(
    Player, PlayerCases,
    testing::Values(Case{"PlaysToTheEnd", kSong, 200, -1, 0, -1, {1, 2, 4}, true, true},
                    Case{"StopsWhereItIsStopped", kSong, 200, -1, 0, 5, {1}, false, false},
                    Case{"SeeksForward", kSong, 200, 3, 20, -1, {1, 4}, true, true},
                    Case{"SeeksBack", kSong, 200, 12, 0, -1, {1, 2, 1, 2, 4}, true, true},
                    Case{"ASongThatNeverEnds", kLoop, 3000, -1, 0, -1, {1, 3}, true, false, true},
                    Case{"TellsDropsAndGaps", kTrouble, 400, -1, 0, -1, {1, 4}, true, true, false, {2}, {4}}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(Player, WithoutASoundDeviceTheSongRunsOnTheClock) {
    auto out = std::make_unique<test::FakeAudioOutput>(false);
    bool deviceGotSamples = false;
    out->onFirstSamples = [&] { deviceGotSamples = true; };
    playback::Player player(std::move(out));
    const Status sound = player.play(kSong);
    EXPECT_FALSE(sound.ok());
    EXPECT_EQ(sound.message(), "no device here");
    EXPECT_FALSE(player.hasSound());
    // The clock runs in real time: this song lasts 25 ticks, about 1.4 s.
    std::vector<int> heard;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!player.ended() && std::chrono::steady_clock::now() < giveUp) {
        player.pump();
        if (const int line = player.soundingLine(); line >= 0 && (heard.empty() || heard.back() != line))
            heard.push_back(line);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(player.ended());
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(deviceGotSamples); // the device that failed is given nothing
    // A play again stays on the clock; so does a player given no output at all.
    EXPECT_FALSE(player.play(kSong).ok());
    EXPECT_FALSE(player.hasSound());
    playback::Player none;
    EXPECT_FALSE(none.play(kSong).ok());
    EXPECT_FALSE(none.hasSound());
}

TEST(Player, TellsNothingBeforeItPlays) {
    playback::Player player(std::make_unique<test::FakeAudioOutput>());
    player.pump();
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(player.ended());
    EXPECT_EQ(player.soundingLine(), -1);
    EXPECT_EQ(player.simulator(), nullptr);
    EXPECT_TRUE(player.drops().empty());
}

} // namespace
