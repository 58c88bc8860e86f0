#pragma once
// The song file (.cbx): fixed fields and 50-byte line slots, patched in place.
//
// Layout (offsets in bytes, integers 16-bit little-endian):
//   0 title (counted text, room 30)     32 author (counted text, room 35)
//   69 line count n (code list, line 0 included)
//   74 spare octave   79 line octave   84 loop flag
//   139 + 50k: slot k (k >= 1), a counted text with room for 48 characters.
// Slots 1..n-1 hold code lines 1..n-1; slot m (m = n, or 1 when n is 0) is never written;
// slot m + 1 holds the current line. Line 0 (the name line) is never stored. Every byte a
// save does not write keeps what the file held before.
//
// Counted text: the length goes in as a 32-bit value and the characters from offset + 2,
// over its upper half (common/bytes.h); it is read back as a signed 16-bit count.

#include "common/bytes.h"
#include "common/result.h"
#include "common/safewrite.h"
#include "common/song.h"
#include "editor/editorstate.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cbx {

namespace songfile {
inline constexpr std::size_t kTitleAt = 0, kAuthorAt = 32, kLineCountAt = 69, kSpareOctaveAt = 74, kLineOctaveAt = 79,
                             kLoopAt = 84;
inline constexpr std::size_t kSlotBase = 139, kSlotSize = 50;
inline constexpr std::size_t kTitleRoom = 30, kAuthorRoom = 35;
using cbx::kLineRoom;
// The count is read back as signed 16-bit, so nothing longer survives a save.
inline constexpr std::size_t kCountLimit = 32767;

inline constexpr std::size_t slotOffset(std::size_t k) { return kSlotBase + kSlotSize * k; }
// The slot that is never written: n, or 1 for an empty list.
inline constexpr std::size_t unwrittenSlot(std::size_t lineCount) { return lineCount >= 1 ? lineCount : 1; }
// The farthest a song file reaches: the current line after the last slot a 16-bit count
// can name, at its longest. A larger file is no song file (about 1.6 MB).
inline constexpr std::size_t kMaxFileBytes = slotOffset(unwrittenSlot(kCountLimit) + 1) + 2 + kCountLimit;
} // namespace songfile

// A text that does not fit its room in the file.
struct SongRoomProblem {
    enum class Field { Title, Author, Line, CurrentLine, LineCount };
    Field field = Field::Title;
    int lineIndex = -1;     // for Line: index in the code list
    std::size_t length = 0; // characters (or lines, for LineCount)
    std::size_t room = 0;
};

// The first text of the song that does not fit its room, if any.
std::optional<SongRoomProblem> findRoomProblem(const Song &song);
// One sentence for the user: what does not fit, how long it is and how long it may be.
std::string describe(const SongRoomProblem &problem, const Song &song);

// Writes the song over `file` at the fixed offsets, growing it with zeros as needed and
// leaving every other byte alone. Writes exactly as laid out, whether texts fit or not;
// check findRoomProblem first.
void encodeSong(const Song &song, Bytes &file);

// Saves the song into `path`: the file is created when missing and never emptied, so a
// longer former file keeps its tail. The whole patched file is written safely (a failed
// save leaves the former file as it was). A song that does not fit is refused before
// anything is touched; findRoomProblem tells beforehand which text does not fit.
Status writeSongFile(const std::filesystem::path &path, const Song &song, FileLayer &files = systemFiles());

// Reading. The parts come in file order; a damaged file stops at the first part that
// cannot be read, and everything before it stays valid.
enum class SongPart { Nothing, Title, Author, Fields, Lines, CurrentLine };

struct SongReadResult {
    Song song;                             // valid up to `restored`; lines[0] is the given name line
    SongPart restored = SongPart::Nothing; // the last part read whole
    int linesRead = 0;                     // code lines 1.. appended (also for a cut-off list)
    std::string problem;                   // why reading stopped; empty when the file was whole
    bool complete() const { return restored == SongPart::CurrentLine; }
    bool has(SongPart part) const { return restored >= part; }
    // The song a load gives in place of `before`: the parts read whole (title, author, the
    // fields, the current line with its octave) and every code line read; the rest stays.
    Song over(Song before) const;
    // The name Save goes back to: `path` only for a file read whole, so that a damaged one
    // (or the one before it) is never written over unasked.
    std::string saveName(const std::string &path) const;
};

// Reads a song. Line 0 is not in the file; `nameLine` is put there. A count or length
// that is negative or reaches past the end stops the reading at that point.
SongReadResult decodeSong(const Bytes &file, const std::string &nameLine);

// Reads the file; fails when it cannot be read at all (or is larger than any song file).
Result<SongReadResult> readSongFile(const std::filesystem::path &path, const std::string &nameLine);

} // namespace cbx
