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
inline constexpr int kExportMicrosecondsPerQuarter = 439403;  // 8 ZZT ticks

// The engine's events of one pass of the program as MIDI notes on the ZZT tick grid,
// starting at 0 with the first event; `endTick` is where the last sound ends.
std::vector<MidiOutNote> midiNotesOf(const std::vector<std::string> &program, long &endTick);

// Both are safe saves: when they fail, a former file at `path` is left as it was.
Status exportWav(const std::vector<std::string> &program, const std::filesystem::path &path);
Status exportMidi(const std::vector<std::string> &program, const std::filesystem::path &path,
                  const std::string &trackName);

} // namespace cbx
