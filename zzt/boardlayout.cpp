/*
 * Measures where the parts of a stored board begin, and makes replacement tile bytes for it.
 * layoutOf steps through the raw data by the same record sizes as decodeBoard but copies nothing,
 * and gives up at the first part that does not fit, because offsets into broken data would be no
 * base for changes in place. encodeTiles borrows the full board encoder and cuts out the tile
 * layer.
 */
#include "zzt/boardlayout.h"

namespace cbx::zzt {

std::optional<BoardLayout> layoutOf(const std::uint8_t *data, std::size_t size) {
    BoardLayout l;
    // No check of its own: data shorter than the name fails the first test in the loop.
    std::size_t at = kBoardNameBytes;
    int tiles = 0;
    while (tiles < kTileCount) {
        if (at + 3 > size) return std::nullopt;
        // A zero count stands for 256, as in decodeBoard. The sum may pass 1500 on the last run;
        // that does no harm, since only the byte offset is used.
        tiles += data[at] == 0 ? 256 : data[at];
        at += 3;
    }
    l.infoAt = at;
    l.countAt = at + kBoardInfoBytes;
    if (l.countAt + 2 > size) return std::nullopt;
    // Low byte first. The cast to 16 bits restores the sign: FF FF becomes -1 and is refused
    // below, instead of 65535 elements.
    const int last = static_cast<std::int16_t>(data[l.countAt] | (data[l.countAt + 1] << 8));
    if (last < 0) return std::nullopt;
    at = l.countAt + 2;
    for (int i = 0; i <= last; ++i) {
        if (at + kStatusBytes > size) return std::nullopt;
        l.elementAt.push_back(at);
        const std::int16_t length =
            static_cast<std::int16_t>(data[at + kProgramLengthAt] | (data[at + kProgramLengthAt + 1] << 8));
        // Only a positive length has bytes behind the record: 40 moves on by 33 + 40 = 73, while 0
        // or a binding such as -3 moves on by 33.
        at += kStatusBytes + (length > 0 ? static_cast<std::size_t>(length) : 0);
        // Catches a program that runs past the data, also for the last element, which has no later
        // record check to catch it.
        if (at > size) return std::nullopt;
    }
    l.elementsEnd = at;
    return l;
}

Bytes encodeTiles(const Board &board) {
    // The board encoder's runs, without the rest of the board.
    Board tilesOnly;
    // Name and elements stay empty. The name field takes 51 bytes whatever its text, so the tiles
    // start at a fixed offset.
    tilesOnly.tiles = board.tiles;
    const Bytes all = encodeBoardData(tilesOnly);
    // Three bytes a run. A board of one tile throughout makes six runs, five of 255 and one of
    // 225, so bytes 51 to 68 are copied.
    const std::size_t runs = static_cast<std::size_t>(countRuns(board)) * 3;
    return Bytes(all.begin() + kBoardNameBytes, all.begin() + static_cast<std::ptrdiff_t>(kBoardNameBytes + runs));
}

std::string elementName(std::uint8_t e) {
    // Indexed by element number, so an entry must keep its place. Some names occur twice, as
    // "conveyor" at 16 and 17, so a name does not lead back to one number.
    static const char *const kNames[] = {"empty",
                                         "board edge",
                                         "messenger",
                                         "monitor",
                                         "player",
                                         "ammo",
                                         "torch",
                                         "gem",
                                         "key",
                                         "door",
                                         "scroll",
                                         "passage",
                                         "duplicator",
                                         "bomb",
                                         "energizer",
                                         "star",
                                         "conveyor",
                                         "conveyor",
                                         "bullet",
                                         "water",
                                         "forest",
                                         "solid wall",
                                         "normal wall",
                                         "breakable wall",
                                         "boulder",
                                         "slider",
                                         "slider",
                                         "fake wall",
                                         "invisible wall",
                                         "blink wall",
                                         "transporter",
                                         "line wall",
                                         "ricochet",
                                         "blink ray",
                                         "bear",
                                         "ruffian",
                                         "object",
                                         "slime",
                                         "shark",
                                         "spinning gun",
                                         "pusher",
                                         "lion",
                                         "tiger",
                                         "blink ray",
                                         "centipede head",
                                         "centipede segment",
                                         "element 46",
                                         "blue text",
                                         "green text",
                                         "cyan text",
                                         "red text",
                                         "purple text",
                                         "yellow text",
                                         "white text"};
    // The table ends at 53; 54 gives "element 54".
    if (e < sizeof kNames / sizeof kNames[0]) return kNames[e];
    return "element " + std::to_string(e);
}

} // namespace cbx::zzt
