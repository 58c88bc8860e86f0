/*
 * Checks reading and writing of ZZT worlds and boards from two sides. A byte-level checker walks a
 * file on its own, without the reader, so the kit's worlds are judged before readWorld is tested
 * on them. A small board with one owned and one bound program then goes through encoding and back,
 * is cut at several lengths, and has its binding bent by hand. The remaining tests feed in odd or
 * damaged worlds and foreign files, and compare the reader's problem texts word for word.
 */
#include "zzt/world.h"

#include "damagedworlds.h"
#include "fixtures.h"
#include "worlds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace cbx;
using namespace cbx::zzt;
using cbx::test::fixture;

namespace {
// Counts by the tile under the element, since a status element does not carry its own type here. A
// bound element has a negative length and is left out, so a shared program counts once.
int programsWithCode(const World &w) {
    int n = 0;
    for (const auto &b : w.boards)
        for (std::size_t i = 0; i < b.board.elements.size(); ++i) {
            const Tile t = b.board.tileAt(b.board.elements[i].x, b.board.elements[i].y);
            if ((t.element == element::Object || t.element == element::Scroll) && b.board.elements[i].programLength > 0)
                ++n;
        }
    return n;
}

// The objects become elements 1 and 2, because the walled board already holds the player as
// element 0. The tests below rely on those indexes.
Board smallBoard() {
    Board b = test::walledBoard("Test");
    b.setTile(10, 5, {element::Object, 0x0F});
    b.setTile(11, 5, {element::Object, 0x0F});
    StatusElement obj = test::statusElement(10, 5, "@Music\r#play cde\r");
    obj.p1 = 14;
    StatusElement bound = obj;
    // A length of -1 means "use the program of element 1"; the bound object keeps no text of its
    // own.
    bound.x = 11, bound.program.clear(), bound.programLength = -1;
    b.elements.push_back(obj);
    b.elements.push_back(bound);
    return b;
}

// A world as ZZT 3.2 writes one fresh from its editor, checked on the bytes (real worlds
// may be looser: saved programs part-way through, elements on the edge): a fault in the
// test kit's writer would otherwise pass unseen through the reader it is meant to test.
// Empty when nothing is wrong.
std::string zztWouldLoad(const Bytes &d) {
    // Words are stored low byte first. at() throws past the end, so a file that breaks off inside
    // a record fails the test with an exception instead of reading stray memory.
    auto u16 = [&d](std::size_t at) { return static_cast<int>(d.at(at) | (d.at(at + 1) << 8)); };
    // The same two bytes read as signed: FF FF gives -1, which the header mark and the bound
    // program lengths need.
    auto i16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(u16(at))); };
    if (d.size() < 512 || i16(0) != -1) return "no ZZT 3.2 header";
    // This is the index of the last board, not a count: 0 means one board, hence the <= in the
    // loop below.
    const int last = i16(2);
    if (last < 0 || last > 100) return "board count word " + std::to_string(last);
    if (i16(15) != 100) return "health is not a new world's";
    if (d[29] == 0 || d[29] > 20) return "world name length " + std::to_string(d[29]);
    for (std::size_t i = 279; i < 512; ++i)
        if (d[i] != 0) return "header padding not zero at " + std::to_string(i);
    std::size_t at = 512;
    for (int b = 0; b <= last; ++b) {
        const std::string where = "board " + std::to_string(b) + ": ";
        if (at + 2 > d.size()) return where + "missing";
        // The size word does not count its own two bytes: a board at 512 with size 1000 ends at
        // 1514.
        const std::size_t size = static_cast<std::size_t>(u16(at)), end = at + 2 + size;
        if (size > 20000 || end > d.size()) return where + "size " + std::to_string(size);
        std::size_t p = at + 2;
        if (d.at(p) > 50) return where + "name too long";
        // The name takes a length byte and 50 characters, however short it is.
        p += 51;
        std::vector<std::pair<int, int>> tiles; // element, colour
        int lastCount = 0;
        // Runs of count, element and colour are unpacked until they cover 60 x 25 = 1500 tiles.
        while (tiles.size() < 1500) {
            const int count = d.at(p), element = d.at(p + 1), colour = d.at(p + 2);
            if (count == 0) return where + "a run of 0 (ZZT writes at most 255)";
            // Two neighbouring runs of the same tile are right only when the first is full: 300
            // equal tiles are 255 and 45, never 100 and 200.
            if (lastCount && lastCount < 255 && tiles.back() == std::make_pair(element, colour))
                return where + "a run that ZZT would have grown";
            tiles.insert(tiles.end(), static_cast<std::size_t>(count), {element, colour});
            lastCount = count;
            p += 3;
        }
        // The loop stops at 1500 or more, so a last run of 20 begun at tile 1490 ends at 1510 and
        // is caught here.
        if (tiles.size() != 1500) return where + "the last run runs past the board";
        p += 86;
        // The stored word is one less than the number of elements, so 0 stands for the player
        // alone.
        const int elements = i16(p) + 1;
        if (elements < 1 || elements > 151) return where + std::to_string(elements) + " status elements";
        p += 2;
        // Keeps the program length of the elements already passed, so that a later binding can be
        // checked against its target.
        std::vector<int> own(static_cast<std::size_t>(elements), 0);
        for (int e = 0; e < elements; ++e) {
            const int x = d.at(p), y = d.at(p + 1), length = i16(p + 23);
            if (x < 1 || x > 60 || y < 1 || y > 25) return where + "element off the board";
            const int element = tiles[static_cast<std::size_t>((y - 1) * 60 + x - 1)].first;
            // Fails both ways: when element 0 stands on another tile, and when a later element
            // stands on a player tile.
            if ((e == 0) != (element == 4)) return where + "the player is not element 0 on a player tile";
            if (i16(p + 21) != 0) return where + "a program that does not start at its beginning";
            // A binding must point back to an earlier element that has code itself. Length -1 on
            // element 2 passes if element 1 has a program; a chain or a self-binding does not.
            if (length < 0 && (-length >= e || own[static_cast<std::size_t>(-length)] <= 0))
                return where + "element " + std::to_string(e) + " bound to no program";
            if (length > 0 && d.at(p + 33 + static_cast<std::size_t>(length) - 1) != '\r')
                return where + "a program whose last line has no CR";
            // Counts characters since the last CR; the CR itself is not counted, so 42 pass and
            // the 43rd fails.
            std::size_t column = 0;
            for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(length, 0)); ++k)
                if (d.at(p + 33 + k) == '\r')
                    column = 0;
                else if (++column > 42)
                    return where + "a line longer than ZZT's editor takes";
            if (length != 0 && element != 36 && element != 10) return where + "code on an element that runs none";
            own[static_cast<std::size_t>(e)] = length;
            // A bound element's negative length adds no bytes: only its 33-byte record is skipped.
            p += 33 + static_cast<std::size_t>(std::max(length, 0));
        }
        if (p != end) return where + "its size word is not its size";
        at = end;
    }
    return at == d.size() ? "" : "bytes after the last board";
}
} // namespace

// The test kit's worlds are what ZZT writes, and are read whole: every board, each of its
// programs, nothing left over.
TEST(World, TestWorldsReadWhole) {
    struct Case {
        const char *file;
        int boards, programs; // objects and scrolls with code of their own
    };
    // Each file goes through the byte checker first, so a fault in the kit shows up apart from a
    // fault in the reader.
    for (const Case &c : {Case{"HARBOUR.ZZT", 34, 67}, Case{"GALLERY.ZZT", 16, 11}, Case{"COTTAGE.ZZT", 2, 3}}) {
        const Bytes file = test::testWorld(c.file);
        EXPECT_EQ(zztWouldLoad(file), "") << c.file;
        const auto read = readWorld(file);
        ASSERT_TRUE(read) << c.file << ": " << read.message();
        const World &w = *read;
        // The message after << is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(w.problems.empty()) << c.file << ": " << w.problems.front();
        EXPECT_EQ(static_cast<int>(w.boards.size()), c.boards) << c.file;
        const auto &last = w.boards.back();
        EXPECT_EQ(last.offset + 2 + last.sizeWord, file.size()) << c.file;
        EXPECT_EQ(programsWithCode(w), c.programs) << c.file;
    }
}

TEST(World, EncodedBoardReadsBack) {
    const Board b = smallBoard();
    const Bytes file = encodeBoardFile(b);
    auto back = readBoardFile(file);
    ASSERT_TRUE(back) << back.message();
    // The size word leaves out its own two bytes, and a board file holds nothing else before the
    // board.
    EXPECT_EQ(back->sizeWord, file.size() - 2);
    EXPECT_EQ(back->board.name, "Test");
    ASSERT_EQ(back->board.elements.size(), 3u);
    EXPECT_EQ(back->board.elements[1].program, "@Music\r#play cde\r");
    EXPECT_EQ(back->board.elements[2].programLength, -1);
    EXPECT_EQ(*programOf(back->board, 2), "@Music\r#play cde\r");
    EXPECT_EQ(back->board.tileAt(30, 12).element, element::Player);
    // Encoding what was read must give the same bytes, which also covers fields not compared one
    // by one above.
    EXPECT_EQ(encodeBoardFile(back->board), file);

    const auto read = readWorld(encodeWorld("SMALL", {b, b}));
    ASSERT_TRUE(read);
    const World &w = *read;
    EXPECT_EQ(w.name, "SMALL");
    EXPECT_EQ(w.boards.size(), 2u);
    EXPECT_TRUE(w.problems.empty());
}

TEST(World, DamagedWorldsReadWhatTheyHold) {
    struct Case {
        test::DamagedWorld world;
        std::size_t boards;
        std::vector<std::string> problems;
    };
    // The first five hold strange but readable content, so they must give no problem. The cut one
    // must give its three in this order.
    const Case cases[] = {
        {test::tripletsWorld(), 1, {}},
        {test::dottedWorld(), 1, {}},
        {test::longLineWorld(), 1, {}},
        {test::selfBoundWorld(), 1, {}},
        {test::bindChainWorld(), 1, {}},
        // Board 1 is a stub of 20 bytes, too few for a name; nothing follows it.
        {test::cutShortWorld(),
         1,
         {"board 1 cut short: 319 bytes claimed, 20 present", "board 1: board data too short for its name",
          "board 2 and after missing: the header claims 35 boards, the file holds 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.world.file);
        const auto w = readWorld(c.world.bytes);
        ASSERT_TRUE(w) << w.message();
        EXPECT_EQ(w->boards.size(), c.boards);
        EXPECT_EQ(w->problems, c.problems);
        EXPECT_TRUE(w->notes.empty());
    }
    // "@Long", the line of 4342 bytes, and the CRs after each.
    const auto longLine = readWorld(test::longLineWorld().bytes);
    ASSERT_TRUE(longLine);
    EXPECT_EQ(longLine->boards[0].board.elements.at(1).program.size(), 6u + 4342u + 1u);
    // Elements 2 and 3 reach element 1's program down the chain; 4 is bound to itself, and 5
    // to 4.
    const auto chain = readWorld(test::bindChainWorld().bytes);
    ASSERT_TRUE(chain);
    const Board &b = chain->boards[0].board;
    ASSERT_EQ(b.elements.size(), 6u);
    // Compares addresses, not text: programOf must return the owner's string itself, not an equal
    // one.
    EXPECT_EQ(programOf(b, 2), &b.elements[1].program);
    EXPECT_EQ(programOf(b, 3), &b.elements[1].program);
    EXPECT_EQ(programOf(b, 4), nullptr);
    EXPECT_EQ(programOf(b, 5), nullptr);
    const auto self = readWorld(test::selfBoundWorld().bytes);
    ASSERT_TRUE(self);
    EXPECT_EQ(programOf(self->boards[0].board, 1), nullptr);
    EXPECT_EQ(*programOf(self->boards[0].board, 2), "@Tune\r#play cde\r");
}

TEST(World, TruncatedInputStopsCleanly) {
    const Bytes whole = encodeWorld("CUT", {smallBoard()});
    // The cuts fall in the header, in the first size word (513 leaves one byte of it), inside the
    // board and near its end.
    for (std::size_t len :
         {std::size_t{0}, std::size_t{3}, std::size_t{511}, std::size_t{513}, std::size_t{600}, whole.size() - 5}) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(len));
        const auto w = readWorld(cut);
        // Either no world at all, or one that says what it lacks.
        EXPECT_TRUE(!w || !w->problems.empty()) << len;
        if (!w) {
            EXPECT_FALSE(w.message().empty()) << len;
        }
    }
}

TEST(World, OtherFilesAreNoWorlds) {
    // A first word of 0 or more is an old-format board count; past 100 it is some other file.
    for (std::string start :
         {std::string("<!DOCTYPE html>"), std::string("\x89PNG\r\n\x1a\n"), std::string("e\0", 2)}) {
        // 2000 bytes are more than the 512 of a header, so the refusal cannot come from a file
        // that is too short.
        Bytes file(2000, 'x');
        std::copy(start.begin(), start.end(), file.begin());
        const auto w = readWorld(file);
        ASSERT_FALSE(w) << start;
        // rfind from position 0 tests for a prefix; the rest of the message is free.
        EXPECT_EQ(w.message().rfind("not a ZZT world", 0), 0u) << w.message();
    }
    Bytes old(512, 0);
    // The word is the last index, so 100 is the highest value accepted; "e\0" above is 101, the
    // first one refused.
    old[0] = 100; // an old-format header of 101 boards is still read
    const auto read = readWorld(old);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lastBoard, 100);
}

TEST(World, SelfBindingElementHasNoProgram) {
    Board b = smallBoard();
    b.elements[2].programLength = -2; // bound to itself
    EXPECT_EQ(programOf(b, 2), nullptr);
    // Index 5 is also beyond the board's three elements, so programOf must check the range before
    // it follows a binding.
    b.elements[2].programLength = -5; // past itself
    EXPECT_EQ(programOf(b, 2), nullptr);
}
