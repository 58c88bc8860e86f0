/*
 * Turns the bytes of a world file into its header fields and boards, and builds such a file from
 * boards. readWorld checks the header first and fails if that is unusable; from there on damage
 * only adds to the problems, and the walk goes from board to board by their size words.
 * encodeWorld writes just the usual format, whose first word is -1.
 */
#include "zzt/world.h"

#include <algorithm>

namespace cbx::zzt {

Result<World> readWorld(const Bytes &file) {
    World world;
    if (file.size() < 4) return Status::failure("file too short for a ZZT world header");
    std::size_t fields = 2;
    ByteReader header(file);
    world.version = header.i16();
    if (world.version >= 0) {
        // Old format: the first word is already the board count. No ZZT ever held more
        // than 101 boards, and most other files (text, PNG, ...) start with a larger word.
        world.lastBoard = world.version;
        fields = 0;
        if (world.lastBoard > kMaxBoardIndex)
            return Status::failure("not a ZZT world (first word " + std::to_string(world.version) + ")");
    } else if (world.version != -1) {
        return Status::failure("not a ZZT world (version " + std::to_string(world.version) + ")");
    } else {
        world.lastBoard = header.i16();
    }
    if (world.lastBoard < 0) return Status::failure("negative board count");
    const std::size_t nameAt = 27 + fields; // 29 in the usual format
    world.name = ByteReader(file, nameAt).pascalText(20);
    if (file.size() < kWorldHeaderSize) return Status::failure("file ends inside the world header");
    std::size_t at = kWorldHeaderSize;
    // lastBoard is an index, so the loop includes it: 0 still means one board.
    for (int i = 0; i <= world.lastBoard; ++i) {
        const std::string which = "board " + std::to_string(i);
        if (at + 2 > file.size()) {
            world.problems.push_back(which + " and after missing: the header claims " +
                                     std::to_string(world.lastBoard + 1) + " boards, the file holds " +
                                     std::to_string(i));
            break;
        }
        WorldBoard wb;
        wb.index = i;
        wb.offset = at;
        wb.sizeWord = ByteReader(file, at).u16();
        std::size_t size = wb.sizeWord;
        if (at + 2 + size > file.size()) {
            world.problems.push_back(which + " cut short: " + std::to_string(size) + " bytes claimed, " +
                                     std::to_string(file.size() - at - 2) + " present");
            // What is left is still decoded. It runs to the end of the file, so the next pass, if
            // there is one, reports the remaining boards missing and stops.
            size = file.size() - at - 2;
        }
        std::vector<std::string> problems, notes;
        auto board = decodeBoard(file.data() + at + 2, size, problems, notes);
        for (const auto &p : problems) world.problems.push_back(which + ": " + p);
        for (const auto &n : notes) world.notes.push_back(which + ": " + n);
        // An unreadable board is left out, so a position in boards can differ from the board's
        // index; its size word still leads to the next one.
        if (board) {
            wb.board = std::move(*board);
            world.boards.push_back(std::move(wb));
        }
        at += 2 + size;
    }
    return world;
}

Bytes encodeWorld(const std::string &name, const std::vector<Board> &boards) {
    Bytes out(kWorldHeaderSize, 0);
    ByteWriter w(out, 0);
    w.i16(-1);
    // Holds the last index, not the count: three boards give 2. The test for an empty list keeps
    // size() - 1 from wrapping round.
    w.i16(static_cast<std::int16_t>(boards.size() ? boards.size() - 1 : 0));
    w.seek(15);
    w.i16(100); // health of a new world
    w.seek(29);
    w.pascalText(name, 20);
    w.seek(kWorldHeaderSize);
    for (const Board &b : boards) w.bytes(encodeBoardFile(b));
    return out;
}

} // namespace cbx::zzt
