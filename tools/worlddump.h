#pragma once
// The world dumper behind the ripper: every board of a ZZT world and every object or
// scroll program on it, written as delimited text (see dumptext.h), one item per line:
//
//   world: NAME (N boards)
//   board header B: BOARD NAME
//   Object E: object on board B at x X y Y        (or "scroll")
//   program: L lines
//   ...one item per program line...
//   end object
//   bound E: object on board B at x X y Y uses the program of element O
//
// Lines end with CR LF. Elements bound to a program that is already written are listed
// with "bound" and not repeated.

#include "common/bytes.h"

#include <string>
#include <vector>

namespace cbx {

inline constexpr const char *kDumpLineEnd = "\r\n";
// A dump of the largest world there can be (zzt::kMaxWorldBytes) stays well within this:
// quoting at most doubles a line, and the item heads add far less than the boards hold.
inline constexpr std::size_t kMaxDumpBytes = std::size_t{32} << 20;

struct WorldDump {
    bool readable = false;               // false: not a ZZT world; nothing was dumped
    std::string text;                    // the dump
    std::vector<std::string> skipped;    // what could not be read or dumped
    std::vector<std::string> notes;      // read, but worth knowing (e.g. lines the ripper misreads)
    int boards = 0, programs = 0, lines = 0;
};

WorldDump dumpWorld(const Bytes &file);

// A program text as its lines: CR separates them, and the CR that ends the last line does
// not start another.
std::vector<std::string> programLines(const std::string &program);

} // namespace cbx
