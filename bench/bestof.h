#pragma once
// The best of several timed runs, which keeps a benchmark's figure clear of noise, and the
// percentiles of many.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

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

// The value at fraction p (0 to 1) of the sorted samples, nearest rank.
inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

} // namespace cbx::bench
