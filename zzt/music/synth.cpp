/*
 * Builds the wave as a hard-edged square plus a small correction around each edge. Tones, silences
 * and drums all reduce to level changes in stepTo, which first lets fillTo write the old level up
 * to the edge, then adds the rounding-off on both sides of it. Finished samples leave from the
 * front of one buffer, through take while segments are still coming and through finish at the end.
 * All positions are absolute sample numbers, with base_ as the buffer's first.
 */
#include "zzt/music/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace cbx::music {

namespace {

constexpr int kHalf = SquareSynth::kHalfWidth;
constexpr int kPhases = 512;     // table points per sample
constexpr double kCutoff = 0.42; // of the sample rate, just below the top of hearing

// Integral of a Blackman-windowed sinc from -kHalf to x: the band-limited unit step.
struct StepTable {
    // 16384 intervals need 16385 points; the one extra lets at() read value[i + 1] even when
    // rounding puts x on the last point.
    std::array<float, 2 * kHalf * kPhases + 2> value{};

    StepTable() {
        const int n = 2 * kHalf * kPhases;
        std::vector<double> h(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i <= n; ++i) {
            const double x = static_cast<double>(i) / kPhases - kHalf;
            const double arg = 2.0 * kCutoff * x;
            const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
            const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / kHalf) +
                             0.08 * std::cos(2.0 * std::numbers::pi * x / kHalf);
            h[static_cast<std::size_t>(i)] = sinc * w;
        }
        std::vector<double> sum(static_cast<std::size_t>(n) + 1);
        for (int i = 1; i <= n; ++i)
            sum[static_cast<std::size_t>(i)] =
                sum[static_cast<std::size_t>(i - 1)] +
                0.5 * (h[static_cast<std::size_t>(i - 1)] + h[static_cast<std::size_t>(i)]);
        // Dividing by the total makes the step run from 0 to 1, so corrections fade to nothing at
        // both ends; it also cancels the point spacing left out of the sum.
        const double total = sum[static_cast<std::size_t>(n)];
        for (int i = 0; i <= n; ++i)
            value[static_cast<std::size_t>(i)] = static_cast<float>(sum[static_cast<std::size_t>(i)] / total);
        value[static_cast<std::size_t>(n + 1)] = 1.0f;
    }

    // x in (-kHalf, kHalf)
    float at(double x) const {
        // For example, x = 0.25 gives 16.25 * 512 = 8320.
        const double pos = (x + kHalf) * kPhases;
        const auto i = static_cast<std::size_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(i));
        return value[i] + (value[i + 1] - value[i]) * frac;
    }
};

const StepTable &stepTable() {
    static const StepTable table;
    return table;
}

} // namespace

void SquareSynth::ensure(std::int64_t end) {
    // New room must be zero, as corrections and plain levels are both added to it, in either
    // order.
    if (end - base_ > static_cast<std::int64_t>(buf_.size())) buf_.resize(static_cast<std::size_t>(end - base_), 0.0f);
}

void SquareSynth::fillTo(double t) {
    const auto end = static_cast<std::int64_t>(std::ceil(t));
    if (end <= filled_) return;
    ensure(end);
    float *p = buf_.data() - base_;
    // Adds rather than assigns: an earlier edge may already have left its correction in samples
    // ahead of filled_.
    for (std::int64_t n = filled_; n < end; ++n) p[n] += level_;
    filled_ = end;
}

void SquareSynth::stepTo(double t, float level) {
    fillTo(t);
    const float delta = level - level_;
    level_ = level;
    if (delta == 0.0f) return;
    const StepTable &table = stepTable();
    // An edge at 100.25 touches samples 85 to 116. Those before time 0 or already handed out are
    // skipped.
    const auto first = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(t)) - kHalf + 1, 0);
    const auto last = static_cast<std::int64_t>(std::ceil(t)) + kHalf - 1;
    ensure(last + 1);
    float *p = buf_.data() - base_;
    for (std::int64_t n = std::max(first, base_); n <= last; ++n) {
        const double x = static_cast<double>(n) - t;
        if (x <= -kHalf || x >= kHalf) continue;
        // Must agree with fillTo, which gives a sample exactly at t the new level.
        const float plain = x >= 0.0 ? 1.0f : 0.0f;
        p[n] += delta * (table.at(x) - plain);
    }
}

void SquareSynth::tone(double from, double to, double hz) {
    if (hz <= 0.0) {
        silence(from, to);
        return;
    }
    const double cycle = kSampleRate / hz; // samples per period
    double t = from;
    // From silence the wave starts with its high half; otherwise the level and phase stand, and a
    // new pitch only changes how long the rest of the half cycle takes.
    if (level_ == 0.0f) {
        phase_ = 0.0;
        stepTo(t, amplitude_);
    }
    for (;;) {
        const double boundary = phase_ < 0.5 ? 0.5 : 1.0;
        const double edge = t + (boundary - phase_) * cycle;
        if (edge >= to) {
            // Never land on the boundary itself: the edge would be lost.
            phase_ = std::min(phase_ + (to - t) / cycle, boundary - 1e-9);
            break;
        }
        t = edge;
        phase_ = boundary >= 1.0 ? 0.0 : boundary;
        stepTo(t, phase_ < 0.5 ? amplitude_ : -amplitude_);
    }
    now_ = to;
}

void SquareSynth::silence(double from, double to) {
    if (level_ != 0.0f) stepTo(from, 0.0f);
    phase_ = 0.0;
    now_ = to;
}

void SquareSynth::drum(double from, double to, const Drum &drum) {
    const double step = kDrumStepSeconds * kSampleRate;
    double t = from;
    // Only whole steps are played: room for 2.5 gives two, then silence.
    for (int i = 0; i < drum.steps && t + step <= to; ++i) {
        tone(t, t + step, speakerFrequency(drum.frequency[static_cast<std::size_t>(i)]));
        t += step;
    }
    silence(t, to);
}

void SquareSynth::renderUpTo(std::int64_t end, std::vector<float> &out) {
    if (end <= base_) return;
    ensure(end);
    const auto count = static_cast<std::size_t>(end - base_);
    out.insert(out.end(), buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(count));
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(count));
    base_ = end;
}

void SquareSynth::take(std::vector<float> &out) {
    fillTo(now_);
    // The next edge comes no earlier than now_. At 1000.5 it would reach back to sample 985, and
    // this releases samples below 984.
    const auto safe = std::min(filled_, static_cast<std::int64_t>(std::floor(now_)) - kHalf);
    renderUpTo(safe, out);
}

void SquareSynth::finish(std::vector<float> &out) {
    fillTo(now_);
    if (level_ != 0.0f) {
        // A sound still on at the end is switched off, with its step's tail kept.
        stepTo(now_, 0.0f);
        // The level is now 0, so this only moves filled_ past the tail to have it rendered.
        fillTo(now_ + kHalf);
    }
    renderUpTo(std::max(filled_, static_cast<std::int64_t>(std::ceil(now_))), out);
}

std::vector<std::int16_t> toPcm16(const std::vector<float> &samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Scaling by 32767 keeps both extremes within 16 bits.
        const float v = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
        pcm[i] = static_cast<std::int16_t>(std::lround(v));
    }
    return pcm;
}

std::vector<std::int16_t> renderKeySound(double hz, double seconds, double fadeSeconds) {
    const double length = std::floor(seconds * kSampleRate);
    SquareSynth synth;
    synth.tone(0.0, length, hz);
    std::vector<float> out;
    synth.finish(out);
    // Cuts the tail finish added beyond the requested length; the fade then brings the new last
    // sample to zero.
    out.resize(static_cast<std::size_t>(length), 0.0f);
    const auto fade = static_cast<std::size_t>(fadeSeconds * kSampleRate);
    // A zero fade skips the loop, and so the division by it. In a sound shorter than two fades,
    // both gains apply where they overlap.
    for (std::size_t i = 0; i < fade && i < out.size(); ++i) {
        const float g =
            0.5f -
            0.5f * static_cast<float>(std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fade)));
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
    return toPcm16(out);
}

} // namespace cbx::music
