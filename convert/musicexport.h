#pragma once
// The song as ZZT plays it, out as sound (WAV, through the previewer's renderer) or as a
// type-0 MIDI file of the engine's events, where one MIDI tick is one ZZT tick: 8 ticks
// per quarter note at 439,403 microseconds per quarter, ZZT's octave-3 C as MIDI note 60,
// drums on channel 10.

#include "convert/midifile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cbx {

inline constexpr int kExportTicksPerQuarter = 8;
inline constexpr int kExportMicrosecondsPerQuarter = 439403; // 8 ZZT ticks

// The engine's events of one pass of the program as MIDI notes on the ZZT tick grid,
// starting at 0 with the first event; `endTick` is where the last sound ends.
std::vector<MidiOutNote> midiNotesOf(const std::vector<std::string> &program, long &endTick);

// How much of a song that never ends a WAV export writes unless told otherwise, and the most
// it can be told (the longest song the engine follows).
inline constexpr int kDefaultEndlessSeconds = 180;
inline constexpr int kMaxEndlessSeconds = 30 * 60;

// What a WAV export of a program is: one pass of it, the first part of a song that never
// ends, the part the engine follows of a song that ends later than that (a long import with
// no jump back), or nothing at all, with what keeps it silent.
struct WavPlan {
    enum Kind { Pass, Endless, Long, Silent } kind = Pass;
    std::string why; // Silent: "the program waits for a message at its first line"...
};
WavPlan planWav(const std::vector<std::string> &program);

struct WavWritten {
    WavPlan plan;
    double seconds = 0; // of sound written
    int endlessSeconds = kDefaultEndlessSeconds;
};
// "12.4 s", "nothing plays: ...", "the song never ends: the first 3 minutes", "the song
// plays longer than 30 minutes: the first 30 minutes"
std::string describe(const WavWritten &written);

// Both are safe saves: when they fail, a former file at `path` is left as it was. A silent
// program is no failure, but no file is written for it.
Result<WavWritten> exportWav(const std::vector<std::string> &program, const std::filesystem::path &path,
                             int endlessSeconds = kDefaultEndlessSeconds);
Status exportMidi(const std::vector<std::string> &program, const std::filesystem::path &path,
                  const std::string &trackName);

} // namespace cbx
