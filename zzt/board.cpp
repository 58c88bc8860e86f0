/*
 * Turns stored board bytes into a Board and back. The decoder and encoder walk the same fields in
 * the same order, so a change to one needs its mirror in the other. Decoding is lenient once the
 * tiles are in: it returns what it has and lists the trouble, while readBoardFile adds the size
 * word check and turns any problem or note into a failure. programOf works on the decoded elements
 * and follows bindings between them.
 */
#include "zzt/board.h"

#include <algorithm>

namespace cbx::zzt {

namespace {
// The rooms leave out the length byte, so the name takes 51 bytes and the message 59. Info is 6
// bytes up to the neighbours, 1 for the re-enter flag, 59 of message, 2 of re-entry position, 2 of
// time limit and 16 of padding: 86.
constexpr std::size_t kNameRoom = 50, kMessageRoom = 58, kInfoSize = 86, kElementSize = 33;
} // namespace

Tile Board::tileAt(int x, int y) const {
    if (x < 1 || x > kBoardWidth || y < 1 || y > kBoardHeight) return {};
    // Row by row from 1-based coordinates: (1,1) is index 0 and (60,25) is 24 * 60 + 59 = 1499.
    return tiles[static_cast<std::size_t>((y - 1) * kBoardWidth + (x - 1))];
}

void Board::setTile(int x, int y, Tile t) {
    // A write outside the field is ignored, so callers may draw past the edge.
    if (x < 1 || x > kBoardWidth || y < 1 || y > kBoardHeight) return;
    tiles[static_cast<std::size_t>((y - 1) * kBoardWidth + (x - 1))] = t;
}

std::optional<Board> decodeBoard(const std::uint8_t *data, std::size_t size, std::vector<std::string> &problems,
                                 std::vector<std::string> &notes) {
    ByteReader r(data, size);
    Board board;
    if (!r.has(kNameRoom + 1)) {
        problems.push_back("board data too short for its name");
        return std::nullopt;
    }
    board.name = r.pascalText(kNameRoom);

    int filled = 0;
    while (filled < kTileCount) {
        if (!r.has(3)) {
            problems.push_back("tile runs end before the 1500th tile");
            return std::nullopt;
        }
        int count = r.u8();
        // Braces evaluate left to right, so the element byte is read before the colour; a call
        // with parentheses would not promise that order.
        const Tile t{r.u8(), r.u8()};
        if (count == 0) count = 256; // the byte counter wraps after the first tile
        // The last run may claim more than is left: with 1400 tiles filled, a run of 200 writes
        // 100. Without the clip the fill would run past the array.
        const int run = std::min(count, kTileCount - filled);
        std::fill_n(board.tiles.begin() + filled, run, t);
        filled += run;
    }

    if (!r.has(kInfoSize)) {
        problems.push_back("board settings cut short");
        // From here on a failure still returns the board, with the tiles read and defaults for the
        // rest.
        return board;
    }
    board.info.maxShots = r.u8();
    board.info.dark = r.u8();
    for (auto &n : board.info.neighbours) n = r.u8();
    board.info.reenterWhenZapped = r.u8();
    board.info.message = r.pascalText(kMessageRoom);
    board.info.reentryX = r.u8();
    board.info.reentryY = r.u8();
    board.info.timeLimit = r.i16();
    r.skip(16);

    if (!r.has(2)) {
        problems.push_back("status element count missing");
        return board;
    }
    // The word holds the index of the last element, not the count: 0 means one element, the
    // player.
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
            problems.push_back("status elements end after " + std::to_string(i) + " of " + std::to_string(last + 1));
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
        r.skip(4); // a leftover memory pointer
        e.instructionPosition = r.i16();
        e.programLength = r.i16();
        r.skip(8);
        if (e.programLength > 0) {
            auto want = static_cast<std::size_t>(e.programLength);
            if (want > r.left()) {
                problems.push_back("program of element " + std::to_string(i) + " cut short (" +
                                   std::to_string(r.left()) + " of " + std::to_string(want) + " bytes)");
                // Keeps the part of the program that is there. programLength still holds the
                // stored figure, so it can be larger than the text.
                want = r.left();
            }
            e.program = r.text(want);
        }
        board.elements.push_back(std::move(e));
    }
    return board;
}

namespace {
// Runs as ZZT's writer makes them: equal tiles in row order, at most 255 a run.
template <class Visit> void forEachRun(const Board &board, Visit visit) {
    // Runs ignore row ends. The limit of 255 is what fits the count byte, so 600 equal tiles come
    // out as 255, 255 and 90. Both countRuns and the encoder go through here, which keeps their
    // run counts equal.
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
    ByteWriter w(out);
    w.pascalText(board.name, kNameRoom);
    forEachRun(board, [&](int n, Tile t) {
        w.u8(static_cast<std::uint8_t>(n));
        w.u8(t.element);
        w.u8(t.colour);
    });
    const BoardInfo &info = board.info;
    w.u8(info.maxShots);
    w.u8(info.dark);
    for (auto n : info.neighbours) w.u8(n);
    w.u8(info.reenterWhenZapped);
    w.pascalText(info.message, kMessageRoom);
    w.u8(info.reentryX);
    w.u8(info.reentryY);
    w.i16(info.timeLimit);
    // Padding is written as zeros, as are the skipped bytes in each element; what stood there in a
    // decoded board is not kept.
    w.zeros(16);
    w.i16(static_cast<std::int16_t>(static_cast<int>(board.elements.size()) - 1));
    for (const StatusElement &e : board.elements) {
        w.u8(e.x);
        w.u8(e.y);
        w.i16(e.stepX);
        w.i16(e.stepY);
        w.i16(e.cycle);
        w.u8(e.p1);
        w.u8(e.p2);
        w.u8(e.p3);
        w.i16(e.follower);
        w.i16(e.leader);
        w.u8(e.underElement);
        w.u8(e.underColour);
        w.zeros(4);
        w.i16(e.instructionPosition);
        const bool own = e.programLength >= 0;
        // An element with its own program gets the length of its present text, so edited text
        // needs no update of programLength to be stored right. A negative length is a binding and
        // is written unchanged, with no text after it.
        w.i16(own ? static_cast<std::int16_t>(e.program.size()) : e.programLength);
        w.zeros(8);
        if (own) w.text(e.program);
    }
    return out;
}

Bytes encodeBoardFile(const Board &board) {
    const Bytes data = encodeBoardData(board);
    Bytes out;
    ByteWriter w(out);
    w.reserve(2 + data.size());
    w.i16(static_cast<std::int16_t>(data.size()));
    w.bytes(data);
    return out;
}

Result<BoardFile> readBoardFile(const Bytes &file) {
    if (file.size() < 2) return Status::failure("file too short for a board");
    BoardFile result;
    result.sizeWord = ByteReader(file).u16();
    result.bytesAfterSizeWord = file.size() - 2;
    // The word may be smaller than what follows: extra bytes are tolerated here and never decoded.
    // bytesAfterSizeWord lets the caller see the difference.
    if (result.sizeWord > result.bytesAfterSizeWord)
        return Status::failure("board size " + std::to_string(result.sizeWord) + " runs past the end of the file (" +
                               std::to_string(result.bytesAfterSizeWord) + " bytes follow)");
    std::vector<std::string> problems, notes;
    auto board = decodeBoard(file.data() + 2, result.sizeWord, problems, notes);
    // A board file is read to check it, so whatever is odd counts against it.
    problems.insert(problems.end(), notes.begin(), notes.end());
    // Stricter than decodeBoard: a board it could partly read is refused here. The message is the
    // first entry, and since notes were appended last, a real problem is named before an oddity.
    if (!board || !problems.empty()) return Status::failure(problems.empty() ? "unreadable board" : problems.front());
    result.board = std::move(*board);
    return result;
}

const std::string *programOf(const Board &board, std::size_t index) {
    // Bound elements point at a lower index; a chain always descends, so this ends.
    std::size_t at = index;
    // The hop limit is a second guard beside the descending check below. An index outside the
    // elements skips the loop and gives nullptr.
    for (std::size_t hops = 0; at < board.elements.size() && hops <= board.elements.size(); ++hops) {
        const StatusElement &e = board.elements[at];
        if (e.programLength > 0) return &e.program;
        if (e.programLength == 0) return nullptr;
        // Length -3 on element 5 leads to element 3, and if that has 40 bytes of its own its text
        // is the answer. Zero already means no program, so nothing can be bound to element 0.
        const auto target = static_cast<std::size_t>(-static_cast<int>(e.programLength));
        // A target at or above the present element would allow a loop, so it counts as broken. The
        // pointers returned point into the board and last only while its elements are not changed.
        if (target >= at || target == 0) return nullptr;
        at = target;
    }
    return nullptr;
}

} // namespace cbx::zzt
