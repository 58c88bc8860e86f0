// What the MIDI input costs a composer left alone, with the JACK library it runs with (run it
// once as is and once with the other library first on LD_LIBRARY_PATH): the idle CPU (the
// program's and its children's, as libjack may start some) with MIDI input off, on with no
// server, and on with a server of its own (dummy driver); and what one look for a server
// costs on a machine without one, the look the input makes every 2 s, against asking libjack.
//   build/bench/midiin/bench_midiidle [SECONDS_OF_EACH_STATE]

#include "app/ui/application.h"
#include "midiin/jackclient.h"
#include "midiin/midiinput.h"
#include "platform/randomsource.h"
#include "platform/soundplayer.h"
#include "bench/bestof.h"
#include "bench/midiin/idlecpu.h"
#include "fakes.h"
#include "jackserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <jack/jack.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace cbx;
using Clock = std::chrono::steady_clock;

namespace {
// The wall time and CPU time (with children) of one call, in ms: the best of a few.
template <class F> std::pair<double, double> costOf(F call) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < 20; ++i) {
        const double cpu0 = bench::cpuSeconds(true);
        const auto t0 = Clock::now();
        call();
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        cpu.push_back((bench::cpuSeconds(true) - cpu0) * 1000.0);
    }
    return {bench::percentile(wall, 0.5), bench::percentile(cpu, 0.5)};
}
} // namespace

int main(int argc, char **argv) {
    QApplication qapp(argc, argv);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const char *version = nullptr;
    if (auto *get = reinterpret_cast<const char *(*)()>(::dlsym(RTLD_DEFAULT, "jack_get_version_string")))
        version = get();
    std::printf("libjack: %s\n", version ? (std::string("JACK 2, ") + version).c_str() : "JACK 1");

    ::setenv("JACK_DEFAULT_SERVER", "cbx-bench-nobody-runs-this", 1);
    jack_set_error_function([](const char *) {});
    jack_set_info_function([](const char *) {});
    std::printf("one look for a server where none runs (median of 20):\n");
    const auto lookup = costOf([] { (void)midiin::JackClient::serverMayRun(); });
    std::printf("  the socket lookup first:  %.3f ms, CPU %.3f ms\n", lookup.first, lookup.second);
    const auto asked = costOf([] {
        jack_status_t status{};
        if (jack_client_t *c = jack_client_open("cbxbench", JackNoStartServer, &status)) jack_client_close(c);
    });
    std::printf("  libjack asked at once:    %.3f ms, CPU %.3f ms\n", asked.first, asked.second);

    QTemporaryDir folder;
    SilentSoundPlayer sound;
    test::NoShell shell;
    test::NoDialogs dialogs;
    TimeSeededRandom random;
    Application program(Services{sound, shell, dialogs, random, AppPaths(folder.path().toStdString())});
    std::printf("idle CPU of the composer and its children, %d s each (goal: MIDI input on no dearer than off "
                "without a server):\n",
                seconds);
    std::printf("  MIDI input off:                   %.2f %%\n", bench::idleCpu(seconds, true));
    program.startMidi();
    bench::runFor(500);
    const double noServer = bench::idleCpu(seconds, true);
    std::printf("  MIDI input on, no server:         %.2f %%  (%s)\n", noServer,
                program.mainWindow().statusText().toLocal8Bit().constData());
    test::JackServer jackd;
    if (!jackd.start()) {
        std::fprintf(stderr, "jackd did not start: %s\n", jackd.log().c_str());
        return 1;
    }
    QElapsedTimer taken;
    taken.start();
    while (!program.midiKeyboard().running() && taken.elapsed() < 10000) bench::runFor(10);
    const qint64 takenMs = taken.elapsed();
    if (!program.midiKeyboard().running()) {
        std::printf("  MIDI input on, a server: not taken in 10 s (%s)\n",
                    program.mainWindow().statusText().toLocal8Bit().constData());
        return 0;
    }
    std::printf("  MIDI input on, a server (taken after %lld ms): %.2f %%  (%s)\n", static_cast<long long>(takenMs),
                bench::idleCpu(seconds, true), program.mainWindow().statusText().toLocal8Bit().constData());
    return 0;
}
