#pragma once
// The best of several timed runs, which keeps a benchmark's figure clear of noise.

#include <algorithm>
#include <chrono>

namespace cbx::bench {

// Best time of `repeats` runs of f, in the unit given (std::micro, std::milli).
template <class Unit, class F> double bestOf(int repeats, F &&f) {
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, Unit>(Clock::now() - t0).count());
    }
    return best;
}

} // namespace cbx::bench
