#pragma once
// The ripper's reading of a dump: which items make up an object program, when a program
// holds music, how the saved files are named, and which game names are allowed.

#include "common/result.h"
#include "zzt/music/oopline.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

// True when `text` starts with `prefix`; ASCII letters compared without case when asked.
bool beginsWith(std::string_view text, std::string_view prefix, bool ignoreCase);

// True when an unquoted item with this text would open or close a program: it begins with
// "program", "end object" or "board header" (any case) or with "Object" (this case only).
// The dumper quotes program lines that begin so, and the scanner takes quoted items as lines.
bool beginsLikeDumpHead(std::string_view item);

// Follows the items of a dump. An unquoted item beginning with "program" (any case) opens a
// program; inside one, an unquoted item beginning with "Object" (this case only),
// "end object" or "board header" (any case) closes it; every other item is one of its lines,
// except unquoted items beginning with "program", which are dropped. Quoted items are always
// lines (and ignored outside a program).
class RipScanner {
public:
    // Gives the collected lines when this item closed a program that holds a line beginning
    // with "#play" (any case).
    std::optional<std::vector<std::string>> feed(const std::string &item, bool quoted = false);

    bool inProgram() const { return inProgram_; }
    // The cycle of the object whose program `feed` gave last: the " cycle C" at the end of
    // the "Object" item before its "program" item, and 3 when there is none (dumps of
    // cycle-3 objects and dumps of older dumpers have none).
    int cycle() const { return givenCycle_; }
    const std::vector<std::string> &collected() const { return collected_; }
    void reset();

private:
    bool inProgram_ = false;
    std::vector<std::string> collected_;
    int headCycle_ = music::kSongCycle, programCycle_ = music::kSongCycle, givenCycle_ = music::kSongCycle;
};

// Names the saved files of one run: 1 to 9, then A to Z; past Z the stem text grows by a
// "2" and the counting goes on at 1.
class NameCounter {
public:
    // Advances the counter (and may grow `stemText`); gives the stem of the next file.
    std::string next(std::string &stemText);
    char current() const { return static_cast<char>(code_); }
    // Sets the counter (and grows `stemText`) so that next() gives the name after the one
    // at `position` in the naming order (see rippedNamePosition).
    void continueAfter(std::size_t position, std::string &stemText);

private:
    int code_ = '0';
};

// Where a file name stands in the naming order of rips under `gameName`: 0 for GAME1, 8 for
// GAME9, 9 for GAMEA, 34 for GAMEZ, 35 for GAME21 and so on, with the extension of any of the
// three output kinds. Letters compare without case, as on the systems where the files may
// end up. Nothing when the name is not one a rip under `gameName` gives.
std::optional<std::size_t> rippedNamePosition(std::string_view fileName, std::string_view gameName);

// The position of the last name a rip under `gameName` has used among `fileNames`.
std::optional<std::size_t> lastRippedPosition(const std::vector<std::string> &fileNames, std::string_view gameName);

// Fails, saying why, when a game name cannot name a folder inside "ripped". The name must
// be a plain folder name on every system the files may travel to.
Status checkGameName(std::string_view name);

} // namespace cbx
