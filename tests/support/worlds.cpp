/*
 * Builds boards tile by tile and has `zzt::encodeWorld` turn them into world bytes. A program
 * needs both a tile and a status element, so `placeProgram` adds the two together. Elements are
 * numbered in the order of those calls, after the player that `walledBoard` puts at index 0.
 */
#include "worlds.h"

#include "zzt/world.h"

#include <vector>

namespace cbx::test {

zzt::StatusElement statusElement(int x, int y, std::string program, std::int16_t length, std::int16_t cycle) {
    zzt::StatusElement e;
    e.x = static_cast<std::uint8_t>(x);
    e.y = static_cast<std::uint8_t>(y);
    e.cycle = cycle;
    e.program = std::move(program);
    // Zero means not given: "@a\r" then gets 3, while -1 is kept as a binding. The size comes from
    // `e.program` because `program` has already been moved from.
    e.programLength = length ? length : static_cast<std::int16_t>(e.program.size());
    return e;
}

zzt::Board walledBoard(std::string name) {
    zzt::Board board;
    board.name = std::move(name);
    for (int x = 1; x <= zzt::kBoardWidth; ++x) {
        board.setTile(x, 1, {zzt::element::NormalWall, 0x0E});
        board.setTile(x, zzt::kBoardHeight, {zzt::element::NormalWall, 0x0E});
    }
    board.setTile(30, 12, {zzt::element::Player, 0x1F});
    board.elements.push_back(statusElement(30, 12, "", 0, 1));
    return board;
}

void placeProgram(zzt::Board &board, int x, int y, std::string program, std::uint8_t element, std::uint8_t colour) {
    board.setTile(x, y, {element, colour});
    board.elements.push_back(statusElement(x, y, std::move(program)));
}

Bytes cycleWorld() {
    zzt::Board board = walledBoard("Cycles");
    const struct {
        int cycle;
        const char *program;
    } objects[] = {{1, "@fast\r#play cdef\r"},
                   {3, "@usual\r#play g\r"},
                   {0, "@still\r#play a\r"},
                   {2, "@own\r#cycle 5\r#play b\r"},
                   {9, "#play c\r#play d\r"}};
    int x = 2;
    for (const auto &o : objects) {
        placeProgram(board, x, 5, o.program);
        // `placeProgram` leaves the cycle at 3, so it is replaced here on the element just added.
        board.elements.back().cycle = static_cast<std::int16_t>(o.cycle);
        x += 2;
    }
    return zzt::encodeWorld("CYCLES", {board});
}

Bytes syntheticWorld(const WorldRecipe &recipe) {
    std::vector<zzt::Board> boards;
    for (int b = 0; b < recipe.boards; ++b) {
        zzt::Board board = walledBoard(recipe.boardName + std::to_string(b));
        for (int i = 0; i < recipe.objects; ++i) {
            // With `objects` above 0 both callbacks must be set, since calling an empty
            // std::function throws.
            const auto [x, y] = recipe.place(i);
            const bool scroll = recipe.scrollLast && i == recipe.objects - 1;
            placeProgram(board, x, y, recipe.program(b, i), scroll ? zzt::element::Scroll : zzt::element::Object);
        }
        boards.push_back(std::move(board));
    }
    return zzt::encodeWorld(recipe.name, boards);
}

} // namespace cbx::test
