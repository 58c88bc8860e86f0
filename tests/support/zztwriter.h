#pragma once
// A writer of ZZT 3.2 world and board bytes for the test fixtures, written from the format's
// description alone: it shares no code with the program's reader or writer, so a fault in
// them cannot hide in the fixtures they are tested on. Every field of the format is a plain
// member; the ones a damaged file lies about (counts, sizes, lengths) can be set by hand.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cbx::test::zztfile {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int kWidth = 60, kHeight = 25;

// Element ids the fixtures use (ZZT 3.2's numbering).
namespace id {
inline constexpr std::uint8_t Empty = 0, Player = 4, Ammo = 5, Torch = 6, Gem = 7, Key = 8, Door = 9, Scroll = 10,
                              Passage = 11, Water = 19, Forest = 20, Solid = 21, Normal = 22, Breakable = 23,
                              Boulder = 24, Fake = 27, Lion = 41, Object = 36, TextWhite = 53;
}

struct Tile {
    std::uint8_t element = id::Empty, colour = 0;
};

// One status element (33 bytes on disk) and the program bytes that follow it.
struct Stat {
    int x = 1, y = 1;
    int stepX = 0, stepY = 0;
    int cycle = 3;
    std::uint8_t p1 = 0, p2 = 0, p3 = 0;
    int follower = -1, leader = -1;
    Tile under;
    int instruction = 0;
    std::string program; // stored right after the record
    // The length word; unset: the program's size. Below 0: bound to element -length (then
    // `program` is normally empty). Set it to anything to make a damaged file.
    std::optional<int> length;
};

struct Board {
    std::string name;
    std::array<Tile, kWidth * kHeight> tiles{};
    std::uint8_t maxShots = 255;
    bool dark = false;
    std::array<std::uint8_t, 4> exits{}; // north, south, west, east
    bool reenterWhenZapped = false;
    std::string message;
    std::uint8_t reenterX = 0, reenterY = 0;
    int timeLimit = 0;
    std::vector<Stat> stats;          // the player first
    std::optional<int> statCountWord; // unset: stats.size() - 1
    std::optional<int> sizeWord;      // unset: the bytes that follow the word

    Tile &at(int x, int y) { return tiles[static_cast<std::size_t>((y - 1) * kWidth + (x - 1))]; }
    const Tile &at(int x, int y) const { return tiles[static_cast<std::size_t>((y - 1) * kWidth + (x - 1))]; }
    void set(int x, int y, std::uint8_t element, std::uint8_t colour) { at(x, y) = {element, colour}; }
};

struct World {
    std::string name; // at most 20 characters
    int ammo = 0, gems = 0, health = 100, startBoard = 0, torches = 0, torchCycles = 0, energizerCycles = 0, score = 0;
    std::array<bool, 7> keys{};
    std::array<std::string, 10> flags;
    int timeSeconds = 0, timeHundredths = 0;
    bool savedGame = false;
    std::vector<Board> boards;
    std::optional<int> boardCountWord; // unset: boards.size() - 1
};

// A board as ZZT stores it: its size word, then the name, the tiles in runs of at most 255
// (as ZZT's own writer makes them), the info block, the element count and the elements.
Bytes boardBytes(const Board &board);

// The 512-byte header (ZZT's magic -1, the board count, the info record, zeros after it)
// and every board in turn.
Bytes worldBytes(const World &world);

// A program's text as written in a description, with '\n' ending lines; ZZT ends each line,
// the last one too, with CR alone.
std::string program(const std::string &lines);

// Boards as ZZT's editor makes them, for the descriptions: a room walled in yellow normal
// wall with the player (cycle 1) as its first status element and the re-entry point at it;
// an object standing on black that shows `character`, running `lines` at `cycle`; an
// object running the program of status element `owner` instead; a scroll, at cycle 1.
Board room(std::string name, int playerX, int playerY);
void object(Board &b, int x, int y, std::uint8_t character, std::uint8_t colour, const std::string &lines,
            int cycle = 3);
void bound(Board &b, int x, int y, std::uint8_t character, std::uint8_t colour, int owner);
void scroll(Board &b, int x, int y, const std::string &lines);

} // namespace cbx::test::zztfile
