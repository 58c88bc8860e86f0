#pragma once
// Reading sound back: where the notes are and what pitch they have, from the samples alone.

#include "zzt/music/pitch.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace cbx::test {

struct Segment {
    std::size_t begin = 0, end = 0; // samples
    double ticks() const { return static_cast<double>(end - begin) / music::kSamplesPerTick; }
};

// Stretches of sound separated by at least `minGap` silent samples.
inline std::vector<Segment> soundSegments(const std::vector<std::int16_t> &s, std::size_t minGap = 64) {
    std::vector<Segment> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == 0) ++i;
        if (i >= s.size()) break;
        Segment seg{i, i};
        std::size_t zeros = 0, j = i;
        for (; j < s.size(); ++j) {
            if (s[j] == 0) {
                if (++zeros >= minGap) break;
            } else {
                zeros = 0;
                seg.end = j + 1;
            }
        }
        out.push_back(seg);
        i = seg.end;
        if (j >= s.size()) break;
    }
    return out;
}

// Frequency from zero crossings (interpolated), away from the segment's ends.
inline double measureFrequency(const std::vector<std::int16_t> &s, Segment seg, std::size_t trim = 64) {
    std::vector<double> crossings;
    for (std::size_t i = seg.begin + trim + 1; i + trim < seg.end; ++i) {
        const double a = s[i - 1], b = s[i];
        if ((a < 0) != (b < 0)) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    if (crossings.size() < 3) return 0.0;
    const double span = (crossings.back() - crossings.front()) / music::kSampleRate;
    return static_cast<double>(crossings.size() - 1) / 2.0 / span;
}

// Amplitude of one frequency in a stretch (Goertzel), relative to full scale.
inline double magnitudeAt(const std::vector<std::int16_t> &s, Segment seg, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / music::kSampleRate;
    double re = 0, im = 0;
    const std::size_t n = seg.end - seg.begin;
    for (std::size_t i = 0; i < n; ++i) {
        // Hann window against leakage from the segment's edges.
        const double win =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        const double v = s[seg.begin + i] / 32768.0 * win;
        re += v * std::cos(w * static_cast<double>(i));
        im -= v * std::sin(w * static_cast<double>(i));
    }
    return std::sqrt(re * re + im * im) / (static_cast<double>(n) / 4.0);
}

inline int peakOf(const std::vector<std::int16_t> &s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

} // namespace cbx::test
