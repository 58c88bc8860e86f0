// Prints the figures of import, fitting, --list and --rip: a 10,000-note MIDI file
// imported, a 1,000-line song fitted, --list on a 1 MB world as a whole process, and
// --rip of 1,000 generated worlds of about 100 KB each on 1, 2, 4 and all cores.

#include "bench/bestof.h"
#include "bench/spawn.h"
#include "common/fileio.h"
#include "editor/editor.h"
#include "platform/soundplayer.h"
#include "convert/batchrip.h"
#include "convert/midifile.h"
#include "convert/midiimport.h"
#include "zzt/music/timingfitter.h"
#include "convert/zztimport.h"
#include "zzt/world.h"
#include "worlds.h"

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

using namespace cbx;
using namespace cbx::zzt;
namespace fs = std::filesystem;

namespace {
// A world of `boards` boards, each with `objects` objects; every fourth plays a tune from
// its first line on, the others hold dialogue. About 1.7 KB per object.
Bytes generatedWorld(int boards, int objects, unsigned seed) {
    std::mt19937 rng(seed);
    test::WorldRecipe recipe;
    recipe.boards = boards, recipe.objects = objects;
    recipe.place = [](int i) { return std::pair{2 + i % 58, 3 + i / 58}; };
    recipe.program = [&rng](int, int i) {
        std::string program = "@thing" + std::to_string(i) + "\r";
        for (int k = 0; k < 40; ++k) {
            if (i % 4 == 0) {
                program += "#play ";
                for (int n = 0; n < 30; ++n) program += "cdefgab"[rng() % 7];
                program += "\r/i/i/i\r";
            } else {
                program += "Hello there, traveller number " + std::to_string(k) + "\r";
            }
        }
        return program;
    };
    return test::syntheticWorld(recipe);
}

double wallMs(const std::function<void()> &f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

int main(int argc, char **argv) {
    const fs::path program = fs::path(argv[0]).parent_path() / ".." / ".." / "cantobox" / "cantobox";
    // "--world FILE" only writes the 1 MB world of the --list figure, to look at by hand.
    if (argc == 3 && std::string(argv[1]) == "--world") {
        const Bytes world = generatedWorld(67, 10, 1);
        return writeFileTruncated(argv[2], asChars(world)) ? 0 : 1;
    }
    const int ripWorldCount = argc > 1 ? std::atoi(argv[1]) : 1000;
    const fs::path work = fs::temp_directory_path() / ("cbx-bench-convert-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    std::error_code ec;

    // A 10,000-note MIDI file: a melody of eighths with chords on top now and then.
    {
        std::vector<MidiOutNote> notes;
        std::mt19937 rng(7);
        long at = 0;
        for (int i = 0; i < 10000; ++i) {
            MidiOutNote n;
            n.start = at;
            n.length = 48 + static_cast<long>(rng() % 3) * 24;
            n.key = 40 + static_cast<int>(rng() % 60);
            if (i % 5 != 4) at += 48; // every fifth note sounds with the one before
            notes.push_back(n);
        }
        const fs::path file = work / "big.mid";
        if (const Status written = writeMidiFile(file, 96, 500000, "bench", notes, at + 96); !written)
            std::printf("MIDI: %s\n", written.message().c_str());
        SilentSoundPlayer sound;
        MidiImportSummary summary;
        std::size_t lines = 0;
        double readMs = 0;
        const double ms = bench::bestOf<std::milli>(5, [&] {
            MidiSong song;
            readMs = wallMs([&] {
                if (auto read = readMidiFile(file)) song = std::move(*read);
            });
            Song imported = newSong(EditorState{});
            summary = importMidi(imported, song, {});
            lines = imported.lines.size();
        });
        std::printf(
            "MIDI import, 10,000 notes (%d taken, %d lost, %zu code lines): %.1f ms (reading %.1f ms)  [goal 50 ms]\n",
            summary.notesTaken, summary.notesLost, lines, ms, readMs);
        // The same file with its chords as arpeggios: many more one-tick notes to write and fit.
        MidiSong song;
        if (auto read = readMidiFile(file)) song = std::move(*read);
        MidiImportOptions arpeggio;
        arpeggio.chords = ChordRule::Arpeggio;
        const double arpMs = bench::bestOf<std::milli>(5, [&] {
            Song imported = newSong(EditorState{});
            summary = importMidi(imported, song, arpeggio);
            lines = imported.lines.size();
        });
        std::printf("MIDI import with arpeggios, 10,000 notes (%d heard, %d not placed, %zu code lines): %.1f ms  "
                    "[goal 50 ms]\n",
                    summary.notesTaken, summary.notesUnplaced, lines, arpMs);
    }

    // Fitting a 1,000-line song (500 statements and their idle lines), all wrong.
    {
        std::vector<std::string> code{"@Music"};
        for (int i = 0; i < 500; ++i) {
            code.push_back("#PLAY " + std::string(i % 3 == 0 ? "q" : "i") + "cdefgab+cdefgab-cdefgab");
            code.push_back(i % 2 ? "" : "/i/i/i/i/i/i/i/i/i/i");
        }
        FitResult r;
        const double ms = bench::bestOf<std::milli>(5, [&] { r = fitTiming(code, "#PLAY ", 0); });
        std::printf(
            "Fitting 1,000 lines: %.1f ms, before %d dropped %d gaps, after %d dropped %d gaps  [goal 100 ms]\n", ms,
            r.before.dropped, r.before.gaps, r.after.dropped, r.after.gaps);
        // The same with a #cycle change halfway: the turns take a new phase of the game clock.
        code.insert(code.begin() + 501, "#cycle 9");
        const double cms = bench::bestOf<std::milli>(5, [&] { r = fitTiming(code, "#PLAY ", 0); });
        std::printf("Fitting 1,000 lines with #cycle 9 halfway: %.1f ms, after %d dropped %d gaps, %s  [goal 100 ms]\n",
                    cms, r.after.dropped, r.after.gaps, r.fitted() ? "fitted" : "not fitted");
        // The worst case: a jump the fitter's walk does not follow before every statement, so
        // the engine searches every idle line (its search is bounded).
        std::vector<std::string> jumps{"@Music"};
        for (int i = 0; i < 250; ++i)
            jumps.insert(jumps.end(), {"#PLAY " + std::string(100, "cdefgab"[i % 7]), "#send b" + std::to_string(i),
                                       "/i/i/i/i/i", ":b" + std::to_string(i)});
        const double jms = bench::bestOf<std::milli>(3, [&] { r = fitTiming(jumps, "#PLAY ", 0); });
        std::printf("Fitting 1,000 lines with a jump before every statement: %.1f ms, after %d dropped %d gaps, %s"
                    "  [the engine's search; no goal]\n",
                    jms, r.after.dropped, r.after.gaps, r.fitted() ? "fitted" : "not fitted");
    }

    // --list on a 1 MB world, the whole process.
    {
        const Bytes world = generatedWorld(67, 10, 1);
        (void)writeFileTruncated(work / "big.zzt", asChars(world));
        const double ms = bench::bestOf<std::milli>(10, [&] {
            if (bench::spawn(program, {"--list", (work / "big.zzt").string()}, true) != 0)
                std::printf("--list failed\n");
        });
        const double inside = bench::bestOf<std::milli>(10, [&] { (void)listWorldMusic(world); });
        const double start = bench::bestOf<std::milli>(10, [&] {
            if (bench::spawn(program, {"--version"}, true) != 0) std::printf("--version failed\n");
        });
        std::printf("--list on a %.2f MB world (process start included): %.1f ms  [goal 20 ms]\n"
                    "  of which listing %.1f ms; starting the program alone (--version) %.1f ms\n",
                    world.size() / 1e6, ms, inside, start);
    }

    // --rip of many 100 KB worlds.
    {
        std::vector<fs::path> worlds;
        std::size_t bytes = 0;
        for (int i = 0; i < ripWorldCount; ++i) {
            const Bytes world = generatedWorld(6, 10, static_cast<unsigned>(i));
            bytes += world.size();
            worlds.push_back(work / ("world" + std::to_string(i) + ".zzt"));
            (void)writeFileTruncated(worlds.back(), asChars(world));
        }
        std::printf("--rip of %d worlds of %.0f KB each:\n", ripWorldCount, bytes / 1e3 / ripWorldCount);
        const unsigned all = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned threads : {1u, 2u, 4u, all}) {
            fs::remove_all(work / "out", ec);
            fs::create_directories(work / "out");
            BatchRipResult r;
            const double ms =
                wallMs([&] { r = ripWorlds(worlds, work / "out", FileKind::Cbx, work / "cbx.dat", threads); });
            std::printf("  %2u cores: %8.0f ms, %d files from %d worlds\n", threads, ms, r.files, r.worlds);
        }
        fs::remove_all(work / "out", ec);
        std::string cmd = "'" + program.string() + "' --rip '" + (work / "out").string() + "'";
        for (const fs::path &w : worlds) cmd += " '" + w.string() + "'";
        cmd += " >/dev/null";
        int status = 0;
        const double ms = wallMs([&] { status = std::system(cmd.c_str()); });
        std::printf("  the program itself, all cores: %.0f ms  [goal 10 s]%s\n", ms, status == 0 ? "" : " (it failed)");
    }
    fs::remove_all(work, ec);
    return 0;
}
