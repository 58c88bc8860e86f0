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
    const auto nanos = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1000000000;
    const std::uint64_t sinceMidnight =
        static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000000000u +
        static_cast<std::uint64_t>(nanos);
    // Reseeds come microseconds apart (one per character of a sentence), so nearby times
    // must give unrelated draws: the time is mixed with the former state, as a reseed from
    // the clock has always kept part of it, and scrambled.
    std::uint64_t z = sinceMidnight + 0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(state_) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state_ = static_cast<std::uint32_t>(z ^ (z >> 31));
}

float TimeSeededRandom::next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>((state_ >> 8) * (1.0 / 16777216.0));
}

} // namespace cbx
