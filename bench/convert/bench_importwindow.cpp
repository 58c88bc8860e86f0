// Prints, for a 200,000-note MIDI file imported in the main window (offscreen, through File >
// Import MIDI's own path, the track dialog answered at once): the time until the song is in
// the window, and the longest stretch in which the window handled no event (goal: no
// stretch over 100 ms). Then the core's steps alone: reading the file, the grid the track
// dialog shows, the whole import. Arguments: the number of notes, then "--inline" to run
// the work on the window's thread as before.

#include "app/ui/application.h"
#include "bench/deafness.h"
#include "convert/midiimport.h"
#include "fakes.h"
#include "platform/ui/qtjobrunner.h"

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

using namespace cbx;
namespace fs = std::filesystem;

namespace {
// A melody of eighths and quarters with a chord on top now and then, as a long piano piece
// has, over `count` notes.
Status writeLongTune(const fs::path &file, int count) {
    std::vector<MidiOutNote> notes;
    std::mt19937 rng(11);
    long at = 0;
    for (int i = 0; i < count; ++i) {
        MidiOutNote n;
        n.start = at;
        n.length = 48 + static_cast<long>(rng() % 2) * 48;
        n.key = 48 + static_cast<int>(rng() % 36);
        if (i % 6 != 5) at += n.length;
        notes.push_back(n);
    }
    return writeMidiFile(file, 96, 500000, "bench", notes, at + 96);
}

template <class F> double wallMs(F &&f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    // libsmf takes most of a minute to write so many notes: the file is made once and kept.
    const fs::path file = fs::temp_directory_path() / ("cbx-bench-long-" + std::to_string(count) + ".mid");
    if (!fs::exists(file)) {
        const fs::path part = file.string() + ".part";
        const double ms = wallMs([&] {
            if (const Status written = writeLongTune(part, count); !written) {
                std::printf("cannot write the MIDI file: %s\n", written.message().c_str());
                std::exit(1);
            }
        });
        fs::rename(part, file);
        std::printf("made %s in %.0f ms\n", file.c_str(), ms);
    }

    SilentSoundPlayer sound;
    test::NoShell shell;
    test::NoDialogs dialogs;
    TimeSeededRandom random;
    // As the program runs it: the work on a thread of its own ("--inline": as it was, on the
    // window's thread).
    const bool inline_ = argc > 2 && std::string(argv[2]) == "--inline";
    QtJobRunner threaded;
    Application program(Services{sound, shell, dialogs, random, AppPaths("/nonexistent")},
                        inline_ ? nullptr : &threaded);
    MainWindow &w = program.mainWindow();
    w.show();
    qapp.processEvents();
    program.convert().chooseMidi = [](const std::string &, const MidiSong &) {
        return std::optional<MidiImportOptions>(MidiImportOptions{});
    };
    const int stepsBefore = program.history().stack().count();
    bench::Deafness deaf;
    deaf.start();
    QElapsedTimer t;
    t.start();
    bool started = false;
    QTimer::singleShot(0, [&] {
        program.convert().importFile(file.string());
        started = true;
    });
    while (!started || program.jobs().busy() || program.history().stack().count() == stepsBefore) {
        qapp.processEvents(QEventLoop::AllEvents, 5);
        if (t.elapsed() > 600000) break;
    }
    const qint64 imported = t.elapsed();
    // What the window does once the song is in (listing, the roll, painting) counts too.
    for (int i = 0; i < 20; ++i) qapp.processEvents(QEventLoop::AllEvents, 5);
    std::printf("import a %d-note MIDI file in the window: %lld ms in all (%zu code lines), longest stretch without "
                "events %lld ms (goal: <= 100 ms)\n",
                count, static_cast<long long>(imported), program.editor().document().lines().size(),
                static_cast<long long>(deaf.longestMs()));

    // What taking the song costs the window's thread, as undo and redo of the import take it
    // again; the marks (and the roll of so long a song) are worked out off it.
    const double undoMs = wallMs([&] { program.history().undo(); });
    const double redoMs = wallMs([&] { program.history().redo(); });
    const double marksMs = wallMs([&] { program.listening().updateMarks(); });
    std::printf("on the window's thread: undo of the import %.0f ms, redo %.0f ms; the marks, waited for: %.0f ms\n",
                undoMs, redoMs, marksMs);

    MidiSong song;
    const double readMs = wallMs([&] {
        if (auto read = readMidiFile(file)) song = std::move(*read);
    });
    const double gridMs = wallMs([&] { (void)midiToGrid(song, {}); });
    Song into = newSong(EditorState{});
    const double importMs = wallMs([&] { (void)importMidi(into, song, {}); });
    std::printf("the core alone: reading %.0f ms, the track dialog's grid %.0f ms, the import with fitting %.0f ms\n",
                readMs, gridMs, importMs);
    return 0;
}
