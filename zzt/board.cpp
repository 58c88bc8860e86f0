#include "zzt/board.h"

#include <algorithm>

namespace cbx::zzt {

namespace {
constexpr std::size_t kNameRoom = 50, kMessageRoom = 58, kInfoSize = 86, kElementSize = 33;

class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool has(std::size_t n) const { return pos_ + n <= size_; }
    std::uint8_t u8() { return data_[pos_++]; }
    std::int16_t i16() {
        const auto v = static_cast<std::int16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    // A Pascal string of `room` characters: a length byte, then the room.
    std::string pstr(std::size_t room) {
        const std::size_t len = std::min<std::size_t>(data_[pos_], room);
        std::string s(reinterpret_cast<const char *>(data_ + pos_ + 1), len);
        pos_ += room + 1;
        return s;
    }
    std::string bytes(std::size_t n) {
        std::string s(reinterpret_cast<const char *>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    void skip(std::size_t n) { pos_ += n; }
    std::size_t pos() const { return pos_; }
    std::size_t left() const { return size_ - pos_; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

void putPstr(Bytes &out, const std::string &s, std::size_t room) {
    const std::size_t len = std::min(s.size(), room);
    out.push_back(static_cast<std::uint8_t>(len));
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(len));
    out.insert(out.end(), room - len, 0);
}
void put16(Bytes &out, std::int16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF));
}
} // namespace

Tile Board::tileAt(int x, int y) const {
    if (x < 1 || x > kBoardWidth || y < 1 || y > kBoardHeight) return {};
    return tiles[static_cast<std::size_t>((y - 1) * kBoardWidth + (x - 1))];
}

void Board::setTile(int x, int y, Tile t) {
    if (x < 1 || x > kBoardWidth || y < 1 || y > kBoardHeight) return;
    tiles[static_cast<std::size_t>((y - 1) * kBoardWidth + (x - 1))] = t;
}

std::optional<Board> decodeBoard(const std::uint8_t *data, std::size_t size,
                                 std::vector<std::string> &problems, std::vector<std::string> &notes) {
    Reader r(data, size);
    Board board;
    if (!r.has(kNameRoom + 1)) {
        problems.push_back("board data too short for its name");
        return std::nullopt;
    }
    board.name = r.pstr(kNameRoom);

    int filled = 0;
    while (filled < kTileCount) {
        if (!r.has(3)) {
            problems.push_back("tile runs end before the 1500th tile");
            return std::nullopt;
        }
        int count = r.u8();
        const Tile t{r.u8(), r.u8()};
        if (count == 0) count = 256;  // the byte counter wraps after the first tile
        for (; count > 0 && filled < kTileCount; --count) board.tiles[static_cast<std::size_t>(filled++)] = t;
    }

    if (!r.has(kInfoSize)) {
        problems.push_back("board settings cut short");
        return board;
    }
    board.info.maxShots = r.u8();
    board.info.dark = r.u8();
    for (auto &n : board.info.neighbours) n = r.u8();
    board.info.reenterWhenZapped = r.u8();
    board.info.message = r.pstr(kMessageRoom);
    board.info.reentryX = r.u8();
    board.info.reentryY = r.u8();
    board.info.timeLimit = r.i16();
    r.skip(16);

    if (!r.has(2)) {
        problems.push_back("status element count missing");
        return board;
    }
    int last = r.i16();
    if (last < 0) {
        problems.push_back("negative status element count");
        return board;
    }
    // More than ZZT allows, but every one of them is read below: nothing is left out.
    if (last + 1 > kMaxStatusElements)
        notes.push_back("status element count " + std::to_string(last + 1) + " above ZZT's 151");
    for (int i = 0; i <= last; ++i) {
        if (!r.has(kElementSize)) {
            problems.push_back("status elements end after " + std::to_string(i) + " of " +
                               std::to_string(last + 1));
            break;
        }
        StatusElement e;
        e.x = r.u8();
        e.y = r.u8();
        e.stepX = r.i16();
        e.stepY = r.i16();
        e.cycle = r.i16();
        e.p1 = r.u8();
        e.p2 = r.u8();
        e.p3 = r.u8();
        e.follower = r.i16();
        e.leader = r.i16();
        e.underElement = r.u8();
        e.underColour = r.u8();
        r.skip(4);  // a leftover memory pointer
        e.instructionPosition = r.i16();
        e.programLength = r.i16();
        r.skip(8);
        if (e.programLength > 0) {
            auto want = static_cast<std::size_t>(e.programLength);
            if (want > r.left()) {
                problems.push_back("program of element " + std::to_string(i) + " cut short (" +
                                   std::to_string(r.left()) + " of " + std::to_string(want) + " bytes)");
                want = r.left();
            }
            e.program = r.bytes(want);
        }
        board.elements.push_back(std::move(e));
    }
    return board;
}

namespace {
// Runs as ZZT's writer makes them: equal tiles in row order, at most 255 a run.
template <class Visit> void forEachRun(const Board &board, Visit visit) {
    for (int i = 0; i < kTileCount;) {
        const Tile t = board.tiles[static_cast<std::size_t>(i)];
        int n = 1;
        while (i + n < kTileCount && n < 255 && board.tiles[static_cast<std::size_t>(i + n)] == t) ++n;
        visit(n, t);
        i += n;
    }
}
} // namespace

int countRuns(const Board &board) {
    int runs = 0;
    forEachRun(board, [&](int, Tile) { ++runs; });
    return runs;
}

Bytes encodeBoardData(const Board &board) {
    Bytes out;
    putPstr(out, board.name, kNameRoom);
    forEachRun(board, [&](int n, Tile t) {
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(t.element);
        out.push_back(t.colour);
    });
    const BoardInfo &info = board.info;
    out.push_back(info.maxShots);
    out.push_back(info.dark);
    for (auto n : info.neighbours) out.push_back(n);
    out.push_back(info.reenterWhenZapped);
    putPstr(out, info.message, kMessageRoom);
    out.push_back(info.reentryX);
    out.push_back(info.reentryY);
    put16(out, info.timeLimit);
    out.insert(out.end(), 16, 0);
    put16(out, static_cast<std::int16_t>(static_cast<int>(board.elements.size()) - 1));
    for (const StatusElement &e : board.elements) {
        out.push_back(e.x);
        out.push_back(e.y);
        put16(out, e.stepX);
        put16(out, e.stepY);
        put16(out, e.cycle);
        out.push_back(e.p1);
        out.push_back(e.p2);
        out.push_back(e.p3);
        put16(out, e.follower);
        put16(out, e.leader);
        out.push_back(e.underElement);
        out.push_back(e.underColour);
        out.insert(out.end(), 4, 0);
        put16(out, e.instructionPosition);
        const bool own = e.programLength >= 0;
        put16(out, own ? static_cast<std::int16_t>(e.program.size()) : e.programLength);
        out.insert(out.end(), 8, 0);
        if (own) out.insert(out.end(), e.program.begin(), e.program.end());
    }
    return out;
}

Bytes encodeBoardFile(const Board &board) {
    Bytes data = encodeBoardData(board);
    Bytes out;
    put16(out, static_cast<std::int16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::optional<BoardFile> readBoardFile(const Bytes &file, std::string &error) {
    if (file.size() < 2) {
        error = "file too short for a board";
        return std::nullopt;
    }
    BoardFile result;
    result.sizeWord = readU16(file, 0);
    result.bytesAfterSizeWord = file.size() - 2;
    if (result.sizeWord > result.bytesAfterSizeWord) {
        error = "board size " + std::to_string(result.sizeWord) + " runs past the end of the file (" +
                std::to_string(result.bytesAfterSizeWord) + " bytes follow)";
        return std::nullopt;
    }
    std::vector<std::string> problems, notes;
    auto board = decodeBoard(file.data() + 2, result.sizeWord, problems, notes);
    // A board file is read to check it, so whatever is odd counts against it.
    problems.insert(problems.end(), notes.begin(), notes.end());
    if (!board || !problems.empty()) {
        error = problems.empty() ? "unreadable board" : problems.front();
        return std::nullopt;
    }
    result.board = std::move(*board);
    return result;
}

const std::string *programOf(const Board &board, std::size_t index) {
    // Bound elements point at a lower index; a chain always descends, so this ends.
    std::size_t at = index;
    for (std::size_t hops = 0; at < board.elements.size() && hops <= board.elements.size(); ++hops) {
        const StatusElement &e = board.elements[at];
        if (e.programLength > 0) return &e.program;
        if (e.programLength == 0) return nullptr;
        const auto target = static_cast<std::size_t>(-static_cast<int>(e.programLength));
        if (target >= at || target == 0) return nullptr;
        at = target;
    }
    return nullptr;
}

} // namespace cbx::zzt
