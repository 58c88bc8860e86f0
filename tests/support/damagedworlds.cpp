#include "damagedworlds.h"

#include <array>
#include <utility>

namespace cbx::test {

namespace {

void put8(Bytes &b, int v) { b.push_back(static_cast<std::uint8_t>(v)); }
void put16(Bytes &b, int v) {
    const auto u = static_cast<std::uint16_t>(v);
    b.push_back(static_cast<std::uint8_t>(u & 0xFF));
    b.push_back(static_cast<std::uint8_t>(u >> 8));
}
void putPascal(Bytes &b, const std::string &text, std::size_t room) {
    put8(b, static_cast<int>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    b.resize(b.size() + room - text.size(), 0);
}

// A status element: position, cycle, length, program; everything else as ZZT's editor
// leaves it (no step, no leader or follower, standing on an empty tile).
void putElement(Bytes &b, int x, int y, int cycle, int p1, int length, const std::string &program) {
    put8(b, x);
    put8(b, y);
    put16(b, 0); // step x
    put16(b, 0); // step y
    put16(b, cycle);
    put8(b, p1);
    put8(b, 0);   // P2: unlocked
    put8(b, 0);   // P3
    put16(b, -1); // follower
    put16(b, -1); // leader
    put8(b, 0);   // under: empty
    put8(b, 0);
    b.resize(b.size() + 4, 0); // memory pointer
    put16(b, 0);               // instruction position: the start
    put16(b, length);
    b.resize(b.size() + 8, 0);
    if (length > 0) b.insert(b.end(), program.begin(), program.end());
}

constexpr int kWidth = 60, kHeight = 25;
constexpr int kPlayerX = 30, kPlayerY = 12;

std::string repeated(const std::string &unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

} // namespace

void patch16(Bytes &bytes, std::size_t at, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    bytes.at(at) = static_cast<std::uint8_t>(u & 0xFF);
    bytes.at(at + 1) = static_cast<std::uint8_t>(u >> 8);
}

BuiltWorld buildWorld(const std::string &name, const std::vector<BoardPlan> &boards) {
    BuiltWorld world;
    Bytes &out = world.bytes;
    put16(out, -1); // ZZT 3.2
    put16(out, static_cast<int>(boards.size()) - 1);
    out.resize(15, 0); // ammo, gems, keys
    put16(out, 100);   // health of a new world
    out.resize(29, 0); // starting board 0, torches, cycles, score
    putPascal(out, name, 20);
    out.resize(512, 0); // no flags, no time, not a saved game

    for (const BoardPlan &plan : boards) {
        BoardOffsets at;
        at.sizeWord = out.size();
        put16(out, 0); // filled in below
        putPascal(out, plan.name, 50);

        std::array<std::pair<int, int>, kWidth * kHeight> tiles{}; // element, colour
        auto tile = [&tiles](int x, int y) -> std::pair<int, int> & {
            return tiles[static_cast<std::size_t>((y - 1) * kWidth + (x - 1))];
        };
        for (int x = 1; x <= kWidth; ++x) tile(x, 1) = tile(x, kHeight) = {22, 0x0E};
        for (int y = 1; y <= kHeight; ++y) tile(1, y) = tile(kWidth, y) = {22, 0x0E};
        tile(kPlayerX, kPlayerY) = {4, 0x1F};
        for (const PlacedProgram &p : plan.programs) tile(p.x, p.y) = {p.scroll ? 10 : 36, 0x0F};
        // Runs as ZZT writes them: equal tiles in row order, at most 255 a run.
        for (std::size_t i = 0; i < tiles.size();) {
            std::size_t n = 1;
            while (i + n < tiles.size() && n < 255 && tiles[i + n] == tiles[i]) ++n;
            at.runs.push_back(out.size());
            put8(out, static_cast<int>(n));
            put8(out, tiles[i].first);
            put8(out, tiles[i].second);
            i += n;
        }

        at.info = out.size();
        put8(out, 255);                // max player shots
        out.resize(out.size() + 6, 0); // not dark, no neighbours, no re-entry when zapped
        putPascal(out, "", 58);        // no message
        put8(out, kPlayerX);           // re-entry at the player
        put8(out, kPlayerY);
        put16(out, 0); // no time limit
        out.resize(out.size() + 16, 0);

        at.elementCount = out.size();
        put16(out, static_cast<int>(plan.programs.size())); // the index of the last element
        at.elements.push_back(out.size());
        putElement(out, kPlayerX, kPlayerY, 1, 0, 0, "");
        for (const PlacedProgram &p : plan.programs) {
            at.elements.push_back(out.size());
            const int length = p.bound > 0 ? -p.bound : static_cast<int>(p.text.size());
            // Scrolls act every tick, objects every third; an object shows character 1.
            putElement(out, p.x, p.y, p.scroll ? 1 : 3, p.scroll ? 0 : 1, length, p.text);
        }
        patch16(out, at.sizeWord, static_cast<std::int16_t>(out.size() - at.sizeWord - 2));
        world.boards.push_back(std::move(at));
    }
    return world;
}

// One object, "@Triplets", and two #play lines of 62 notes, 253 characters each. In "t3c"
// the T (1 tick) divided by 3 is 0, in "s3d" the S (2) too, and ZZT's one-byte countdown
// plays a duration of 0 as 256 ticks.
DamagedWorld tripletsWorld() {
    const std::string program = "@Triplets\r#play" + repeated(" t3c", 62) + "\r#play" + repeated(" s3d", 62) + "\r";
    return {"TRIPLETS.ZZT", "#play lines packed with triplets whose durations overflow",
            buildWorld("TRIPLETS", {{"Triplets", {{10, 5, program}}}}).bytes};
}

// One object, "@Dotted", and two #play lines: a whole note with 24 dots and a half with
// 40, each dot multiplying by 3/2 past what ZZT's 16-bit value holds, then 70 and 66
// triplets, each dividing what is left by 3.
DamagedWorld dottedWorld() {
    const std::string program = "@Dotted\r#play w" + std::string(24, '.') + repeated(" 3c", 70) + "\r#play h" +
                                std::string(40, '.') + repeated(" 3x", 66) + "\r";
    return {"DOTTED.ZZT", "#play lines whose dotted durations overflow, then triplets",
            buildWorld("DOTTED", {{"Dotted", {{50, 5, program}}}}).bytes};
}

// One object, "@Long", whose second and last line is "#play " and the scale c to b over and
// over, 4342 bytes in all (ZZT reads the first 255).
DamagedWorld longLineWorld() {
    const std::string head = "#play ";
    std::string line = head;
    while (line.size() < 4342) line += "cdefgab"[(line.size() - head.size()) % 7];
    return {"LONGLINE.ZZT", "one object program line of 4342 bytes",
            buildWorld("LONGLINE", {{"Long line", {{18, 3, "@Long\r" + line + "\r"}}}}).bytes};
}

// A scroll at 20,20 (element 1) with no program, and an object "@Tune" at 40,20 (element
// 2) playing "cde". The damage: the scroll's program length says -1, bound to element 1,
// itself.
DamagedWorld selfBoundWorld() {
    BuiltWorld w = buildWorld("SELFBIND", {{"Self-bound", {{20, 20, "", true}, {40, 20, "@Tune\r#play cde\r"}}}});
    patch16(w.bytes, w.boards[0].elements[1] + kElementLength, -1);
    return {"SELFBIND.ZZT", "a scroll whose program is bound to itself", std::move(w.bytes)};
}

// Five objects in a row at 10..14,5: element 1 "@Link" has a program of text alone (no
// music), each of elements 2 to 5 is bound to the one before it. The damage: element 4's
// length says -4, bound to itself, so 2 and 3 still reach element 1's program, 4 and 5
// reach none.
DamagedWorld bindChainWorld() {
    BuiltWorld w = buildWorld("BINDCHN", {{"Bound in a chain",
                                           {{10, 5, "@Link\rA link of the chain.\r"},
                                            {11, 5, "", false, 1},
                                            {12, 5, "", false, 2},
                                            {13, 5, "", false, 3},
                                            {14, 5, "", false, 4}}}});
    patch16(w.bytes, w.boards[0].elements[4] + kElementLength, -4);
    return {"BINDCHN.ZZT", "a chain of bound objects with a self-binding in it", std::move(w.bytes)};
}

// Board 0 with two objects, "@Left" at 10,5 playing "cdef" and "@Right" at 50,5 playing
// "gab+c"; board 1, "Lost", the player alone, whose size word says 319 (51 for the name,
// 49 runs of 3, 86 of settings, 2 for the count, 33 for the player). The damage: the file
// ends 20 bytes into board 1, and the header's board count says 34, 35 boards.
DamagedWorld cutShortWorld() {
    BuiltWorld w = buildWorld(
        "CUTSHORT", {{"Cut short", {{10, 5, "@Left\r#play cdef\r"}, {50, 5, "@Right\r#play gab+c\r"}}}, {"Lost", {}}});
    w.bytes.resize(w.boards[1].sizeWord + 2 + 20);
    patch16(w.bytes, 2, 34);
    return {"CUTSHORT.ZZT", "the header claims 35 boards; the file holds one board and a short stub",
            std::move(w.bytes)};
}

std::vector<DamagedWorld> damagedWorlds() {
    return {tripletsWorld(), dottedWorld(), longLineWorld(), selfBoundWorld(), bindChainWorld(), cutShortWorld()};
}

} // namespace cbx::test
