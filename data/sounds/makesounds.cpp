// Writes the piano's 60 key sounds: each key is the note ZZT plays for it, made by the
// previewer's synthesizer.

#include "editor/keytable.h"
#include "zzt/music/pitch.h"
#include "zzt/music/synth.h"
#include "zzt/music/wav.h"

#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: makesounds OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    // A failure is not reported here; it shows when the first file cannot be written.
    std::filesystem::create_directories(folder, ec);
    for (const cbx::Key &key : cbx::keyTable()) {
        const int semitone = cbx::music::semitoneOf(key.note);
        // An unknown note ends the run with the files before it already written.
        if (semitone < 0) {
            std::cerr << "makesounds: unknown note " << key.note << "\n";
            return 1;
        }
        // The note code keeps the octave above the low four bits, so octave 3 and semitone 4 give
        // 52; it is not a running count of semitones at 12 to the octave.
        const double hz = cbx::music::noteFrequency(key.octave * 16 + semitone);
        const cbx::Status written = cbx::music::writeWav(folder / (std::string(key.sound) + ".wav"),
                                                         cbx::music::renderKeySound(hz), cbx::music::kSampleRate);
        if (!written) {
            std::cerr << "makesounds: " << written.message() << "\n";
            return 1;
        }
    }
    return 0;
}
