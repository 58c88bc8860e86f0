#pragma once
// ZZT's sound hardware model: the timer tick, the integer pitch table, the PC speaker's
// divisor rounding and the drum table.

#include <array>
#include <cstdint>

namespace cbx::music {

// The BIOS timer that drives ZZT's music is never reprogrammed: 1193181.8 Hz / 65536.
inline constexpr double kPitClock = 1193181.8;
inline constexpr double kTicksPerSecond = kPitClock / 65536.0; // 18.2065 Hz
inline constexpr int kSampleRate = 44100;
inline constexpr double kSamplesPerTick = kSampleRate / kTicksPerSecond; // 2422.2...

// Start of timer tick `tick` in samples (fractional). Ticks are the engine's integer clock;
// samples are derived from them only here.
inline double tickToSample(std::int64_t tick) { return static_cast<double>(tick) * kSamplesPerTick; }
inline double tickToSeconds(std::int64_t tick) { return static_cast<double>(tick) / kTicksPerSecond; }

// Whole-number frequency of a note byte (octave * 16 + semitone), as ZZT builds its table.
// Slots 12-15 of every octave, and everything outside octaves 1-15, are 0.
int tableFrequency(int noteByte);

// Frequency the speaker really makes for Sound(f): the timer divides 1193181 by a whole
// number. 0 when Sound(f) does nothing (f <= 18), i.e. the note is silent.
double speakerFrequency(int f);

// What ZZT really sounds for a note byte: the table entry bent by the divisor.
inline double noteFrequency(int noteByte) { return speakerFrequency(tableFrequency(noteByte)); }

// Semitone of a note name "C", "C#", ... "B" (sharps only); -1 when it is none.
int semitoneOf(const char *name);

// A drum: up to 14 frequencies, each sounded for 1 ms at the start of the slot.
struct Drum {
    int steps = 0;
    std::array<int, 14> frequency{};
};
inline constexpr double kDrumStepSeconds = 0.001;

// The ten drums (digit 3 is never reached: '3' is the triplet). The "random" ones come from
// Turbo Pascal's generator at its initial seed, as ZZT draws them before seeding.
const std::array<Drum, 10> &drumTable();

} // namespace cbx::music
