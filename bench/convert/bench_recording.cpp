// Prints the figures of reading recordings back: ten minutes (or MINUTES) of ZZT's own
// sound, rendered by the previewer's engine, and of a single sung voice, each read as a
// song, and one note held six times as long: the time taken against the goal of a tenth of
// the recording's length, and how much the process's peak memory grew (the recordings are
// streamed, never held whole).

#include "convert/recordingimport.h"
#include "zzt/music/render.h"
#include "zzt/music/timingfitter.h"

#include <sndfile.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>

using namespace cbx;
namespace fs = std::filesystem;

namespace {
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A voice sung note by note, written piece by piece.
bool writeVoice(const fs::path &path, double seconds) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::mt19937 rng(5);
    const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    std::vector<float> note;
    double phase = 0, done = 0, t = 0;
    while (done < seconds) {
        const double length = 0.25 * (1 + rng() % 3), hz = 440 * std::pow(2, scale[rng() % 8] / 12.0);
        note.assign(static_cast<std::size_t>(length * 44100), 0.0f);
        for (std::size_t i = 0; i < note.size(); ++i, t += 1.0 / 44100) {
            const double vib = 1 + 0.01 * std::sin(2 * std::numbers::pi * 5.5 * t);
            phase += 2 * std::numbers::pi * hz * vib / 44100;
            const double env = std::min(1.0, std::min(i, note.size() - i) / 800.0);
            note[i] = static_cast<float>(0.3 * env * std::sin(phase));
        }
        sf_writef_float(f, note.data(), static_cast<sf_count_t>(note.size()));
        done += length;
    }
    sf_close(f);
    return true;
}

// One note held the whole time: a note's pitch is followed as it comes, never sorted again
// for every few frames of it.
bool writeHeld(const fs::path &path, double seconds) {
    SF_INFO info{};
    info.samplerate = 4000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> second(4000);
    for (double done = 0, phase = 0; done < seconds; ++done) {
        for (float &v : second) v = static_cast<float>(0.3 * std::sin(phase += 2 * std::numbers::pi * 440 / 4000));
        sf_writef_float(f, second.data(), static_cast<sf_count_t>(second.size()));
    }
    sf_close(f);
    return true;
}

void measure(const char *what, const fs::path &path, double seconds) {
    const long before = peakKb();
    Song song;
    song.lines = {"@music"};
    const auto start = std::chrono::steady_clock::now();
    const Result<RecordingSummary> read = importRecording(song, path, {});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %6.1f s of %5.0f s (goal: at most %.0f s)  peak memory +%ld KiB  %s\n", what, took, seconds,
                seconds / 10, peakKb() - before, read ? read->figures().c_str() : read.message().c_str());
}
} // namespace

int main(int argc, char **argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const fs::path work = fs::temp_directory_path() / ("cbx-bench-recording-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);

    // ZZT's sound: lines of eighths, quarters, rests and drums, back to back.
    Song song;
    song.lines = {"@music"};
    const double ticks = minutes * 60 * music::kTicksPerSecond;
    const char *const bars[] = {"#play icdefgab+c", "#play q-g+i9x-s.at1i0q4", "#play h3c-b3ba+q.c-i.d+e",
                                "#play --icdefg++++ab"};
    for (double at = 0, i = 0; at < ticks; ++i) {
        song.lines.push_back(bars[static_cast<int>(i) % 4]);
        at += 32;
    }
    (void)fitSong(song);
    std::vector<std::string> program = song.lines;
    program.push_back("#end");
    const fs::path speaker = work / "speaker.wav";
    if (!music::renderSongToWav(program, speaker)) return std::puts("the render failed"), 1;
    measure("ZZT's speaker, 44.1 kHz WAV", speaker, minutes * 60);
    const fs::path voice = work / "voice.flac";
    if (!writeVoice(voice, minutes * 60)) return std::puts("the voice could not be written"), 1;
    measure("a sung voice, 44.1 kHz FLAC", voice, minutes * 60);
    const fs::path held = work / "held.flac";
    if (!writeHeld(held, minutes * 60 * 6)) return std::puts("the held note could not be written"), 1;
    measure("one note held, 4 kHz FLAC", held, minutes * 60 * 6);
    fs::remove_all(work);
    return 0;
}
