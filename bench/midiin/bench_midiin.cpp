// MIDI keyboard figures, through a JACK server of its own (dummy driver, no sound card):
// the composer's idle CPU with MIDI input open and without it; from a message handed in by
// the input's thread to the note written in the current line (key sound excluded); and
// floods of note-ons sent into the port (a sequencer playing a file, a stuck device), with
// the longest time the window's thread was deaf, what was written and left out, the memory,
// the age of the recovery copy and how long SIGTERM took at the end.
//   build/bench/midiin/bench_midiin [SECONDS_OF_EACH_FLOOD]

#include "app/ui/application.h"
#include "midiin/midiinput.h"
#include "platform/randomsource.h"
#include "platform/soundplayer.h"
#include "bench/bestof.h"
#include "bench/midiin/idlecpu.h"
#include "bench/deafness.h"
#include "fakes.h"
#include "jackserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <rtmidi/RtMidi.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace cbx;
using Clock = std::chrono::steady_clock;

namespace {
double peakMb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}
} // namespace

int main(int argc, char **argv) {
    QApplication qapp(argc, argv);
    const int floodSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    test::JackServer jackd;
    if (!jackd.start(128)) {
        std::fprintf(stderr, "jackd (Debian's jackd2 or jackd1) did not start: %s\n", jackd.log().c_str());
        return 1;
    }

    QTemporaryDir folder;
    SilentSoundPlayer sound;
    test::NoShell shell;
    test::NoDialogs dialogs;
    TimeSeededRandom random;
    Application program(Services{sound, shell, dialogs, random, AppPaths(folder.path().toStdString())});
    program.setQuickEntry(true);
    QElapsedTimer quitClock;
    qint64 quitMs = -1;
    program.frame().setQuitFunction([&] { quitMs = quitClock.elapsed(); });
    program.endOnQuitSignals();

    std::printf("idle CPU of the composer, 5 s each:\n");
    std::printf("  without MIDI input: %.2f %%\n", bench::idleCpu(5, false));
    const midiin::MidiSystem jack = midiin::MidiSystem::Jack;
    QElapsedTimer started;
    started.start();
    program.startMidi(&jack);
    const qint64 startMs = started.elapsed();
    while (!program.midiKeyboard().running() && started.elapsed() < 5000) bench::runFor(10);
    if (!program.midiKeyboard().running()) {
        std::fprintf(stderr, "no MIDI input: %s\n", program.mainWindow().statusText().toLocal8Bit().constData());
        return 1;
    }
    std::printf("startMidi returned in %lld ms, the port was up after %lld ms\n", static_cast<long long>(startMs),
                static_cast<long long>(started.elapsed()));
    std::printf("  with MIDI input open (JACK): %.2f %%  [goal: no more than without]\n", bench::idleCpu(5, false));

    // The input's thread stands in: handed in at a known moment, written when the undo step is.
    std::vector<double> ms;
    for (int i = 0; i < 500; ++i) {
        const auto before = program.history().stack().count();
        const std::vector<std::uint8_t> note{0x90, static_cast<std::uint8_t>(48 + i % 24), 100};
        const auto handed = Clock::now();
        std::thread([&] { program.midiKeyboard().take(note); }).join();
        QElapsedTimer wait;
        wait.start();
        while (program.history().stack().count() == before && wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (program.history().stack().count() != before)
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - handed).count());
        bench::runFor(40); // slower than NoteQueue's rate: none is left out
    }
    if (ms.empty()) {
        std::fprintf(stderr, "no note was written\n");
        return 1;
    }
    std::printf("note handed in to note written, %zu notes: p50 %.3f ms, p99 %.3f ms  [goal p99 <= 2 ms]\n", ms.size(),
                bench::percentile(ms, 0.5), bench::percentile(ms, 0.99));

    RtMidiOut out(RtMidi::UNIX_JACK, "cbxbench");
    for (unsigned i = 0; i < out.getPortCount(); ++i)
        if (out.getPortName(i).find("Cantobox:Cantobox") != std::string::npos) out.openPort(i);
    if (!out.isPortOpen()) {
        std::fprintf(stderr, "the port Cantobox:Cantobox is not there\n");
        return 1;
    }
    bench::runFor(500); // the connection counts from JACK's next cycle on
    std::printf("floods of note-ons into the port, %d s each (goal: the window never deaf for more than "
                "100 ms; the recovery copy at most a second or two old; SIGTERM obeyed at once):\n",
                floodSeconds);
    for (const int rate : {1000, 10000}) {
        const std::size_t taken0 = program.midiKeyboard().messagesTaken();
        const std::size_t dropped0 = program.midiKeyboard().notesDropped();
        const auto steps0 = program.history().stack().count();
        std::atomic<bool> done{false};
        bench::Deafness deaf;
        deaf.start();
        std::thread sender([&] {
            const auto begin = Clock::now();
            long sent = 0;
            while (Clock::now() - begin < std::chrono::seconds(floodSeconds)) {
                const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
                for (; sent < static_cast<long>(elapsed * rate); ++sent) {
                    std::vector<unsigned char> note{0x90, static_cast<unsigned char>(40 + sent % 50), 100};
                    out.sendMessage(&note);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            done = true;
        });
        while (!done) bench::runFor(5);
        sender.join();
        // The last messages of the flood are on their way: taken, with the window still hearing.
        bench::runFor(300);
        const qint64 deafMs = deaf.longestMs();
        const QFileInfo copy(QString::fromStdString(program.recovery().file().string()));
        const double copyAge =
            copy.exists() ? static_cast<double>(copy.lastModified().msecsTo(QDateTime::currentDateTime())) / 1000.0
                          : -1;
        std::printf("  %5d a second: %zu messages taken, %lld notes written, %zu left out; longest deaf %lld ms; "
                    "recovery copy %.1f s old; peak memory %.1f MB\n",
                    rate, program.midiKeyboard().messagesTaken() - taken0,
                    static_cast<long long>(program.history().stack().count() - steps0),
                    program.midiKeyboard().notesDropped() - dropped0, static_cast<long long>(deafMs), copyAge,
                    peakMb());
    }
    // SIGTERM in the middle of a flood.
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        long sent = 0;
        while (!stop) {
            for (int i = 0; i < 10; ++i, ++sent) {
                std::vector<unsigned char> note{0x90, static_cast<unsigned char>(40 + sent % 50), 100};
                out.sendMessage(&note);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    bench::runFor(1000);
    quitClock.start();
    ::kill(::getpid(), SIGTERM);
    while (quitMs < 0 && quitClock.elapsed() < 10000) bench::runFor(5);
    stop = true;
    sender.join();
    std::printf("SIGTERM during a flood of 10,000 a second: obeyed after %lld ms\n", static_cast<long long>(quitMs));
    return 0;
}
