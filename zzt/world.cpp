#include "zzt/world.h"

#include <algorithm>

namespace cbx::zzt {

World readWorld(const Bytes &file, bool &ok) {
    World world;
    ok = false;
    if (file.size() < 4) {
        world.problems.push_back("file too short for a ZZT world header");
        return world;
    }
    std::size_t fields = 2;
    world.version = readI16(file, 0);
    if (world.version >= 0) {
        // Old format: the first word is already the board count. No ZZT ever held more
        // than 101 boards, and most other files (text, PNG, ...) start with a larger word.
        world.lastBoard = world.version;
        fields = 0;
        if (world.lastBoard > kMaxBoardIndex) {
            world.problems.push_back("not a ZZT world (first word " + std::to_string(world.version) + ")");
            return world;
        }
    } else if (world.version != -1) {
        world.problems.push_back("not a ZZT world (version " + std::to_string(world.version) + ")");
        return world;
    } else {
        world.lastBoard = readI16(file, 2);
    }
    if (world.lastBoard < 0) {
        world.problems.push_back("negative board count");
        return world;
    }
    const std::size_t nameAt = 27 + fields;  // 29 in the usual format
    if (file.size() > nameAt) {
        const std::size_t len = std::min<std::size_t>({file[nameAt], 20, file.size() - nameAt - 1});
        world.name.assign(reinterpret_cast<const char *>(file.data() + nameAt + 1), len);
    }
    if (file.size() < kWorldHeaderSize) {
        world.problems.push_back("file ends inside the world header");
        return world;
    }
    ok = true;
    std::size_t at = kWorldHeaderSize;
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
        wb.sizeWord = readU16(file, at);
        std::size_t size = wb.sizeWord;
        if (at + 2 + size > file.size()) {
            world.problems.push_back(which + " cut short: " + std::to_string(size) + " bytes claimed, " +
                                     std::to_string(file.size() - at - 2) + " present");
            size = file.size() - at - 2;
        }
        std::vector<std::string> problems, notes;
        auto board = decodeBoard(file.data() + at + 2, size, problems, notes);
        for (const auto &p : problems) world.problems.push_back(which + ": " + p);
        for (const auto &n : notes) world.notes.push_back(which + ": " + n);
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
    writeI16(out, 0, -1);
    writeI16(out, 2, static_cast<std::int16_t>(boards.size() ? boards.size() - 1 : 0));
    writeI16(out, 15, 100);  // health of a new world
    const std::size_t len = std::min<std::size_t>(name.size(), 20);
    out[29] = static_cast<std::uint8_t>(len);
    for (std::size_t i = 0; i < len; ++i) out[30 + i] = static_cast<std::uint8_t>(name[i]);
    for (const Board &b : boards) {
        const Bytes data = encodeBoardFile(b);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

} // namespace cbx::zzt
