#pragma once
// Recordings made for the tests: a song as the previewer's engine sounds it, then harmed as
// real recordings are (another rate, a speed error, an offset, noise, clicks, a start in
// the middle of a note) and written through libsndfile; a melody as a MIDI file for
// FluidSynth; and what the engine plays of a program, tick for tick, to compare by.

#include "common/result.h"
#include "zzt/music/gameclock.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace cbx::test {

// The program's sound at the engine's rate (44,100 Hz), full scale 1.
std::vector<float> renderProgram(const std::vector<std::string> &program, int start = music::kDefaultStart);

struct Harm {
    int rate = 44100;
    double speed = 1;  // 0.995: played at 99.5 %, pitches and times alike
    double offset = 0; // added to every sample
    double noise = 0;  // standard deviation of white noise
    int clicks = 0;    // single loud samples, anywhere
    double cut = 0;    // seconds taken off the start
    double lead = 0;   // seconds of silence put before it
    unsigned seed = 7;
};
std::vector<float> harmed(const std::vector<float> &sound, const Harm &harm);

// Writes mono (or the same sound on every channel); the format by the extension: .wav .flac
// .ogg .mp3. Fails with libsndfile's reason.
Status writeRecording(const std::filesystem::path &path, const std::vector<float> &sound, int rate, int channels = 1);

// What the engine plays, from the first sound on: (what, ticks), where what is a note byte,
// 0xF0 + n for drum n or 0 for silence. A drum is one tick then silence; equal neighbours
// are merged; silence at the end is left out.
using Heard = std::vector<std::pair<int, long>>;
Heard heard(const std::vector<std::string> &program, int start = music::kDefaultStart);

// A type-0 MIDI file of one melody on a General MIDI program (0 piano, 73 flute, 40
// violin): each tone a key and a length in quarters, key 0 a rest.
struct Tone {
    int key;
    double quarters;
};
Status writeMelody(const std::filesystem::path &path, const std::vector<Tone> &tones, int program,
                   int microsPerQuarter);

// The General MIDI sound font FluidSynth renders with, where it is installed.
std::filesystem::path soundFont();
// Renders the MIDI file at 44,100 Hz; false (with the reason) when FluidSynth or its font is missing.
bool renderWithFluidSynth(const std::filesystem::path &midi, const std::filesystem::path &wav, std::string &why);

} // namespace cbx::test
