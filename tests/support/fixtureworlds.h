#pragma once
// The test worlds of the project, described in fixtureworlds.cpp and written by zztwriter:
// three whole ZZT 3.2 worlds that stand in for real ones. The build writes them as files
// into CBX_WORLDS_DIR (makeworlds.cpp) for the tests that want a path.
//
//   HARBOUR.ZZT  34 boards; 64 objects and 3 scrolls with code of their own, 20 of the
//                objects and 1 scroll with a line beginning "#play" (21 music programs);
//                music program 5 on an object of cycle 1 with no name line, and so 2
//                music programs of another cycle than 3 with the scroll (cycle 1, as every
//                scroll); 2 objects bound to another's program
//   GALLERY.ZZT  16 boards; 9 objects and 2 scrolls with code, 2 of the objects with music
//   COTTAGE.ZZT  2 boards; 3 objects with code, 1 with music; names and lines with commas
//
// fixtureworlds.cpp lists each world's boards and programs; a test's figures follow from it.

#include "zztwriter.h"

#include <string>
#include <vector>

namespace cbx::test {

zztfile::World harbourWorld();
zztfile::World galleryWorld();
zztfile::World cottageWorld();

struct FixtureWorld {
    std::string file; // as the build names it in CBX_WORLDS_DIR
    zztfile::World world;
};
std::vector<FixtureWorld> fixtureWorlds();

} // namespace cbx::test
