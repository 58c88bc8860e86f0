#pragma once
// ZZT worlds (.zzt): the header and every board, read as far as the file allows.

#include "zzt/board.h"

#include <string>
#include <vector>

namespace cbx::zzt {

inline constexpr std::size_t kWorldHeaderSize = 512;
inline constexpr int kMaxBoardIndex = 100; // 101 boards at most

struct WorldBoard {
    int index = 0;          // the board's number in the world (boards that cannot be read leave gaps)
    std::size_t offset = 0; // file offset of the board's size word
    std::uint16_t sizeWord = 0;
    Board board;
};

struct World {
    std::int16_t version = -1;
    std::int16_t lastBoard = 0; // the header's board count: index of the last board
    std::string name;
    std::vector<WorldBoard> boards;
    std::vector<std::string> problems; // what could not be read
    std::vector<std::string> notes;    // odd, but read whole
};

// 101 boards of at most 65,535 bytes each and the header come to 6.6 MB: nothing larger
// can be a world.
inline constexpr std::size_t kMaxWorldBytes = std::size_t{8} << 20;

// Reads what it can and lists the rest in `problems`; fails when the file is not a ZZT
// world at all.
Result<World> readWorld(const Bytes &file);

// A world of the given boards (for tests and tools): header, then each board.
Bytes encodeWorld(const std::string &name, const std::vector<Board> &boards);

} // namespace cbx::zzt
