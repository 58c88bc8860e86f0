#pragma once
// Every conversion between the formats the composer reads and writes, on a song, for the
// command line and the windows alike. The format is the file's extension, looked up in the
// table of formats (convert/formats.h).

#include "convert/midiimport.h"
#include "convert/musicexport.h"
#include "convert/songimport.h"
#include "convert/zztimport.h"

#include "common/result.h"
#include "common/song.h"
#include "zzt/music/gameclock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cbx {

struct ConvertOptions {
    bool fit = false;        // run the timing fitter after reading
    int object = 0;          // the program's number in the listing (from 1); 0: the first
    int track = 0;           // the part's number in the MIDI file (from 1); 0: the first
    int ticksPerQuarter = 0; // 0: defaultTicksPerQuarter, or with keepTempo tempoTicksPerQuarter
    bool keepTempo = false;
    std::optional<ChordRule> chords;    // none given: ChordRule::Highest
    std::optional<ArpeggioOrder> order; // none given: ArpeggioOrder::Up
    // The command line's: the object's name, title and author come from the source where it
    // has them (a program's @name, our exports' comments), else they stay the defaults.
    bool nameFromSource = false;
    int song = 0; // the song's number in a ZZM collection; 0: the first
};

struct Converted {
    std::vector<std::string> notes;        // worth telling the user
    std::optional<std::string> objectName; // the source's own name for the object (nameFromSource)
    // A text export no ZZT board can hold (it is written all the same): why not.
    std::optional<std::string> noBoardHolds;
};
// On failure the message says what is wrong, without the file's name.
using ConvertResult = Result<Converted>;

// The program the exports build of the song (board form: the current line included), as
// lines, for the object named `objectName`.
std::vector<std::string> exportedProgram(const Song &song, const std::string &objectName);

// Reads `in` as the song, over the song New started (newSong: its name line, title and
// author stand where the file gives none); `song` is only changed when reading succeeds.
// With `fit`, a song the fitter cannot fit fails, naming the lines it could not fit.
ConvertResult readInto(Song &song, const std::filesystem::path &in, const ConvertOptions &options);

// The picture of a song is painted by the toolkit, which the core does not hold: a program
// that has it hands in its painter. `start` is the game clock's counter the roll follows.
using PicturePainter = std::function<Status(const Song &song, int start, const std::filesystem::path &out)>;

// What writing a song needs beside the song.
struct WriteSettings {
    std::string objectName;                      // the object that plays the song
    std::filesystem::path boardTemplate;         // for the board export
    int endlessSeconds = kDefaultEndlessSeconds; // of a song that never ends, in a WAV
    int pictureStart = music::kDefaultStart;
    PicturePainter paintPicture; // none: no picture can be written
};

// Writes the song as `out`, by its extension. Nothing is left behind when it fails; a WAV
// of a song that never ends holds its first `endlessSeconds`, and one that would be silent
// fails.
ConvertResult writeFrom(const Song &song, const std::filesystem::path &out, const WriteSettings &settings);
// The same, played by the object named `objectName`, without a picture painter.
ConvertResult writeFrom(const Song &song, const std::string &objectName, const std::filesystem::path &out,
                        const std::filesystem::path &boardTemplate, int endlessSeconds = kDefaultEndlessSeconds);

} // namespace cbx
