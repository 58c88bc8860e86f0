#pragma once
// What a program left alone costs: its CPU time while the event loop idles, for the MIDI
// benches (with its children's, where libjack may start some).

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

namespace cbx::bench {

inline double cpuSeconds(bool withChildren) {
    double all = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        if (who == RUSAGE_CHILDREN && !withChildren) break;
        rusage u{};
        ::getrusage(who, &u);
        all += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return all;
}

inline void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU used, in percent of one core, while the event loop idles for `seconds`.
inline double idleCpu(double seconds, bool withChildren) {
    const double before = cpuSeconds(withChildren);
    runFor(static_cast<int>(seconds * 1000));
    return (cpuSeconds(withChildren) - before) / seconds * 100.0;
}

} // namespace cbx::bench
