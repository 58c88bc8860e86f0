// The damaged worlds: each board a room as ZZT's editor makes a new one, the player at
// 30,12; objects white, showing character 1. Each world's comment says what it holds and
// what its damage is.

#include "damagedworlds.h"

#include "zztwriter.h"

#include <cstdint>
#include <utility>

namespace cbx::test {

namespace {
using namespace zztfile;

World worldOf(std::string name, std::vector<Board> boards) {
    World w;
    w.name = std::move(name);
    w.boards = std::move(boards);
    return w;
}

std::string repeated(const std::string &unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

} // namespace

// One object, "@Triplets", and two #play lines of 62 notes, 253 characters each. In "t3c"
// the T (1 tick) divided by 3 is 0, in "s3d" the S (2) too, and ZZT's one-byte countdown
// plays a duration of 0 as 256 ticks.
DamagedWorld tripletsWorld() {
    Board b = room("Triplets", 30, 12);
    object(b, 10, 5, 1, 0x0F, "@Triplets\n#play" + repeated(" t3c", 62) + "\n#play" + repeated(" s3d", 62));
    return {"TRIPLETS.ZZT", "#play lines packed with triplets whose durations overflow",
            worldBytes(worldOf("TRIPLETS", {b}))};
}

// One object, "@Dotted", and two #play lines: a whole note with 24 dots and a half with
// 40, each dot multiplying by 3/2 past what ZZT's 16-bit value holds, then 70 and 66
// triplets, each dividing what is left by 3.
DamagedWorld dottedWorld() {
    Board b = room("Dotted", 30, 12);
    object(b, 50, 5, 1, 0x0F,
           "@Dotted\n#play w" + std::string(24, '.') + repeated(" 3c", 70) + "\n#play h" + std::string(40, '.') +
               repeated(" 3x", 66));
    return {"DOTTED.ZZT", "#play lines whose dotted durations overflow, then triplets",
            worldBytes(worldOf("DOTTED", {b}))};
}

// One object, "@Long", whose second and last line is "#play " and the scale c to b over and
// over, 4342 bytes in all (ZZT reads the first 255).
DamagedWorld longLineWorld() {
    const std::string head = "#play ";
    std::string line = head;
    while (line.size() < 4342) line += "cdefgab"[(line.size() - head.size()) % 7];
    Board b = room("Long line", 30, 12);
    object(b, 18, 3, 1, 0x0F, "@Long\n" + line);
    return {"LONGLINE.ZZT", "one object program line of 4342 bytes", worldBytes(worldOf("LONGLINE", {b}))};
}

// A scroll at 20,20 (element 1) with no program, and an object "@Tune" at 40,20 (element
// 2) playing "cde". The damage: the scroll's program length says -1, bound to element 1,
// itself.
DamagedWorld selfBoundWorld() {
    Board b = room("Self-bound", 30, 12);
    scroll(b, 20, 20, "");
    b.stats[1].length = -1;
    object(b, 40, 20, 1, 0x0F, "@Tune\n#play cde");
    return {"SELFBIND.ZZT", "a scroll whose program is bound to itself", worldBytes(worldOf("SELFBIND", {b}))};
}

// Five objects in a row at 10..14,5: element 1 "@Link" has a program of text alone (no
// music), each of elements 2 to 5 is bound to the one before it. The damage: element 4's
// length says -4, bound to itself, so 2 and 3 still reach element 1's program, 4 and 5
// reach none.
DamagedWorld bindChainWorld() {
    Board b = room("Bound in a chain", 30, 12);
    object(b, 10, 5, 1, 0x0F, "@Link\nA link of the chain.");
    for (int e = 2; e <= 5; ++e) bound(b, 9 + e, 5, 1, 0x0F, e - 1);
    b.stats[4].length = -4;
    return {"BINDCHN.ZZT", "a chain of bound objects with a self-binding in it", worldBytes(worldOf("BINDCHN", {b}))};
}

// Board 0 with two objects, "@Left" at 10,5 playing "cdef" and "@Right" at 50,5 playing
// "gab+c"; board 1, "Lost", the player alone, whose size word says 319 (51 for the name,
// 49 runs of 3, 86 of settings, 2 for the count, 33 for the player). The damage: the header's
// board count says 34, 35 boards, and the file ends 20 bytes into board 1.
DamagedWorld cutShortWorld() {
    Board first = room("Cut short", 30, 12);
    object(first, 10, 5, 1, 0x0F, "@Left\n#play cdef");
    object(first, 50, 5, 1, 0x0F, "@Right\n#play gab+c");
    World w = worldOf("CUTSHORT", {first, room("Lost", 30, 12)});
    w.boardCountWord = 34;
    Bytes bytes = worldBytes(w);
    bytes.resize(512 + boardBytes(first).size() + 2 + 20);
    return {"CUTSHORT.ZZT", "the header claims 35 boards; the file holds one board and a short stub", std::move(bytes)};
}

std::vector<DamagedWorld> damagedWorlds() {
    return {tripletsWorld(), dottedWorld(), longLineWorld(), selfBoundWorld(), bindChainWorld(), cutShortWorld()};
}

} // namespace cbx::test
