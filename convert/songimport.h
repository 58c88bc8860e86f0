#pragma once
// A ZZT-OOP program (from a world, a board or a text file) made into the song of the
// editor: its lines become the code lines under the name line.
//
//   - the program's own @name line (its first line) is kept in `name`; only the command line
//     uses it (in the window the object's name is the one of the preferences);
//   - right after it, a comment "'title" and a comment "'By author" (our own exports
//     write them) give the song's title and author;
//   - a final #end is dropped; a final #restart is dropped and makes the song loop;
//   - a line longer than a song file holds is split at a statement boundary when the
//     engine plays the same after the split, and kept (and named) otherwise.

#include "common/bytes.h"
#include "common/result.h"
#include "common/song.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

struct ImportedSong {
    std::vector<std::string> lines; // the code lines under the name line
    std::int16_t musicLoop = 0;     // -1 when the program ended with #restart
    std::optional<std::string> title, author;
    std::optional<std::string> name; // the program's own @name (its first line), when it has one
    std::vector<int> longLines;      // indices into `lines` that a song file cannot hold
    int splitLines = 0;              // long lines split into shorter ones
    int cycleLine = 0;               // the cycle of a #cycle line put first for the program's object, or 0
    // What the user should know about the import, one sentence each; lines are numbered as
    // in the code list (the name line is line 1), as the fitter numbers them.
    std::vector<std::string> notes() const;
};

ImportedSong songFromProgram(std::vector<std::string> program);
// The program of an object whose cycle is `objectCycle`: where that is not the cycle a song
// is timed for, a "#cycle N" line heads the song, so that it plays as in its world.
ImportedSong songFromProgram(std::vector<std::string> program, int objectCycle);

// The lines of a text file: CR LF, LF or CR end a line; a final line end starts no line.
std::vector<std::string> textLines(std::string_view text);

// A text export of ours, or any ZZT-OOP program text.
ImportedSong songFromText(std::string_view text);
// A text file's program may be longer than a board holds (a text export is written all the
// same), but no longer than a song can be: 32,767 lines of 48 characters are 1.6 MB.
inline constexpr std::size_t kMaxTextBytes = std::size_t{4} << 20;
// The text file at `path`, of at most kMaxTextBytes.
Result<ImportedSong> readTextProgram(const std::filesystem::path &path);

// The program of an imported song as our exports build it: the closing line included.
std::vector<std::string> playedLines(const std::vector<std::string> &codeLines, std::int16_t musicLoop);

// True when the engine plays both programs alike: the same sounds at the same ticks, and
// the same number of dropped statements, gaps and cut statements.
bool sameMusic(const std::vector<std::string> &a, const std::vector<std::string> &b);

// The import over a song New started (Editor::newSong, newSong): its lines under the song's
// name line, its loop flag, and the title and author when the program gave them.
void applyImport(Song &song, const ImportedSong &imported);

} // namespace cbx
