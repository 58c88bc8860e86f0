#include "zzt/world.h"

#include "damagedworlds.h"
#include "fixtures.h"
#include "worlds.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace cbx;
using namespace cbx::zzt;
using cbx::test::fixture;

namespace {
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

Board smallBoard() {
    Board b = test::walledBoard("Test");
    b.setTile(10, 5, {element::Object, 0x0F});
    b.setTile(11, 5, {element::Object, 0x0F});
    StatusElement obj = test::statusElement(10, 5, "@Music\r#play cde\r");
    obj.p1 = 14;
    StatusElement bound = obj;
    bound.x = 11, bound.program.clear(), bound.programLength = -1;
    b.elements.push_back(obj);
    b.elements.push_back(bound);
    return b;
}
} // namespace

TEST(World, RealWorldsReadWhole) {
    struct Case {
        const char *file;
        int boards;
        int programs;
    };
    // Program counts are objects and scrolls with code of their own.
    for (const Case &c :
         {Case{"worlds/TOWN.ZZT", 34, -1}, Case{"worlds/DEMO.ZZT", 16, -1}, Case{"worlds/TUTORIAL.ZZT", 2, -1}}) {
        const Bytes file = fixture(c.file);
        const auto read = readWorld(file);
        ASSERT_TRUE(read) << c.file << ": " << read.message();
        const World &w = *read;
        EXPECT_TRUE(w.problems.empty()) << c.file << ": " << w.problems.front();
        EXPECT_EQ(static_cast<int>(w.boards.size()), c.boards) << c.file;
        // The boards use the file up exactly.
        const auto &last = w.boards.back();
        EXPECT_EQ(last.offset + 2 + last.sizeWord, file.size()) << c.file;
        EXPECT_GT(programsWithCode(w), 0) << c.file;
    }
}

TEST(World, EncodedBoardReadsBack) {
    const Board b = smallBoard();
    const Bytes file = encodeBoardFile(b);
    auto back = readBoardFile(file);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back->sizeWord, file.size() - 2);
    EXPECT_EQ(back->board.name, "Test");
    ASSERT_EQ(back->board.elements.size(), 3u);
    EXPECT_EQ(back->board.elements[1].program, "@Music\r#play cde\r");
    EXPECT_EQ(back->board.elements[2].programLength, -1);
    EXPECT_EQ(*programOf(back->board, 2), "@Music\r#play cde\r");
    EXPECT_EQ(back->board.tileAt(30, 12).element, element::Player);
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
        Bytes file(2000, 'x');
        std::copy(start.begin(), start.end(), file.begin());
        const auto w = readWorld(file);
        ASSERT_FALSE(w) << start;
        EXPECT_EQ(w.message().rfind("not a ZZT world", 0), 0u) << w.message();
    }
    Bytes old(512, 0);
    old[0] = 100; // an old-format header of 101 boards is still read
    const auto read = readWorld(old);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lastBoard, 100);
}

TEST(World, SelfBindingElementHasNoProgram) {
    Board b = smallBoard();
    b.elements[2].programLength = -2; // bound to itself
    EXPECT_EQ(programOf(b, 2), nullptr);
    b.elements[2].programLength = -5; // past itself
    EXPECT_EQ(programOf(b, 2), nullptr);
}
