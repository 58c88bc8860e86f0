// The world dumper: the dump of a small world made here, the test kit's worlds against a
// plain reading of their bytes, damaged input, and the zztff program itself.

#include "tools/dumptext.h"
#include "tools/ripper.h"
#include "tools/ripscanner.h"
#include "tools/worlddump.h"
#include "zzt/world.h"
#include "damagedworlds.h"
#include "fixtures.h"
#include "tempdir.h"
#include "testutil.h"
#include "toolfiles.h"
#include "worldreading.h"
#include "worlds.h"
#include "zztwriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>

using namespace cbx;
using namespace cbx::zzt;
using cbx::test::cycleWorld;
using cbx::test::fixture;
using cbx::test::fixturePath;
using cbx::test::items;
using cbx::test::statusElement;
using cbx::test::testWorld;
using cbx::test::testWorldPath;
namespace fs = std::filesystem;

namespace {
std::vector<Board> smallWorld() {
    Board title;
    title.name = "Title";
    title.setTile(30, 12, {element::Player, 0x1F});
    title.setTile(10, 5, {element::Object, 0x0F});
    title.setTile(11, 5, {element::Object, 0x0E});
    title.setTile(20, 20, {element::Scroll, 0x0F});
    title.elements = {statusElement(30, 12, ""), statusElement(10, 5, "@Music\r#play cde, \"x\"\r\r  lead\rtrail \r"),
                      statusElement(11, 5, "", -1), statusElement(2, 2, "x\r"), // code on an empty tile
                      statusElement(20, 20,
                                    "Hello\r#PLAY g\rprograms!\rObject here\rEND OBJECT\rboard header\r"
                                    "object, lower case\rObjec")};
    Board hall;
    hall.name = "Hall, east";
    hall.setTile(30, 12, {element::Player, 0x1F});
    hall.setTile(5, 5, {element::Object, 0x0F});
    hall.elements = {statusElement(30, 12, ""), statusElement(5, 5, "", -1)}; // bound to itself
    return {title, hall};
}

std::string dumpText(const WorldDump &d) { return d.text; }

// The player and 151 objects with music: 152 status elements.
Board crowdedBoard() {
    Board crowded;
    crowded.name = "Crowded";
    crowded.setTile(30, 12, {element::Player, 0x1F});
    crowded.elements = {statusElement(30, 12, "")};
    for (int i = 0; i < 151; ++i) {
        const int x = 1 + i % 60, y = 1 + i / 60;
        crowded.setTile(x, y, {element::Object, 0x0F});
        crowded.elements.push_back(statusElement(x, y, "@o" + std::to_string(i) + "\r#play c\r"));
    }
    return crowded;
}

#ifndef _WIN32
// Runs the built zztff in `dir` and gives its exit code.
int runZztff(const fs::path &dir, const std::string &args) {
    const std::string cmd =
        "cd '" + dir.string() + "' && '" + std::string(CBX_APP_DIR) + "/zztff' " + args + " 2>zztff.err";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif
} // namespace

TEST(WorldDumper, SmallWorldDumpsAsExpected) {
    const WorldDump d = dumpWorld(encodeWorld("Small", smallWorld()));
    ASSERT_TRUE(d.readable);
    EXPECT_EQ(dumpText(d), "world: Small (2 boards)\r\n"
                           "board header 0: Title\r\n"
                           "Object 1: object on board 0 at x 10 y 5\r\n"
                           "program: 5 lines\r\n"
                           "@Music\r\n"
                           "\"#play cde, \"\"x\"\"\"\r\n"
                           "\"\"\r\n"
                           "\"  lead\"\r\n"
                           "\"trail \"\r\n"
                           "end object\r\n"
                           "bound 2: object on board 0 at x 11 y 5 uses the program of element 1\r\n"
                           "Object 4: scroll on board 0 at x 20 y 20\r\n"
                           "program: 8 lines\r\n"
                           "Hello\r\n"
                           "#PLAY g\r\n"
                           "\"programs!\"\r\n"
                           "\"Object here\"\r\n"
                           "\"END OBJECT\"\r\n"
                           "\"board header\"\r\n"
                           "\"object, lower case\"\r\n"
                           "Objec\r\n"
                           "end object\r\n"
                           "\"board header 1: Hall, east\"\r\n");
    EXPECT_EQ(d.boards, 2);
    EXPECT_EQ(d.programs, 2);
    EXPECT_EQ(d.lines, 13);
    EXPECT_EQ(d.skipped, std::vector<std::string>{
                             "board 1, element 1 (object) is bound to element 1, which gives it no program: skipped"});
    EXPECT_EQ(d.notes,
              std::vector<std::string>{"board 0, element 3 has a program but stands on no object or scroll: ignored"});
}

// The contract between the two programs: what the dumper writes, the ripper reads back
// whole, program by program.
TEST(WorldDumper, RipperReadsTheDumpBack) {
    const WorldDump d = dumpWorld(encodeWorld("Small", smallWorld()));
    bool leftOpen = true;
    const auto music = test::rippedPrograms(d.text, &leftOpen);
    EXPECT_FALSE(leftOpen);
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0], (std::vector<std::string>{"@Music", "#play cde, \"x\"", "", "  lead", "trail "}));
    // Lines that begin like the dump's own items are lines too.
    EXPECT_EQ(music[1], (std::vector<std::string>{"Hello", "#PLAY g", "programs!", "Object here", "END OBJECT",
                                                  "board header", "object, lower case", "Objec"}));
}

// The object's cycle travels in its head, only where it is not 3, and the ripper reads it.
TEST(WorldDumper, RipperReadsTheObjectsCycle) {
    const WorldDump d = dumpWorld(cycleWorld());
    const auto all = items(d.text);
    std::vector<std::string> heads;
    for (const std::string &it : all)
        if (beginsWith(it, "Object ", false)) heads.push_back(it.substr(it.find(" at ")));
    EXPECT_EQ(heads, (std::vector<std::string>{" at x 2 y 5 cycle 1", " at x 4 y 5", " at x 6 y 5 cycle 0",
                                               " at x 8 y 5 cycle 2", " at x 10 y 5 cycle 9"}));
    DelimitedReader reader(d.text);
    RipScanner scanner;
    std::vector<int> cycles;
    for (std::string item; reader.next(item);)
        if (scanner.feed(item, reader.lastQuoted())) cycles.push_back(scanner.cycle());
    EXPECT_EQ(cycles, (std::vector<int>{1, 3, 0, 2, 9}));
}

// Every program of a whole world, read back by the ripper's scanner, is the program's lines
// exactly: GALLERY has a scroll of lines that read like the dump's own items ("programs!",
// "end object", "board header") that an unquoted dump would lose.
TEST(WorldDumper, RipperReadsWholeWorldsWhole) {
    for (const char *file : {"HARBOUR.ZZT", "GALLERY.ZZT", "COTTAGE.ZZT"}) {
        SCOPED_TRACE(file);
        const Bytes world = testWorld(file);
        const test::PlainWorld plain = test::plainReading(world);
        const WorldDump d = dumpWorld(world);
        DelimitedReader reader(d.text);
        RipScanner scanner;
        std::vector<std::vector<std::string>> programs;
        std::string item;
        while (reader.next(item)) {
            const bool was = scanner.inProgram();
            const std::vector<std::string> before = scanner.collected();
            scanner.feed(item, reader.lastQuoted());
            if (was && !scanner.inProgram()) programs.push_back(before);
        }
        ASSERT_EQ(programs.size(), plain.programs.size());
        for (std::size_t i = 0; i < programs.size(); ++i) EXPECT_EQ(programs[i], plain.programs[i].lines) << i;
    }
}

// One status element more than ZZT allows: all of them are read and dumped, so nothing is
// reported left out and zztff ends with 0.
TEST(WorldDumper, TooManyStatusElementsLoseNothing) {
    const Bytes world = encodeWorld("Crowd", {crowdedBoard()});
    const WorldDump d = dumpWorld(world);
    ASSERT_TRUE(d.readable);
    EXPECT_EQ(d.skipped, std::vector<std::string>{});
    EXPECT_EQ(d.notes, std::vector<std::string>{"board 0: status element count 152 above ZZT's 151"});
    EXPECT_EQ(d.programs, 151);
    EXPECT_EQ(test::rippedPrograms(d.text).size(), 151u);
#ifndef _WIN32
    test::TempDir dir;
    std::ofstream(dir.path() / "crowd.zzt", std::ios::binary)
        .write(reinterpret_cast<const char *>(world.data()), static_cast<std::streamsize>(world.size()));
    EXPECT_EQ(runZztff(dir.path(), "crowd.zzt"), 0);
    const std::string err = test::readText(dir.path() / "zztff.err");
    EXPECT_EQ(err.find("skipped"), std::string::npos) << err;
    EXPECT_NE(err.find("151 programs"), std::string::npos) << err;
    EXPECT_NE(err.find("nothing left out"), std::string::npos) << err;
#endif
}

TEST(WorldDumper, WholeWorldsWhole) {
    struct Case {
        const char *file;
        int boards, objects, scrolls, objectsWithPlay, scrollsWithPlay;
    };
    // The figures of the worlds' description (fixtureworlds.h).
    const Case cases[] = {
        {"HARBOUR.ZZT", 34, 64, 3, 20, 1}, {"GALLERY.ZZT", 16, 9, 2, 2, 0}, {"COTTAGE.ZZT", 2, 3, 0, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = testWorld(c.file);
        ASSERT_FALSE(file.empty());
        const test::PlainWorld plain = test::plainReading(file);
        int objects = 0, scrolls = 0, objectsWithPlay = 0, scrollsWithPlay = 0;
        for (const auto &p : plain.programs) {
            bool play = false;
            for (const auto &l : p.lines) play = play || beginsWith(l, "#play", true);
            (p.scroll ? scrolls : objects)++;
            if (play) (p.scroll ? scrollsWithPlay : objectsWithPlay)++;
        }
        EXPECT_EQ(plain.boards, c.boards);
        EXPECT_EQ(objects, c.objects);
        EXPECT_EQ(scrolls, c.scrolls);
        EXPECT_EQ(objectsWithPlay, c.objectsWithPlay);
        EXPECT_EQ(scrollsWithPlay, c.scrollsWithPlay);

        const WorldDump d = dumpWorld(file);
        EXPECT_TRUE(d.skipped.empty()) << d.skipped.front();
        EXPECT_EQ(d.boards, plain.boards);
        EXPECT_EQ(d.programs, static_cast<int>(plain.programs.size()));
        EXPECT_EQ(d.lines, plain.lines());

        // Item by item: a board header per board, then per program its Object, program,
        // lines exactly as the plain reading gives them, and end object.
        const auto all = items(d.text);
        std::size_t at = 1;
        int board = -1;
        std::size_t program = 0;
        while (at < all.size()) {
            const std::string &it = all[at];
            if (beginsWith(it, "board header ", false)) {
                ++board;
                ++at;
            } else if (beginsWith(it, "bound ", false)) {
                ++at;
            } else {
                ASSERT_LT(program, plain.programs.size());
                const auto &p = plain.programs[program++];
                EXPECT_EQ(p.board, board);
                EXPECT_EQ(it.rfind("Object " + std::to_string(p.element) + ": " + (p.scroll ? "scroll" : "object"), 0),
                          0u)
                    << it;
                ASSERT_LT(at + 2 + p.lines.size(), all.size());
                EXPECT_EQ(all[at + 1], "program: " + std::to_string(p.lines.size()) + " lines");
                const std::vector<std::string> lines(all.begin() + static_cast<long>(at) + 2,
                                                     all.begin() + static_cast<long>(at + 2 + p.lines.size()));
                EXPECT_EQ(lines, p.lines);
                EXPECT_EQ(all[at + 2 + p.lines.size()], "end object");
                at += 3 + p.lines.size();
            }
        }
        EXPECT_EQ(board + 1, c.boards);
        EXPECT_EQ(program, plain.programs.size());
    }
}

TEST(WorldDumper, DamagedWorldsDumpWhatCanBeRead) {
    struct Case {
        test::DamagedWorld world;
        std::vector<std::string> skipped;
        int programs;
    };
    const Case cases[] = {
        {test::tripletsWorld(), {}, 1},
        {test::dottedWorld(), {}, 1},
        {test::longLineWorld(), {}, 1},
        {test::selfBoundWorld(),
         {"board 0, element 1 (scroll) is bound to element 1, which gives it no program: skipped"},
         1},
        {test::bindChainWorld(),
         {"board 0, element 4 (object) is bound to element 4, which gives it no program: skipped",
          "board 0, element 5 (object) is bound to element 4, which gives it no program: skipped"},
         1},
        {test::cutShortWorld(),
         {"board 1 cut short: 319 bytes claimed, 20 present", "board 1: board data too short for its name",
          "board 2 and after missing: the header claims 35 boards, the file holds 2"},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.world.file);
        const WorldDump d = dumpWorld(c.world.bytes);
        EXPECT_TRUE(d.readable);
        EXPECT_EQ(d.skipped, c.skipped);
        EXPECT_EQ(d.programs, c.programs);
        EXPECT_EQ(items(d.text).front().rfind("world: ", 0), 0u);
    }
    // The long line comes through whole.
    const WorldDump longLine = dumpWorld(test::longLineWorld().bytes);
    std::size_t longest = 0;
    for (const auto &i : items(longLine.text)) longest = std::max(longest, i.size());
    EXPECT_EQ(longest, 4342u);
    // Down the chain, elements 2 and 3 share element 1's program.
    const std::vector<std::string> chain = items(dumpWorld(test::bindChainWorld().bytes).text);
    for (const char *bound : {"bound 2: object on board 0 at x 11 y 5 uses the program of element 1",
                              "bound 3: object on board 0 at x 12 y 5 uses the program of element 1"})
        EXPECT_NE(std::find(chain.begin(), chain.end(), bound), chain.end()) << bound;
}

// One damage at a time in a valid world of two boards. Board 0 (462 bytes: 51 for the
// name, 55 runs of 3, 86 of settings, 2 for the count, 4 elements of 33 and two programs of
// 13) holds "@One" and "@Two" at 10,5 and 20,5, and at 30,5 an object bound to element 1;
// board 1 (373 bytes, 51 runs) holds "@Three" at 10,5. Intact, the dump has 3 programs.
TEST(WorldDumper, DamageAReaderMightNotExpect) {
    namespace zf = test::zztfile;
    zf::World intact;
    intact.name = "ODDS";
    intact.boards = {zf::room("First", 30, 12), zf::room("Second", 30, 12)};
    zf::object(intact.boards[0], 10, 5, 1, 0x0F, "@One\n#play c");
    zf::object(intact.boards[0], 20, 5, 1, 0x0F, "@Two\n#play d");
    zf::bound(intact.boards[0], 30, 5, 1, 0x0F, 1);
    zf::object(intact.boards[1], 10, 5, 1, 0x0F, "@Three\n#play e");
    ASSERT_EQ(zf::worldBytes(intact).size(), 512u + 2 + 462 + 2 + 373);
    // Board 0's last run, the 55th: the wall from 60,24 to the end.
    const std::size_t lastRun = 512 + 2 + 51 + 3 * 54;
    struct Case {
        const char *what;
        std::function<void(zf::World &)> describe;
        std::function<void(Bytes &)> patch;
        std::vector<std::string> skipped, notes;
        int programs;
        bool junkFollows = false; // after the skipped above the reader reads on in junk: what
                                  // else it skips or notes, and its programs, are not worked out
    };
    const auto asIs = [](zf::World &) {};
    const auto unpatched = [](Bytes &) {};
    const Case cases[] = {
        {"intact", asIs, unpatched, {}, {}, 3},
        // ZZT stops at tile 1500 and ignores the rest of the run.
        {"the last run counts 255 tiles, past tile 1500", asIs, [&](Bytes &b) { b.at(lastRun) = 255; }, {}, {}, 3},
        {"the last run counts 0, that is 256", asIs, [&](Bytes &b) { b.at(lastRun) = 0; }, {}, {}, 3},
        // The edge ZZT keeps around the field, and past its corner: no object stands there,
        // and element 3, bound to element 1, gives its program.
        {"status elements outside the field",
         [](zf::World &w) {
             w.boards[0].stats[1].x = 0;
             w.boards[0].stats[2].x = 61, w.boards[0].stats[2].y = 26;
         },
         unpatched,
         {},
         {"board 0, element 1 has a program but stands on no object or scroll: ignored",
          "board 0, element 2 has a program but stands on no object or scroll: ignored"},
         2},
        // The last program of the file claims far more than is left.
        {"a program length past the end of the file",
         [](zf::World &w) { w.boards[1].stats[1].length = 30000; },
         unpatched,
         {"board 1: program of element 1 cut short (15 of 30000 bytes)"},
         {},
         3},
        // "@Two" takes its 13 bytes and element 3's 33 as its program; board 1 reads whole.
        {"a program length past the end of its board",
         [](zf::World &w) { w.boards[0].stats[2].length = 1000; },
         unpatched,
         {"board 0: program of element 2 cut short (46 of 1000 bytes)", "board 0: status elements end after 3 of 4"},
         {},
         3},
        {"a binding to element -32768",
         [](zf::World &w) { w.boards[0].stats[3].length = -32768; },
         unpatched,
         {"board 0, element 3 (object) is bound to element 32768, which gives it no program: skipped"},
         {},
         3},
        {"a binding past the last element",
         [](zf::World &w) { w.boards[0].stats[3].length = -151; },
         unpatched,
         {"board 0, element 3 (object) is bound to element 151, which gives it no program: skipped"},
         {},
         3},
        {"a negative status element count",
         [](zf::World &w) { w.boards[0].statCountWord = -1; },
         unpatched,
         {"board 0: negative status element count"},
         {},
         1},
        {"more status elements counted than the board holds",
         [](zf::World &w) { w.boards[1].statCountWord = 150; },
         unpatched,
         {"board 1: status elements end after 2 of 151"},
         {},
         3},
        // Board 0 swallows board 1 and reads whole.
        {"a board size word that claims the next board too",
         [](zf::World &w) { w.boards[0].sizeWord = 462 + 2 + 373; },
         unpatched,
         {"board 1 and after missing: the header claims 2 boards, the file holds 1"},
         {},
         2},
        // Board 0 ends before the program of "@Two" (still "@One" and an empty "@Two"), so
        // board 1 starts there: its size word is "@T", 0x5440, and 419 bytes follow it.
        {"a board size word 46 bytes short",
         [](zf::World &w) { w.boards[0].sizeWord = 462 - 46; },
         unpatched,
         {"board 0: program of element 2 cut short (0 of 13 bytes)", "board 0: status elements end after 3 of 4",
          "board 1 cut short: 21568 bytes claimed, 419 present"},
         {},
         2,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zf::World described = intact;
        c.describe(described);
        Bytes bytes = zf::worldBytes(described);
        c.patch(bytes);
        const WorldDump d = dumpWorld(bytes);
        ASSERT_TRUE(d.readable);
        if (c.junkFollows) {
            ASSERT_GE(d.skipped.size(), c.skipped.size());
            EXPECT_EQ(
                std::vector<std::string>(d.skipped.begin(), d.skipped.begin() + static_cast<long>(c.skipped.size())),
                c.skipped);
            EXPECT_GE(d.programs, c.programs);
        } else {
            EXPECT_EQ(d.skipped, c.skipped);
            EXPECT_EQ(d.notes, c.notes);
            EXPECT_EQ(d.programs, c.programs);
        }
    }
}

// Cut and spoilt copies of a big world: the dumper reads what it can and never runs past
// the input (the sanitizer builds catch the reads, this catches the crashes and hangs).
TEST(WorldDumper, CutAndSpoiltWorlds) {
    const Bytes harbour = testWorld("HARBOUR.ZZT");
    ASSERT_GT(harbour.size(), 512u);
    for (std::size_t cut = 0; cut < harbour.size(); cut += 197) {
        const WorldDump d = dumpWorld(Bytes(harbour.begin(), harbour.begin() + static_cast<long>(cut)));
        if (cut < 512) {
            EXPECT_FALSE(d.readable) << cut;
        } else {
            EXPECT_TRUE(d.readable);
            EXPECT_FALSE(d.skipped.empty()) << cut;
        }
    }
    std::mt19937 gen(1234);
    for (int round = 0; round < 300; ++round) {
        Bytes spoilt = harbour;
        for (int k = 0; k < 20; ++k) spoilt[512 + gen() % (spoilt.size() - 512)] = static_cast<std::uint8_t>(gen());
        const WorldDump d = dumpWorld(spoilt);
        EXPECT_TRUE(d.readable);
        items(d.text);
    }
    for (const Bytes &odd : {Bytes{}, Bytes{0xFF}, Bytes{0xFE, 0xFF, 0, 0}, Bytes(512, 0)}) {
        const WorldDump d = dumpWorld(odd);
        EXPECT_FALSE(d.readable && d.boards > 0 && d.programs > 0);
    }
}

#ifndef _WIN32
TEST(Zztff, ProgramExitCodesAndFiles) {
    test::TempDir dir;
    const fs::path harbour = testWorldPath("HARBOUR.ZZT");
    ASSERT_TRUE(fs::exists(harbour)) << "fixture " << harbour.string() << " missing";
    // No arguments: temp.zzt to temp.txt in the working folder.
    fs::copy_file(harbour, dir.path() / "temp.zzt");
    EXPECT_EQ(runZztff(dir.path(), ""), 0);
    const Bytes world = testWorld("HARBOUR.ZZT");
    const auto dump = readFile(dir.path() / "temp.txt", kMaxDumpBytes);
    ASSERT_TRUE(dump) << dump.message();
    EXPECT_EQ(asChars(*dump), dumpWorld(world).text);

    EXPECT_EQ(runZztff(dir.path(), "'" + harbour.string() + "' out.txt"), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "out.txt"));
    // Something skipped: still a dump, exit code 2 (1 is bad input, as with cantobox).
    test::save(dir.path() / "CUTSHORT.ZZT", test::cutShortWorld().bytes);
    EXPECT_EQ(runZztff(dir.path(), "CUTSHORT.ZZT cut.txt"), 2);
    EXPECT_TRUE(fs::exists(dir.path() / "cut.txt"));
    EXPECT_NE(test::readText(dir.path() / "zztff.err").find("left out (listed above as skipped)"), std::string::npos);
    // Nothing to dump: no dump, exit code 2.
    std::ofstream(dir.path() / "junk.zzt") << "not a world";
    EXPECT_EQ(runZztff(dir.path(), "junk.zzt junk.txt"), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "junk.txt"));
    EXPECT_EQ(runZztff(dir.path(), "missing.zzt"), 1);
    EXPECT_EQ(runZztff(dir.path(), "a b c"), 1);
    // A dump named like the world would destroy it.
    EXPECT_EQ(runZztff(dir.path(), "temp.zzt ./temp.zzt"), 1);
    EXPECT_EQ(test::readBytes(dir.path() / "temp.zzt"), world);
    // WORLD alone: the dump goes beside it.
    fs::copy_file(harbour, dir.path() / "HARBOUR.ZZT");
    EXPECT_EQ(runZztff(dir.path(), "HARBOUR.ZZT"), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "HARBOUR.txt"));
}

// Input that never ends or cannot be a world is refused at the world size limit, with a
// message, and nothing is dumped.
TEST(Zztff, EndlessHugeOrOddInputGetsAMessage) {
    test::TempDir dir;
    {
        std::ofstream sparse(dir / "huge.zzt", std::ios::binary);
        sparse.seekp(static_cast<std::streamoff>(zzt::kMaxWorldBytes));
        sparse.put('\0'); // one byte over the limit
    }
    fs::create_directory(dir / "folder.zzt");
    struct Case {
        std::string command;
        const char *says;
    };
    std::vector<Case> cases = {
        {"huge.zzt out.txt", "larger than 8 MiB"},
        {"folder.zzt out.txt", "is a directory"},
        {"/dev/stdin out.txt < /dev/zero", "larger than 8 MiB"},
        {"/dev/urandom out.txt", "larger than 8 MiB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(runZztff(dir.path(), c.command), 1);
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
        const std::string err(asChars(test::readBytes(dir / "zztff.err")));
        EXPECT_NE(err.find("zztff: cannot read"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // A pipe that keeps coming: the shell's writer stops when zztff has had enough.
    EXPECT_EQ(std::system(("cd '" + dir.path().string() + "' && yes | '" + std::string(CBX_APP_DIR) +
                           "/zztff' /dev/stdin out.txt 2>zztff.err")
                              .c_str()) != 0,
              true);
    EXPECT_NE(std::string(asChars(test::readBytes(dir / "zztff.err"))).find("larger than 8 MiB"), std::string::npos);
}
#endif
