// How many times faster than real time the previewer renders a 10-minute song offline.

#include "bench/bestof.h"
#include "zzt/music/allstarts.h"
#include "zzt/music/analysis.h"
#include "zzt/music/pitch.h"
#include "zzt/music/render.h"
#include "zzt/music/songstream.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace cbx::music;

namespace {

// A song in the composer's shape: #PLAY lines of about 30 characters, each followed by
// its idles, with notes over five octaves, rests and drums; looped out to ten minutes.
std::vector<std::string> song(int phraseCount) {
    const char *phrases[] = {"i c e g +c -g e c x", "i d f a +d -a f d x",     "s cdefgab+c-bagfedc",
                             "q 1 x 4 x 8 x 9 x",   "i --c g +c g --a +e a e", "i +++c b a g f e d c",
                             "h c e q g. i g# a a#"};
    std::vector<std::string> lines = {"@Music"};
    for (int i = 0; i < phraseCount; ++i) {
        const std::string line = std::string("#PLAY ") + phrases[i % 7];
        lines.push_back(line);
        ParsedPlay p = parsePlay(line.substr(5));
        int length = 0;
        for (const PlayPair &pair : p.pairs) length += ticksOf(pair.duration);
        // A turn every 6 ticks: the next line comes just before this one has played out.
        std::string idles;
        for (int t = 6; t < length; t += 6) idles += "/i";
        if (!idles.empty()) lines.push_back(idles);
    }
    return lines;
}

std::vector<std::string> tenMinuteSong() {
    int phrases = 200;
    while (tickToSeconds(analyzeSong(song(phrases)).endTick) < 600.0) phrases += 5;
    return song(phrases);
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main() {
    const std::vector<std::string> song = tenMinuteSong();
    const SongAnalysis a = analyzeSong(song);
    const double songSeconds = tickToSeconds(a.endTick);
    std::printf("song: %zu code lines, %.1f s long, %zu notes, %zu dropped, %zu gaps\n", song.size(), songSeconds,
                a.notes.size(), a.drops.size(), a.gaps.size());

    const int runs = 5;
    double best = 1e9, bestSim = 1e9, bestWav = 1e9;
    std::size_t samples = 0;
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        (void)analyzeSong(song);
        bestSim = std::min(bestSim, secondsSince(t0));

        t0 = std::chrono::steady_clock::now();
        SongStream stream(song);
        std::vector<std::int16_t> chunk;
        samples = 0;
        while (!stream.ended()) {
            chunk.clear();
            samples += stream.read(chunk, 1 << 15);
        }
        best = std::min(best, secondsSince(t0));

        const auto wav = std::filesystem::temp_directory_path() / "cbx-bench-preview.wav";
        t0 = std::chrono::steady_clock::now();
        (void)renderSongToWav(song, wav);
        bestWav = std::min(bestWav, secondsSince(t0));
        std::filesystem::remove(wav);
    }
    std::printf("samples rendered: %zu (%.1f s at 44,100 Hz)\n", samples, static_cast<double>(samples) / kSampleRate);
    std::printf("simulation only:       %8.4f s  %9.0fx real time\n", bestSim, songSeconds / bestSim);
    std::printf("render to a buffer:    %8.4f s  %9.0fx real time (goal: 1000x)\n", best, songSeconds / best);
    std::printf("render to a WAV file:  %8.4f s  %9.0fx real time\n", bestWav, songSeconds / bestWav);

    // The window analyses a song before it opens: a program that ends in a loop without
    // idles, its label far down, jumps 33 times a turn for the whole 30-minute limit.
    std::vector<std::string> looping = song;
    looping.push_back(":loop");
    looping.push_back("#loop");
    const auto t0 = std::chrono::steady_clock::now();
    (void)analyzeSong(looping);
    std::printf("analysis, tight loop after %zu lines: %.3f s (goal: well under 1 s)\n", song.size(), secondsSince(t0));

    // ZZT starts its clock at random: the window and the report look at all 100 starts.
    AllStartsAnalysis all;
    const double allMs = cbx::bench::bestOf<std::milli>(3, [&] { all = analyzeAllStarts(song); });
    AllStartsLimits one;
    one.threads = 1;
    const double oneMs = cbx::bench::bestOf<std::milli>(3, [&] { (void)analyzeAllStarts(song, {}, one); });
    std::printf("analysis, all %d starts of the 10-minute song: %.1f ms, %.1f ms on one thread (goal: under 1 s); "
                "%d starts drop, %d open a gap\n",
                all.analysed, allMs, oneMs, all.startsWithDrops(), all.startsWithGaps());

    // A loop through #zap and #restore, its label far down a 19 KB program, for the whole
    // 30-minute limit: the label places are kept, not searched again after every change.
    std::vector<std::string> zapping = song;
    std::size_t bytes = 0;
    for (const std::string &l : zapping) bytes += l.size() + 1;
    while (bytes < 19000) {
        zapping.insert(zapping.end() - 1, "'" + std::string(40, '-'));
        bytes += 42;
    }
    zapping.insert(zapping.end(), {":loop", "#zap loop", "#restore loop", "#loop"});
    const double zapMs = cbx::bench::bestOf<std::milli>(3, [&] { (void)analyzeSong(zapping); });
    std::printf("analysis, #zap/#restore loop in a %zu-byte program: %.1f ms (goal: well under 1 s)\n", bytes, zapMs);
    return 0;
}
