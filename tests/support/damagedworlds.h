#pragma once
// Damaged ZZT worlds for the tests and the fuzz seeds, made here instead of kept as files.
// Each is a valid ZZT 3.2 world with one damage patched into its bytes, and each breaks one
// thing a reader might take for granted: a reader must neither crash nor hang on them, and
// still reads what it can. What each holds is said in damagedworlds.cpp; the figures the
// tests assert follow from that.

#include "common/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cbx::test {

struct DamagedWorld {
    std::string file;  // the name a test writes it under
    std::string wrong; // what is wrong with it
    Bytes bytes;
};

// #play lines packed with triplets whose durations come to 0, which ZZT plays as 256 ticks.
DamagedWorld tripletsWorld();
// #play lines whose dotted durations overflow ZZT's 16-bit value, then divided by triplets.
DamagedWorld dottedWorld();
// One object program line of 4342 bytes.
DamagedWorld longLineWorld();
// A scroll whose program is bound to itself.
DamagedWorld selfBoundWorld();
// A chain of bound objects with a self-binding in it.
DamagedWorld bindChainWorld();
// The header claims 35 boards; the file holds one board and a short stub.
DamagedWorld cutShortWorld();

// All of the above, in that order.
std::vector<DamagedWorld> damagedWorlds();

// The valid world the damaged ones start from, with where its parts lie so that a damage
// can be patched in by offset.
struct PlacedProgram {
    int x = 0, y = 0;
    std::string text;       // CR-separated; empty: no program of its own
    bool scroll = false;    // a scroll (element 10) instead of an object (element 36)
    std::int16_t bound = 0; // above 0: bound to that element's program instead
};
struct BoardPlan {
    std::string name;
    std::vector<PlacedProgram> programs; // status elements 1, 2, ... after the player
};
struct BoardOffsets {
    std::size_t sizeWord = 0;          // file offset of the board's size word
    std::vector<std::size_t> runs;     // of each 3-byte tile run
    std::size_t info = 0;              // of the 86-byte board info block
    std::size_t elementCount = 0;      // of the status element count word
    std::vector<std::size_t> elements; // of each 33-byte status element, the player first
};
struct BuiltWorld {
    Bytes bytes;
    std::vector<BoardOffsets> boards;
};
// Each board as ZZT's editor makes a new one (a yellow wall around the edge, the player at
// 30,12), with the objects and scrolls of the plan on it.
BuiltWorld buildWorld(const std::string &name, const std::vector<BoardPlan> &boards);

// Offsets inside a status element.
inline constexpr std::size_t kElementX = 0, kElementY = 1, kElementLength = 23;
// Writes a little-endian 16-bit value over two bytes.
void patch16(Bytes &bytes, std::size_t at, std::int16_t value);

} // namespace cbx::test
