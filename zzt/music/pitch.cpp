#include "zzt/music/pitch.h"

#include "zzt/music/playparser.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace cbx::music {

int tableFrequency(int noteByte) {
    const int octave = noteByte >> 4, semitone = noteByte & 15;
    if (noteByte < 0 || noteByte >= 0xF0 || octave < 1 || semitone > 11) return 0;
    // 32 * 2^octave * 2^(semitone/12), whole part. C is an exact power of two; the small
    // margin keeps it from truncating one below.
    const double exact = 32.0 * std::ldexp(1.0, octave) * std::pow(2.0, semitone / 12.0);
    return static_cast<int>(std::floor(exact + 1e-7));
}

double speakerFrequency(int f) {
    if (f <= 18) return 0.0;
    const int divisor = 1193181 / f;
    return kPitClock / divisor;
}

int semitoneOf(const char *name) {
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(name, kToneNames[i]) == 0) return i;
    return -1;
}

namespace {

// Turbo Pascal's Random: seed * 134775813 + 1, result from the high word.
class PascalRandom {
public:
    int next(int n) {
        seed_ = seed_ * 134775813u + 1u;
        return static_cast<int>((seed_ >> 16) % static_cast<std::uint32_t>(n));
    }

private:
    std::uint32_t seed_ = 0;
};

std::array<Drum, 10> buildDrums() {
    std::array<Drum, 10> d{};
    PascalRandom rnd;
    d[0].steps = 1;
    d[0].frequency[0] = 3200;
    for (auto i = 1; i <= 14; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        d[1].frequency[k] = 1000 + 100 * i;
        d[2].frequency[k] = 1600 + 1600 * (i % 2) + 1600 * (i % 4);
        d[6].frequency[k] = 880 + 880 * (i % 2) + 440 * (i % 3);
        d[7].frequency[k] = 700 - 12 * i;
    }
    // The draws happen in this order: drum 4 (14), drum 5 (8), drum 8 (14), drum 9 (14).
    for (int i = 1; i <= 14; ++i) d[4].frequency[static_cast<std::size_t>(i - 1)] = 500 + rnd.next(5000);
    for (int i = 1; i <= 14; ++i)
        d[5].frequency[static_cast<std::size_t>(i - 1)] = (i % 2) ? 1600 : 800 + rnd.next(1600);
    rnd.next(1600); // drum 5 draws an eighth value that no step uses
    for (int i = 1; i <= 14; ++i) d[8].frequency[static_cast<std::size_t>(i - 1)] = 1200 + 20 * i - rnd.next(40 * i);
    for (int i = 1; i <= 14; ++i) d[9].frequency[static_cast<std::size_t>(i - 1)] = 220 + rnd.next(440);
    for (int n : {1, 2, 4, 5, 6, 7, 8, 9}) d[static_cast<std::size_t>(n)].steps = 14;
    return d;
}

} // namespace

const std::array<Drum, 10> &drumTable() {
    static const std::array<Drum, 10> table = buildDrums();
    return table;
}

} // namespace cbx::music
