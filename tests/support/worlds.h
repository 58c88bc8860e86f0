#pragma once
// ZZT boards and worlds of a given shape made in code with the program's own writer, for
// tests, benchmarks and fuzz seeds. The whole worlds the reader is tested on are written
// without it (fixtureworlds.h).

#include "common/bytes.h"
#include "zzt/board.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace cbx::test {

// A status element at (x, y) running `program`. `length` 0 takes the program's own length;
// below 0 the element is bound to element -length's program and has none of its own.
zzt::StatusElement statusElement(int x, int y, std::string program, std::int16_t length = 0, std::int16_t cycle = 3);

// A board named `name`: walls along the top and bottom rows, the player at (30, 12) as its
// first status element.
zzt::Board walledBoard(std::string name);

// An object (or a scroll) at (x, y) running `program`: its tile and its status element.
void placeProgram(zzt::Board &board, int x, int y, std::string program, std::uint8_t element = zzt::element::Object,
                  std::uint8_t colour = 0x0F);

// One board of music on objects of other cycles than 3: "@fast" at cycle 1, "@usual" at 3,
// "@still" at 0 (it never runs), "@own" at 2 whose program sets #cycle 5 first, and at 9
// a program with no name line, in this order.
Bytes cycleWorld();

// Many walled boards of many programs, for the benchmarks' figures.
struct WorldRecipe {
    std::string name = "GENERATED";
    std::string boardName = "Board "; // followed by the board's number
    int boards = 1, objects = 0;
    bool scrollLast = false; // the last program of each board is a scroll's
    std::function<std::pair<int, int>(int object)> place;
    std::function<std::string(int board, int object)> program; // called in board, then object order
};
Bytes syntheticWorld(const WorldRecipe &recipe);

} // namespace cbx::test
