#pragma once
// The world dumper behind the ripper: every board of a ZZT world and every object or
// scroll program on it, written as delimited text (see dumptext.h), one item per line:
//
//   world: NAME (N boards)
//   board header B: BOARD NAME
//   Object E: object on board B at x X y Y        (or "scroll"; " cycle C" after it when
//                                                  the element's cycle is not 3)
//   program: L lines
//   ...one item per program line...
//   end object
//   bound E: object on board B at x X y Y uses the program of element O
//
// Lines end with CR LF. Elements bound to a program that is already written are listed
// with "bound" and not repeated. A program line that begins like one of the items above
// ("program", "Object", "end object", "board header") is always written quoted.

#include "common/bytes.h"
#include "zzt/board.h"

#include <functional>
#include <string>
#include <vector>

namespace cbx {

inline constexpr const char *kDumpLineEnd = "\r\n";
// A dump of the largest world there can be (zzt::kMaxWorldBytes) stays well within this:
// quoting at most doubles a line, and the item heads add far less than the boards hold.
inline constexpr std::size_t kMaxDumpBytes = std::size_t{32} << 20;

struct WorldDump {
    bool readable = false;            // false: not a ZZT world; nothing was dumped
    std::string text;                 // the dump
    std::vector<std::string> skipped; // what could not be read or dumped: left out of the dump
    std::vector<std::string> notes;   // read and dumped whole, but worth knowing
    int boards = 0, programs = 0, lines = 0;
};

WorldDump dumpWorld(const Bytes &file);

// One object or scroll of a board that has a program to run.
struct ProgramSite {
    int board = 0;
    std::size_t element = 0;
    const zzt::StatusElement *status = nullptr;
    const char *kind = ""; // "object" or "scroll"
    const std::string *program = nullptr;
    std::size_t owner = 0; // the element whose own program it is
    bool repeated = false; // bound to a program this board has already given
};

// Visits every object and scroll with a program, in element order, as the dumper lists
// them. Elements whose program cannot be found go to `skipped`, programs on elements
// that are neither object nor scroll to `notes`, each with the dumper's message.
void visitPrograms(const zzt::Board &board, int boardIndex, std::vector<std::string> &skipped,
                   std::vector<std::string> &notes, const std::function<void(const ProgramSite &)> &visit);

// A program text as its lines: CR separates them, and the CR that ends the last line does
// not start another.
std::vector<std::string> programLines(const std::string &program);

} // namespace cbx
