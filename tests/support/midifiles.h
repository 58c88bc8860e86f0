#pragma once
// MIDI files made in code (through libsmf, as a sequencer would write them), and how much
// of a file an import lets ZZT's engine be heard playing.

#include "convert/midiimport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cbx::test {

// A note from pulse `on` to pulse `off`.
struct PlannedNote {
    int on, off, key, channel = 0;
};
struct TrackPlan {
    std::string name;
    std::vector<PlannedNote> notes;
};
struct TempoPlan {
    int pulse, microseconds;
};

// A Standard MIDI File of the given tracks (the tempos in the first), `ppqn` pulses a
// quarter. False when libsmf could not write it.
bool writeMidi(const std::filesystem::path &path, const std::vector<TrackPlan> &tracks,
               const std::vector<TempoPlan> &tempos = {{0, 439403}}, int ppqn = 96);

// The short tune the window tests import, written by the program's own MIDI writer: C3, D3
// and E3, a quarter each (96 pulses), in a track named "Tune". Gives `path`; a file that
// could not be written is said on stderr, and the import that reads it fails.
std::string writeTune(const std::filesystem::path &path, int channel = 0, int microsecondsPerQuarter = 439403);

// Notes one after another, each the pulses given long; a key below 0 is a rest.
std::vector<PlannedNote> melody(std::initializer_list<std::pair<int, int>> keysAndPulses, int channel = 0);

// What the engine plays of an import, held against the import's grid. A note is heard
// when the engine sounds its pitch (as moved into ZZT's octaves), or its drum, at some
// tick within its time on the grid; the grid's tick 0 is the engine's first sound.
struct Hearing {
    int notes = 0, heard = 0;
    std::int64_t gridTicks = 0;   // the grid's length: where the last note ends
    double exactTicks = 0;        // the file's length in the grid's ticks, before rounding
    std::int64_t playedTicks = 0; // from the first sound to the end of the last
    int drops = 0, gaps = 0;
    // The engine's sound at each tick of the grid (a note byte, 0 for a rest or silence).
    std::vector<std::uint8_t> sounds;
    double share() const { return notes ? static_cast<double>(heard) / notes : 1.0; }
    double lengthRatio() const { return exactTicks > 0 ? static_cast<double>(playedTicks) / exactTicks : 1.0; }
};
// `lines` is the code list the import made (line 0 the name line), as ZZT runs it.
Hearing hearing(const GridMusic &grid, const std::vector<std::string> &lines);

} // namespace cbx::test
