#include "platform/randomsource.h"

#include <chrono>
#include <ctime>

namespace cbx {

void TimeSeededRandom::reseedFromTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    const double secondsSinceMidnight =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + micros / 1e6;
    // Microsecond resolution, so two draws in the same second differ.
    state_ = static_cast<std::uint32_t>(secondsSinceMidnight * 1e6) ^ 0x9E3779B9u;
}

float TimeSeededRandom::next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>((state_ >> 8) * (1.0 / 16777216.0));
}

} // namespace cbx
