#pragma once
// Damaged ZZT worlds for the tests and the fuzz seeds, made here instead of kept as files.
// Each is a valid ZZT 3.2 world, described here and written by zztwriter, with one damage:
// a field the writer is told to lie about, or bytes patched after it. Each breaks one thing a
// reader might take for granted: a reader must neither crash nor hang on them, and still
// reads what it can. What each holds is said in damagedworlds.cpp; the figures the tests
// assert follow from that.

#include "common/bytes.h"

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

} // namespace cbx::test
