#pragma once
// ZZT boards as stored in worlds (.zzt) and board files (.brd): reading and writing.

#include "common/bytes.h"
#include "common/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cbx::zzt {

inline constexpr int kBoardWidth = 60, kBoardHeight = 25, kTileCount = 1500;
inline constexpr int kMaxStatusElements = 151;
inline constexpr int kBoardDataLimit = 20000; // ZZT's board work buffer

namespace element {
inline constexpr std::uint8_t Empty = 0, Player = 4, Scroll = 10, SolidWall = 21, NormalWall = 22, Object = 36;
}

struct Tile {
    std::uint8_t element = 0;
    std::uint8_t colour = 0;
    bool operator==(const Tile &) const = default;
};

struct BoardInfo {
    std::uint8_t maxShots = 255;
    std::uint8_t dark = 0;
    std::array<std::uint8_t, 4> neighbours{}; // north, south, west, east
    std::uint8_t reenterWhenZapped = 0;
    std::string message;
    std::uint8_t reentryX = 0, reentryY = 0;
    std::int16_t timeLimit = 0;
};

struct StatusElement {
    std::uint8_t x = 0, y = 0;
    std::int16_t stepX = 0, stepY = 0;
    std::int16_t cycle = 0;
    std::uint8_t p1 = 0, p2 = 0, p3 = 0;
    std::int16_t follower = -1, leader = -1;
    std::uint8_t underElement = 0, underColour = 0;
    std::int16_t instructionPosition = 0;
    // Above 0: the bytes of `program`; 0: no program; below 0: bound to the program of
    // element -programLength, with no bytes of its own.
    std::int16_t programLength = 0;
    std::string program; // own program text, CR-separated
};

struct Board {
    std::string name;
    std::array<Tile, kTileCount> tiles{};
    BoardInfo info;
    std::vector<StatusElement> elements; // element 0 is the player

    // 1-based coordinates; tiles outside the field read as empty.
    Tile tileAt(int x, int y) const;
    void setTile(int x, int y, Tile t);
};

// Reads the board data that follows a size word (`size` bytes). Reads what it can and
// lists in `problems` what it had to skip, in `notes` what is odd but was read whole;
// nullopt only when not even the tiles could be read.
std::optional<Board> decodeBoard(const std::uint8_t *data, std::size_t size, std::vector<std::string> &problems,
                                 std::vector<std::string> &notes);

// Number of 3-byte tile runs that ZZT's writer (and ours) makes of the tiles.
int countRuns(const Board &board);

// The board data without the size word, encoded as ZZT's own writer does.
Bytes encodeBoardData(const Board &board);
// A .brd file: the size word and the board data.
Bytes encodeBoardFile(const Board &board);

struct BoardFile {
    std::uint16_t sizeWord = 0;
    Board board;
    std::size_t bytesAfterSizeWord = 0; // what the file actually holds after the word
};
// A .brd file holds a 16-bit size word and that many bytes.
inline constexpr std::size_t kMaxBoardFileBytes = 2 + 0xFFFF;
// Reads a .brd file: one board. Fails when the size word does not fit the file.
Result<BoardFile> readBoardFile(const Bytes &file);

// The program an element runs: its own, or the one of the element it is bound to
// (following chains). Empty for elements without a program or with a broken binding.
const std::string *programOf(const Board &board, std::size_t index);

} // namespace cbx::zzt
