// MIDI keyboard figures, through a JACK server of its own (dummy driver, no sound card):
// from a note-on received from JACK to the note written in the current line (key sound
// excluded), and the composer's idle CPU with MIDI input open and without it.
//   build/bench/midiin/bench_midiin

#include "app/ui/application.h"
#include "midiin/midiinput.h"
#include "platform/randomsource.h"
#include "platform/soundplayer.h"
#include "bench/bestof.h"
#include "fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <rtmidi/RtMidi.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace cbx;
using Clock = std::chrono::steady_clock;

namespace {
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU used while the event loop idles for `seconds`.
double idleCpu(double seconds) {
    const double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - before) / seconds * 100.0;
}
} // namespace

int main(int argc, char **argv) {
    QApplication qapp(argc, argv);
    const QString name = QStringLiteral("cbx-bench-%1").arg(::getpid());
    qputenv("JACK_DEFAULT_SERVER", name.toUtf8());
    qputenv("JACK_NO_AUDIO_RESERVATION", "1");
    QProcess jackd;
    jackd.start(QStandardPaths::findExecutable(QStringLiteral("jackd")),
                {QStringLiteral("-n"), name, QStringLiteral("--no-realtime"), QStringLiteral("-d"),
                 QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"),
                 QStringLiteral("128")});
    if (!jackd.waitForStarted(5000)) {
        std::fprintf(stderr, "jackd (Debian's jackd2) is needed\n");
        return 1;
    }
    QThread::msleep(2000);

    SilentSoundPlayer sound;
    test::NoShell shell;
    test::NoDialogs dialogs;
    TimeSeededRandom random;
    Application program(Services{sound, shell, dialogs, random, AppPaths("/nonexistent")});
    program.setQuickEntry(true);

    std::printf("idle CPU of the composer, 5 s each:\n");
    std::printf("  without MIDI input: %.2f %%\n", idleCpu(5));
    const midiin::MidiSystem jack = midiin::MidiSystem::Jack;
    program.startMidi(&jack);
    if (!program.midiKeyboard().running()) {
        std::fprintf(stderr, "no MIDI input: %s\n", program.mainWindow().statusText().toLocal8Bit().constData());
        return 1;
    }
    std::printf("  with MIDI input open (JACK): %.2f %%  [goal: no more than without]\n", idleCpu(5));

    // A second input stands in for the composer's own, so that the moment of receiving is
    // known; it hands each message on as the composer's own input does.
    std::atomic<long long> received{0};
    auto timed = midiin::MidiInput::open(
        [&](std::vector<std::uint8_t> m) {
            received = Clock::now().time_since_epoch().count();
            QMetaObject::invokeMethod(
                &program.midiKeyboard(), [&, m = std::move(m)] { program.midiKeyboard().take(m); },
                Qt::QueuedConnection);
        },
        &jack);
    if (!timed) return 1;
    RtMidiOut out(RtMidi::UNIX_JACK, "cbxbench");
    // The timed input is the second client named Cantobox: JACK calls it Cantobox-01.
    for (unsigned i = 0; i < out.getPortCount(); ++i)
        if (out.getPortName(i).rfind("Cantobox-", 0) == 0) out.openPort(i);
    if (!out.isPortOpen()) {
        std::fprintf(stderr, "the timed input's port is not there\n");
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < 500; ++i) {
        const std::size_t before = program.history().stack().count();
        received = 0;
        std::vector<unsigned char> note{0x90, static_cast<unsigned char>(48 + i % 24), 100};
        out.sendMessage(&note);
        QElapsedTimer wait;
        wait.start();
        while (static_cast<std::size_t>(program.history().stack().count()) == before && wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const auto written = Clock::now().time_since_epoch().count();
        if (received)
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::duration(written - received.load())).count());
    }
    if (ms.empty()) {
        std::fprintf(stderr, "no note arrived\n");
        return 1;
    }
    std::printf("note-on received to note written, %zu notes: p50 %.3f ms, p99 %.3f ms  [goal p99 <= 2 ms]\n",
                ms.size(), bench::percentile(ms, 0.5), bench::percentile(ms, 0.99));
    timed = Status::failure("done");
    jackd.terminate();
    jackd.waitForFinished(3000);
    return 0;
}
