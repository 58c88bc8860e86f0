// Writes the board template cbx.dat: a ZZT board with the player and one music object as
// its last status element, laid out so that the object's program length field falls at
// offset 353 and its program at 363, where the file ends. Checks its own result and
// fails the build when a byte is out of place.

#include "common/fileio.h"
#include "files/boardexport.h"
#include "zzt/board.h"

#include <cstdio>
#include <string>

using namespace cbx;
using namespace cbx::zzt;

namespace {

constexpr std::uint8_t kBorderColour = 0x0E; // yellow, as ZZT draws a new board's border
constexpr std::uint8_t kPlayerColour = 0x1F;
constexpr std::uint8_t kMusicColour = 0x0D; // bright magenta on black
constexpr std::uint8_t kMusicChar = 14;     // the double note of code page 437
constexpr int kPlayerX = 30, kPlayerY = 12;
constexpr int kMusicX = 30, kMusicY = 9;

Board makeTemplate() {
    Board b;
    b.name = "Cantobox song";
    for (int x = 1; x <= kBoardWidth; ++x) {
        b.setTile(x, 1, {element::NormalWall, kBorderColour});
        b.setTile(x, kBoardHeight, {element::NormalWall, kBorderColour});
    }
    for (int y = 1; y <= kBoardHeight; ++y) {
        b.setTile(1, y, {element::NormalWall, kBorderColour});
        b.setTile(kBoardWidth, y, {element::NormalWall, kBorderColour});
    }
    b.setTile(kPlayerX, kPlayerY, {element::Player, kPlayerColour});
    b.setTile(kMusicX, kMusicY, {element::Object, kMusicColour});
    // The border, the player and the object make 51 runs; one solid block against the
    // right-hand border, below the player, adds the one run that puts the object's
    // program length field at 353.
    b.setTile(kBoardWidth - 1, kBoardHeight - 1, {element::SolidWall, kBorderColour});

    b.info.maxShots = 255;
    b.info.reentryX = kPlayerX;
    b.info.reentryY = kPlayerY;

    StatusElement player;
    player.x = kPlayerX;
    player.y = kPlayerY;
    player.cycle = 1;
    StatusElement music;
    music.x = kMusicX;
    music.y = kMusicY;
    music.cycle = 3;
    music.p1 = kMusicChar;
    music.p2 = 0; // unlocked
    music.instructionPosition = 0;
    music.programLength = 0; // the export writes the length and appends the program
    b.elements = {player, music};
    return b;
}

bool check(bool ok, const char *what) {
    if (!ok) std::fprintf(stderr, "maketemplate: %s\n", what);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: maketemplate OUTPUT\n");
        return 2;
    }
    const Board board = makeTemplate();
    const Bytes file = encodeBoardFile(board);

    using namespace boardexport;
    bool ok = check(countRuns(board) == 52, "the tiles must encode to 52 runs");
    ok = check(file.size() == kTemplateSize, "the template must be 363 bytes") && ok;
    if (ok) {
        ok = check(ByteReader(file, kSizeWordAt).u16() == file.size() - 2, "size word must count the bytes after it") &&
             ok;
        // The last element's record ends the file: its length field 10 bytes before the end.
        ok = check(kProgramLengthAt + 10 == kProgramAt && ByteReader(file, kProgramLengthAt).u16() == 0,
                   "program length field must be at 353") &&
             ok;
        bool reservedZero = true;
        for (std::size_t i = kProgramLengthAt + 2; i < kProgramAt; ++i) reservedZero = reservedZero && file[i] == 0;
        ok = check(reservedZero, "reserved bytes 355-362 must be zero") && ok;
        // Patching in a program must give a board that reads back whole.
        const std::string probe = "@Music\r#play c\r";
        auto back = readBoardFile(patchBoardTemplate(file, probe));
        ok = check(back && back->board.elements.size() == 2 && back->board.elements.back().program == probe,
                   "a patched copy must read back with its program") &&
             ok;
    }
    if (!ok) return 1;

    if (const Status written = writeFileTruncated(argv[1], asChars(file)); !written) {
        std::fprintf(stderr, "maketemplate: cannot write %s: %s\n", argv[1], written.message().c_str());
        return 1;
    }
    return 0;
}
