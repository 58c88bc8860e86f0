#pragma once
// Band-limited square-wave synthesis: the PC speaker's sound, without the aliasing a naive
// square gets at high notes. Every sound of the program is made here.

#include "zzt/music/pitch.h"

#include <cstdint>
#include <vector>

namespace cbx::music {

// Peak level of the square (full scale 1.0); with the band limit's overshoot it stays near
// -12 dBFS.
inline constexpr float kDefaultAmplitude = 0.21f;

// Renders a sequence of segments given in time order, each starting where the previous one
// ended. Times are in samples at kSampleRate and may be fractional. The signal is a sum of
// band-limited steps, so a step touches samples up to kHalfWidth either side of it: samples
// become final once the rendering has moved kHalfWidth past them.
class SquareSynth {
public:
    static constexpr int kHalfWidth = 16;

    explicit SquareSynth(float amplitude = kDefaultAmplitude) : amplitude_(amplitude) {}

    // A square at `hz` (silence when hz <= 0). The wave's phase carries on from the
    // previous tone, so equal notes in a row join without a click.
    void tone(double from, double to, double hz);
    void silence(double from, double to);
    // The drum's 1 ms steps from `from`, then silence up to `to`.
    void drum(double from, double to, const Drum &drum);

    // Appends the samples that can no longer change.
    void take(std::vector<float> &out);
    // Appends everything that is left; call after the last segment.
    void finish(std::vector<float> &out);

    double now() const { return now_; }

private:
    void stepTo(double t, float level);
    void fillTo(double t);
    void ensure(std::int64_t end);
    void renderUpTo(std::int64_t end, std::vector<float> &out);

    float amplitude_;
    std::vector<float> buf_; // samples from base_
    std::int64_t base_ = 0;
    std::int64_t filled_ = 0; // samples below this hold their plain (unfiltered) level
    float level_ = 0.0f;
    double phase_ = 0.0; // of the square's cycle, 0..1; high in the first half
    double now_ = 0.0;
};

// 16-bit PCM from the synthesizer's floats, clipped.
std::vector<std::int16_t> toPcm16(const std::vector<float> &samples);

// One key of the piano: a square at `hz`, with short raised-cosine fades at both ends.
std::vector<std::int16_t> renderKeySound(double hz, double seconds = 0.25, double fadeSeconds = 0.008);

} // namespace cbx::music
