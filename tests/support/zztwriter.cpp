/*
 * Turns plain descriptions of boards and worlds into file bytes by appending one field after
 * another, so the order of the calls is the layout. `worldBytes` writes the header and then what
 * `boardBytes` gives for each board. `room` starts a board with the player as element 0, and each
 * later `object`, `bound` or `scroll` takes the next element number.
 */
#include "zztwriter.h"

#include <algorithm>
#include <utility>

namespace cbx::test::zztfile {

namespace {
void u8(Bytes &out, int v) { out.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
// Low byte first; -1 becomes FF FF, and bits above the sixteenth are dropped.
void i16(Bytes &out, int v) {
    u8(out, v);
    u8(out, v >> 8);
}
// A Pascal string of `room` characters: its length, its text, zeros to fill the room.
void pstr(Bytes &out, const std::string &s, std::size_t room) {
    // Longer text is cut, so the field takes `room` + 1 bytes whatever it holds.
    const std::size_t n = std::min(s.size(), room);
    u8(out, static_cast<int>(n));
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), room - n, 0);
}
} // namespace

Bytes boardBytes(const Board &b) {
    Bytes data;
    pstr(data, b.name, 50);
    // Runs in row order, each grown while the next tile is the same, up to 255.
    for (std::size_t i = 0; i < b.tiles.size();) {
        // The count is stored in one byte, where 256 would become 0. A board of 1500 equal tiles
        // gives five runs of 255 and one of 225.
        std::size_t n = 1;
        while (i + n < b.tiles.size() && n < 255 && b.tiles[i + n].element == b.tiles[i].element &&
               b.tiles[i + n].colour == b.tiles[i].colour)
            ++n;
        u8(data, static_cast<int>(n));
        u8(data, b.tiles[i].element);
        u8(data, b.tiles[i].colour);
        i += n;
    }
    u8(data, b.maxShots);
    u8(data, b.dark);
    for (std::uint8_t exit : b.exits) u8(data, exit);
    u8(data, b.reenterWhenZapped);
    pstr(data, b.message, 58);
    u8(data, b.reenterX);
    u8(data, b.reenterY);
    i16(data, b.timeLimit);
    // These bring the block that starts at `maxShots` to 86 bytes: 7 + 59 + 2 + 2 + 16.
    data.insert(data.end(), 16, 0);
    // The count leaves out the player: four elements are stored as 3.
    i16(data, b.statCountWord.value_or(static_cast<int>(b.stats.size()) - 1));
    for (const Stat &s : b.stats) {
        u8(data, s.x);
        u8(data, s.y);
        i16(data, s.stepX);
        i16(data, s.stepY);
        i16(data, s.cycle);
        u8(data, s.p1);
        u8(data, s.p2);
        u8(data, s.p3);
        i16(data, s.follower);
        i16(data, s.leader);
        u8(data, s.under.element);
        u8(data, s.under.colour);
        data.insert(data.end(), 4, 0); // ZZT's leftover pointer
        i16(data, s.instruction);
        // A length set by hand changes this word alone; the program is still written whole below.
        i16(data, s.length.value_or(static_cast<int>(s.program.size())));
        data.insert(data.end(), 8, 0);
        data.insert(data.end(), s.program.begin(), s.program.end());
    }
    Bytes out;
    // The size does not count its own two bytes, which is why the body is built first.
    i16(out, b.sizeWord.value_or(static_cast<int>(data.size())));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes worldBytes(const World &w) {
    Bytes out;
    i16(out, -1);
    i16(out, w.boardCountWord.value_or(static_cast<int>(w.boards.size()) - 1));
    i16(out, w.ammo);
    i16(out, w.gems);
    for (bool key : w.keys) u8(out, key);
    i16(out, w.health);
    i16(out, w.startBoard);
    i16(out, w.torches);
    i16(out, w.torchCycles);
    i16(out, w.energizerCycles);
    i16(out, 0);
    i16(out, w.score);
    pstr(out, w.name, 20);
    for (const std::string &flag : w.flags) pstr(out, flag, 20);
    i16(out, w.timeSeconds);
    i16(out, w.timeHundredths);
    u8(out, w.savedGame);
    // The fields above take 265 bytes; the zeros put the first board at offset 512.
    out.resize(512, 0);
    for (const Board &b : w.boards) {
        const Bytes board = boardBytes(b);
        out.insert(out.end(), board.begin(), board.end());
    }
    return out;
}

std::string program(const std::string &lines) {
    std::string out = lines;
    std::replace(out.begin(), out.end(), '\n', '\r');
    // "@One\n#play c" becomes 13 bytes with its added CR. Text that already ends its last line
    // gets no second one, and empty text stays empty.
    if (!out.empty() && out.back() != '\r') out += '\r';
    return out;
}

Board room(std::string name, int playerX, int playerY) {
    Board b;
    b.name = std::move(name);
    for (int x = 1; x <= kWidth; ++x) b.set(x, 1, id::Normal, 0x0E), b.set(x, kHeight, id::Normal, 0x0E);
    for (int y = 1; y <= kHeight; ++y) b.set(1, y, id::Normal, 0x0E), b.set(kWidth, y, id::Normal, 0x0E);
    // Set after the walls, so that they cannot overwrite the player's tile.
    b.set(playerX, playerY, id::Player, 0x1F);
    Stat player;
    player.x = playerX, player.y = playerY, player.cycle = 1;
    b.stats.push_back(player);
    b.reenterX = static_cast<std::uint8_t>(playerX), b.reenterY = static_cast<std::uint8_t>(playerY);
    return b;
}

void object(Board &b, int x, int y, std::uint8_t character, std::uint8_t colour, const std::string &lines, int cycle) {
    b.set(x, y, id::Object, colour);
    Stat s;
    s.x = x, s.y = y, s.cycle = cycle, s.p1 = character;
    s.program = program(lines);
    b.stats.push_back(s);
}

void bound(Board &b, int x, int y, std::uint8_t character, std::uint8_t colour, int owner) {
    b.set(x, y, id::Object, colour);
    Stat s;
    // Owner 1 is stored as -1. Owner 0 would give length 0, an element with no program rather than
    // a binding.
    s.x = x, s.y = y, s.p1 = character, s.length = -owner;
    b.stats.push_back(s);
}

void scroll(Board &b, int x, int y, const std::string &lines) {
    b.set(x, y, id::Scroll, 0x0F);
    Stat s;
    s.x = x, s.y = y, s.cycle = 1;
    s.program = program(lines);
    b.stats.push_back(s);
}

} // namespace cbx::test::zztfile
