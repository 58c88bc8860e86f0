// Prints the figure of --put: a song put into a 300 KB world as a new object, the read
// back included, as a whole process; and the same in memory.

#include "bench/bestof.h"
#include "bench/spawn.h"
#include "common/fileio.h"
#include "game/put.h"
#include "zzt/world.h"

#include <cstdio>
#include <random>

using namespace cbx;
using namespace cbx::zzt;
namespace fs = std::filesystem;

namespace {
// `boards` boards of `objects` objects of dialogue each: about 11 KB a board.
Bytes generatedWorld(int boards, int objects) {
    std::vector<Board> list;
    for (int b = 0; b < boards; ++b) {
        Board board;
        board.name = "Board " + std::to_string(b);
        for (int x = 1; x <= kBoardWidth; ++x) {
            board.setTile(x, 1, {element::NormalWall, 0x0E});
            board.setTile(x, kBoardHeight, {element::NormalWall, 0x0E});
        }
        board.setTile(30, 12, {element::Player, 0x1F});
        // The status element must name the same square as the player's tile. It goes in before the
        // objects because ZZT takes the first element of a board as the player.
        StatusElement player;
        player.x = 30, player.y = 12, player.cycle = 1;
        board.elements.push_back(player);
        for (int i = 0; i < objects; ++i) {
            StatusElement e;
            // Fills rows of 58 squares, columns 2 to 59, from row 3 down. Twelve objects take
            // columns 2 to 13 of row 3; the player's square at 30,12 would only be reached by i =
            // 550.
            e.x = static_cast<std::uint8_t>(2 + i % 58);
            e.y = static_cast<std::uint8_t>(3 + i / 58);
            e.cycle = 3;
            board.setTile(e.x, e.y, {element::Object, 0x0F});
            std::string program = "@thing" + std::to_string(i) + "\r";
            for (int k = 0; k < 30; ++k) program += "Hello there, traveller number " + std::to_string(k) + "\r";
            e.program = program;
            // The length is a signed 16-bit number, so a program has to stay below 32,768 bytes;
            // these have just under 1,000.
            e.programLength = static_cast<std::int16_t>(program.size());
            board.elements.push_back(e);
        }
        list.push_back(board);
    }
    return encodeWorld("GENERATED", list);
}
} // namespace

int main(int, char **argv) {
    // Found from the way this program was started: two folders above its own, then
    // cantobox/cantobox. If argv[0] names no folder, the path counts from the working directory.
    const fs::path program = fs::path(argv[0]).parent_path() / ".." / ".." / "cantobox" / "cantobox";
    const fs::path work = fs::temp_directory_path() / ("cbx-bench-put-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    const Bytes world = generatedWorld(25, 12);
    const fs::path song = work / "song.txt";
    std::string text = "@Music\r\n'Bench\r\n'By Me\r\n";
    for (int i = 0; i < 40; ++i) text += "#PLAY icdefgab+cdefgab-c\r\n/i/i/i/i/i/i/i/i/i\r\n";
    text += "#end\r\n";
    (void)writeFileTruncated(song, text);
    const fs::path target = work / "BIG.ZZT";

    // The world is written afresh before each put, so that a run does not add its object to the
    // result of the run before. That write falls inside the measured time, so it is also measured
    // alone below and taken off in the report.
    const double ms = bench::bestOf<std::milli>(10, [&] {
        (void)writeFileTruncated(target, asChars(world));
        if (bench::spawn(program, {"--put", song.string(), target.string(), "--board", "15", "--at", "40,20"}) != 0)
            std::printf("--put failed\n");
    });
    const double copyMs = bench::bestOf<std::milli>(10, [&] { (void)writeFileTruncated(target, asChars(world)); });
    std::string inMemory;
    for (int i = 0; i < 40; ++i) inMemory += "#PLAY icdefgab+cdefgab-c\r/i/i/i/i/i/i/i/i/i\r";
    // No world has to be renewed here: `world` is const, so each run starts from the same bytes.
    const double memMs = bench::bestOf<std::milli>(10, [&] {
        if (!putSong(world, "@Music\r" + inMemory + "#end\r", ObjectLook{}, {15, 40, 20, -1}))
            std::printf("put failed\n");
    });
    // A best time of 32 ms with a best write of 2 ms is shown as 30 ms.
    std::printf("--put into a %.0f KB world, read back included (process start included): %.1f ms  [goal 50 ms]\n"
                "  of which writing the world afresh for each run %.1f ms; the put in memory %.1f ms\n",
                world.size() / 1e3, ms - copyMs, copyMs, memMs);
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
