// The description of the project's test worlds. Every board, element and program of them is
// here: change a world by changing this file, and the tests' figures with it (the header
// names the figures the tests lean on).
//
// Each board is a room walled in yellow normal wall (ZZT's new board), its player first of
// its status elements. Objects stand on black, run at cycle 3 unless a cycle is given, and
// show the character given; scrolls run at cycle 1, as ZZT makes them. No line is longer
// than the 42 characters ZZT's editor takes.

#include "fixtureworlds.h"

#include <cstdint>

namespace cbx::test {

namespace {
using namespace zztfile;

void lion(Board &b, int x, int y) {
    b.set(x, y, id::Lion, 0x0C);
    Stat s;
    s.x = x, s.y = y, s.cycle = 2, s.p1 = 4;
    b.stats.push_back(s);
}

void passage(Board &b, int x, int y, int destination) {
    b.set(x, y, id::Passage, 0x1F);
    Stat s;
    s.x = x, s.y = y, s.cycle = 0, s.p3 = static_cast<std::uint8_t>(destination);
    b.stats.push_back(s);
}

void row(Board &b, int y, int fromX, int toX, std::uint8_t element, std::uint8_t colour) {
    for (int x = fromX; x <= toX; ++x) b.set(x, y, element, colour);
}

// A street's scenery, of many short runs as real boards have: four houses along the top
// (rows 2 to 4, columns 3 to 46; a roof of solid wall over walls of the street's colour,
// a door in each, of the colour of its key), a fence of breakable wall along row 8 with a gap every fifth tile, and
// gardens of forest in two shades along rows 23 and 24.
void scenery(Board &b, int street) {
    const std::uint8_t walls = static_cast<std::uint8_t>(((street % 7 + 1) << 4) | 0x0F);
    for (int house = 0; house < 4; ++house) {
        const int left = 3 + house * 11;
        row(b, 2, left, left + 7, id::Solid, 0x0C);
        row(b, 3, left, left + 7, id::Normal, walls);
        row(b, 4, left, left + 7, id::Normal, walls);
        b.set(left + 3, 4, id::Door, static_cast<std::uint8_t>(((house + 1) << 4) | 0x0F));
    }
    for (int x = 2; x <= 59; ++x)
        if (x % 5 != 0) b.set(x, 8, id::Breakable, 0x06);
    for (int x = 2; x <= 59; ++x) {
        b.set(x, 23, id::Forest, x % 2 ? 0x20 : 0x2A);
        b.set(x, 24, id::Forest, x % 3 ? 0x2A : 0x20);
    }
}

// --- HARBOUR.ZZT ---------------------------------------------------------------------
//
// Board 0, "Harbour title": five title objects and a scroll of notes, none with music.
// Board 1, "Harbour gate": breakable wall from 2,2 to 10,2; the player at 30,12; row 14
//   empty; music program 1 at 30,15 (its first line "#end", so it plays only when
//   touched: 9 lines); a guard at 20,8 with two objects bound to it at 21,8 and 22,8; a
//   scroll at 45,20; a passage at 58,12 to board 2.
// Boards 2 to 33, the streets below: their scenery, a keeper at 10,6 (no music), and on:
//   board 3: music 2 (#PLAY in capitals, a loop);   board 7: music 3 (#Play, commas);
//   board 16: music 4 (a line in double quotes);    boards 10 to 15: a lamp at 50,20, cycle 9;
//   boards 20 to 22: two lions;                     board 24: music 5 at 54,4, cycle 1, no
//   name line, a text line with a comma;            boards 25 to 33: one music object at 20,10,
//   boards 27 to 32 a second at 40,10, board 30 the music scroll (two #play lines) at 30,20.
// 64 objects with code: 5 + 1 + 32 keepers + 6 lamps = 44 without music, 20 with.

const char *const kStreets[] = {
    "Quay street",   "Fish market",  "Rope walk",  "Sail loft",  "Net menders", "Chandler's row",  "Customs house",
    "Lantern lane",  "Tar pits",     "Dry dock",   "Boat yard",  "Gull rock",   "Smugglers' cove", "Old pier",
    "New pier",      "Harbour wall", "Tide pools", "Salt pans",  "Lions' den",  "Lions' yard",     "Lions' gate",
    "Cooper's shop", "Lighthouse",   "Bell tower", "Choir loft", "Echo cave",   "Organ hall",      "Band stand",
    "Music hall",    "Drum yard",    "Shanty inn", "Last quay"};
static_assert(sizeof kStreets / sizeof kStreets[0] == 32);

// The music objects of boards 25 to 33 (at 20,10) and of boards 27 to 32 (at 40,10).
const char *const kFirstSongs[] = {
    // 25
    "@Drummer\n#end\n:touch\n#play q0 s00 q5 s55 q9 x\n#play q0 s00 q5 s55 h9\n#end",
    // 26
    "@Piper\n#play i cdef g.. e\n/i\n#play i agfe q d\n/i\n#play i efga h g\n#end",
    // 27
    "@Choir\n:sing\n#PLAY q c e g e\n#play h c\n#if sung end\n#set sung\n#send sing",
    // 28
    "@Lighthouse keeper\nThe light turns, and turns.\n#play w -c +c\n#end",
    // 29
    "@Bellringer\n#cycle 3\n#play q ccgg aag\n#play q ffee ddc\n#end",
    // 30
    "@Conductor\n#lock\n#play i c3d3e3 q f\n/i/i\n#play i g3a3b3 q +c\n#unlock\n#end",
    // 31
    "@Shanty singer\n'The old shanty, two verses\n#play i ceg +c -g e\n#play i dfa +d -a f\n#restart",
    // 32
    "@Organist\n#play s cegcegcegceg\n#play s dfadfadfadfa\n#play s egbegbegbegb\n#end",
    // 33
    "@Last sailor\n#end\n:touch\nGood night, and fair winds.\n#play q g e c\n#end",
};
const char *const kSecondSongs[] = {
    // 27: four lines of 35 notes each come to 280 bytes: the fourth does not fit the queue
    ("@Echo\n#play tcdefgabcdefgabcdefgabcdefgabcdefgab\n#play tcdefgabcdefgabcdefgabcdefgabcdefgab\n"
     "#play tcdefgabcdefgabcdefgabcdefgabcdefgab\n#play tcdefgabcdefgabcdefgabcdefgabcdefgab\n#end"),
    // 28
    "@Foghorn\n#play w --c\n/i/i/i\n#play w --c\n#end",
    // 29
    "@Bell\n#Play h c -g +c -g\n#end",
    // 30
    "@Fiddler's boy\n#play i+c-bagfedc\n#end",
    // 31
    "@Accordion\n#play q c e g\n?n\n#play q d f a\n#end",
    // 32
    "@Whistler\n#end\n:touch\n#play s +c+c-c-c\n#zap touch\n#end",
};

World harbour() {
    World w;
    w.name = "HARBOUR";
    w.startBoard = 1;

    Board title = room("Harbour title", 30, 22);
    row(title, 3, 15, 45, id::Water, 0x19);
    object(title, 20, 5, 'H', 0x0E, "@Harbour\n#end\n:touch\nThe harbour sleeps.\n#end");
    object(title, 24, 5, 'A', 0x0E, "@Anchor\n#end");
    object(title, 28, 5, 'R', 0x0E, "@Rope\n#end\n:touch\nA coil of rope, wet and heavy.");
    object(title, 32, 5, 'B', 0x0E, "@Buoy\n:bob\n/i\n#char 66\n/i\n#char 98\n#send bob");
    object(title, 36, 5, 'O', 0x0E, "@Oar\n#end\n:shot\nOuch!\n#die");
    scroll(title, 30, 8, "@Notes\n$A world of the test kit\nPress P to play.\n#end");

    Board gate = room("Harbour gate", 30, 12);
    row(gate, 2, 2, 10, id::Breakable, 0x0A);
    row(gate, 20, 5, 15, id::Forest, 0x20);
    object(gate, 30, 15, 2, 0x0F,
           "@Harbour of Tunes\n#end\n:touch\n$The Harbour of Tunes\nShips come in, ships go out,\n"
           "and every sailor sings.\n#play i c e g +c -g e c\n:again\n#end");
    object(gate, 20, 8, 1, 0x0C, "@Guard\n:watch\n/i\n#if contact say\n#send watch\n:say\nNone shall pass!\n#end", 2);
    bound(gate, 21, 8, 1, 0x0C, 2);
    bound(gate, 22, 8, 1, 0x0C, 2);
    scroll(gate, 45, 20, "@Sign\nThe gate shuts at dusk.\nBy order of the harbour master.");
    passage(gate, 58, 12, 2);
    gate.exits = {0, 0, 0, 2};

    w.boards = {title, gate};
    for (int b = 2; b <= 33; ++b) {
        const std::string name = kStreets[b - 2];
        Board s = room(name, 30, 12);
        s.exits = {0, 0, static_cast<std::uint8_t>(b - 1), static_cast<std::uint8_t>(b < 33 ? b + 1 : 0)};
        row(s, 22, 2, 59, id::Water, 0x19);
        scenery(s, b);
        s.set(5 + b, 18, id::Gem, 0x0B);
        s.set(6 + b, 18, id::Ammo, 0x03);
        object(s, 10, 6, 2, static_cast<std::uint8_t>(0x09 + b % 7),
               "@Keeper of " + name + "\n#end\n:touch\nHello, I keep " + name +
                   ".\n\"Mind the nets,\" I always say.\n#end");
        if (b == 3) object(s, 40, 6, 14, 0x0D, "@Harbour bell\n:ring\n#PLAY q c g c g\n/i\n#restart");
        if (b == 7) object(s, 40, 6, 14, 0x0D, "@Fiddler\n#end\n:touch\n#Play i c, d, e, f\n#play q g, g\n#end");
        if (b == 16)
            object(s, 40, 6, 14, 0x0D,
                   "@Singer\n#end\n:touch\nShe sings \"Fair winds, fair seas\".\n#play q e d c d e e h e\n#end");
        if (b >= 10 && b <= 15)
            object(s, 50, 20, 15, 0x0E, "@Lamp\n:flicker\n#char 15\n/i\n#char 42\n/i\n#send flicker", 9);
        if (b >= 20 && b <= 22) lion(s, 45, 15), lion(s, 47, 16);
        if (b == 24) object(s, 54, 4, 14, 0x0B, "Keep rowing, the shore is near!\n#play s-gag#agag#agag#a", 1);
        if (b >= 25) object(s, 20, 10, 14, 0x0D, kFirstSongs[b - 25]);
        if (b >= 27 && b <= 32) object(s, 40, 10, 14, 0x0A, kSecondSongs[b - 27]);
        if (b == 30)
            scroll(s, 30, 20, "@Old song sheet\nThe sheet reads:\n#play i c d e c\n\"Row, row, row\"\n#play i e f q g");
        w.boards.push_back(s);
    }
    return w;
}

// --- GALLERY.ZZT ---------------------------------------------------------------------
//
// 16 boards, "Gallery hall" and "Room 1" to "Room 15". Board 0: the curator (no music) and
// a scroll whose lines read like the dump's own items; board 3: the music box; board 9:
// the organ; boards 2, 4, 6, 8, 10 and 12: a painting (no music); board 14: the
// visitors' book, a scroll. 9 objects and 2 scrolls with code, music on 2 objects.

World gallery() {
    World w;
    w.name = "GALLERY";
    Board hall = room("Gallery hall", 30, 20);
    object(hall, 30, 5, 1, 0x0F, "@Curator\n#end\n:touch\nWelcome to the gallery.\nPlease touch nothing!\n#end");
    scroll(hall, 10, 10,
           "@Guide\nThe guide says:\nprograms!\nObject here\nend object\nboard header\nbound 2\n"
           "world: none\nobject, lower case\nprogram: 3 lines");
    w.boards.push_back(hall);
    for (int b = 1; b <= 15; ++b) {
        Board r = room("Room " + std::to_string(b), 30, 12);
        r.exits = {0, 0, static_cast<std::uint8_t>(b - 1), static_cast<std::uint8_t>(b < 15 ? b + 1 : 0)};
        for (int x = 5; x <= 55; x += 10) r.set(x, 3, id::Solid, 0x06);
        if (b == 3) object(r, 30, 6, 14, 0x0E, "@Music box\n#end\n:touch\n#play i +c-bag+c\n#end");
        if (b == 9) object(r, 30, 6, 14, 0x0E, "@Organ\n#PLAY h c e g\n#PLAY w +c\n#end");
        if (b % 2 == 0 && b <= 12)
            object(r, 20, 6, 219, 0x04 + b / 2, "@Painting " + std::to_string(b) + "\n#end\n:touch\nA painting.");
        if (b == 14) scroll(r, 40, 15, "@Visitors' book\nLovely, said one.\nToo quiet, said another.");
        w.boards.push_back(r);
    }
    return w;
}

// --- COTTAGE.ZZT ---------------------------------------------------------------------
//
// Two boards, "Cottage, outside" and "Cottage, inside". Outside: the gardener (no music);
// inside: the kettle, whose #play line holds commas, and the cat (no music).

World cottage() {
    World w;
    w.name = "COTTAGE";
    Board outside = room("Cottage, outside", 30, 20);
    row(outside, 10, 20, 40, id::Forest, 0x20);
    object(outside, 25, 15, 1, 0x0A, "@Gardener\n#end\n:touch\nRoses, tulips, and leeks.\n#end");
    outside.exits = {1, 0, 0, 0};
    Board inside = room("Cottage, inside", 30, 20);
    object(inside, 10, 5, 7, 0x07, "@Kettle\n#end\n:touch\n#play i c, e, g, +c\nThe kettle sings.\n#end");
    object(inside, 50, 5, 'c', 0x06, "@Cat\n:nap\n/i/i/i\n#send nap");
    inside.exits = {0, 1, 0, 0};
    w.boards = {outside, inside};
    return w;
}
} // namespace

zztfile::World harbourWorld() { return harbour(); }
zztfile::World galleryWorld() { return gallery(); }
zztfile::World cottageWorld() { return cottage(); }

std::vector<FixtureWorld> fixtureWorlds() {
    return {{"HARBOUR.ZZT", harbour()}, {"GALLERY.ZZT", gallery()}, {"COTTAGE.ZZT", cottage()}};
}

} // namespace cbx::test
