// Whole ripper runs in a throw-away application folder, with a stand-in shell whose
// "dumper" writes a prepared dump or runs the real dumper.

#include "tools/ripper.h"
#include "tools/ripscanner.h"
#include "tools/worlddump.h"
#include "files/boardexport.h"
#include "files/songfile.h"
#include "fakes.h"
#include "fixtures.h"
#include "tempdir.h"
#include "toolfiles.h"
#include "worldreading.h"
#include "worlds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace cbx;
using cbx::test::readText;
namespace fs = std::filesystem;

namespace {
// Binary mode keeps the "\r\n" in the test data byte for byte on every system. The stream closes
// when the function returns, so the run that follows reads the whole text. An existing file is
// replaced.
void writeText(const fs::path &p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}
// Sorted because a directory iterator gives its entries in no fixed order, and the tests compare
// whole lists. Folders and links are listed as well as plain files. A folder that cannot be opened
// gives an empty list, so an empty result does not prove that the folder exists.
std::vector<std::string> listing(const fs::path &dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Three programs, two of them with music. The first has a name line and quoted lines: a line
// holding a comma or a quote is wrapped in quotes with inner quotes doubled, so "say ""hi"""
// stands for say "hi". The second has no #play line and must give no file. The third is a scroll
// with #PLAY in capitals, which must be found all the same.
const char *kTwoSongs = "world: x (1 boards)\r\n"
                        "board header 0: Title\r\n"
                        "Object 1: object on board 0 at x 1 y 1\r\n"
                        "program: 3 lines\r\n"
                        "@one\r\n"
                        "\"#play c, d\"\r\n"
                        "\"say \"\"hi\"\"\"\r\n"
                        "end object\r\n"
                        "Object 2: object on board 0 at x 2 y 1\r\n"
                        "program: 1 lines\r\n"
                        "no music\r\n"
                        "end object\r\n"
                        "Object 3: scroll on board 0 at x 3 y 1\r\n"
                        "program: 1 lines\r\n"
                        "#PLAY e\r\n"
                        "end object\r\n";

// An application folder with the ripper's start script and a world to rip.
struct RipFixture {
    // Declared before paths, which is built from its folder; members are initialized in the order
    // they are declared.
    test::TempDir dir;
    AppPaths paths{dir.path()};
    test::FakeShell shell;
    std::vector<std::string> statuses;
    int pumps = 0;
    int dumperStarts = 0;
    std::function<void()> onDumperStarted;
    // The callbacks capture this, so a fixture has to stay where it was built: a copy or a move
    // would leave them pointing at the old object. It stands after paths and shell because its
    // initializer uses both.
    RipEnvironment env{paths,
                       shell,
                       [this](const std::string &s) {
                           // Equal messages in a row are kept once, so a message repeated while
                           // the run waits does not make the expected list depend on the number of
                           // polls. The same text is stored again once another message has come
                           // between.
                           if (statuses.empty() || statuses.back() != s) statuses.push_back(s);
                       },
                       [this] { ++pumps; },
                       [this] {
                           // Counted before the hook runs. The hook lets a test look at the disk
                           // at the moment the run reports that the dumper was started.
                           ++dumperStarts;
                           if (onDumperStarted) onDumperStarted();
                       },
                       2000,
                       false};
    fs::path world = dir.path() / "world.zzt";

    // Sets up the least a text run needs: the start script and a world to copy. The world's
    // content does not matter here, since the prepared dump is written whatever the copy holds.
    RipFixture() {
        fs::create_directories(dir.path() / "ripper");
        writeText(dir.path() / "ripper" / "zztff.sh", "#!/bin/sh\n");
        writeText(world, "a world");
    }
    fs::path ripper(const char *name) const { return dir.path() / "ripper" / name; }
    // The relative name may hold a subfolder, as in "game/game1.txt"; an empty one gives the
    // "ripped" folder itself.
    fs::path ripped(const std::string &rel) const { return dir.path() / "ripped" / rel; }
    // The dumper stand-in: writes `dump` when it finishes.
    void dumperWrites(std::string dump) {
        // The dump is captured by value because the parameter is gone by the time the shell calls
        // this. The check inside proves that the world copy is in place when the dumper does its
        // work, which could not be seen afterwards, as the run removes it.
        shell.run = [this, dump] {
            EXPECT_TRUE(fs::exists(ripper("temp.zzt")));
            writeText(ripper("temp.txt"), dump);
        };
    }
    // The run may change the game name in the request, so it is read back afterwards into
    // lastName. With 36 songs under "game" it comes back as "game2".
    Result<RipOutcome> rip(const std::string &game, FileKind kind = FileKind::Txt) {
        RipRequest request{world.string(), game, kind};
        auto outcome = runRip(request, env);
        lastName = request.gameName;
        return outcome;
    }
    // Both files are checked, the world copy and the dump, because a run has to clear up after
    // success and after failure alike.
    bool tempFilesGone() const { return !fs::exists(ripper("temp.zzt")) && !fs::exists(ripper("temp.txt")); }
    std::string lastName;
};
} // namespace

TEST(RipRun, TextFilesFromAPreparedDump) {
    RipFixture f;
    f.dumperWrites(kTwoSongs);
    const auto o = f.rip("game");
    ASSERT_TRUE(o.ok());
    // Saved names carry no extension and follow the order of the dump. The program without music
    // uses up no number, so the scroll becomes game2.
    EXPECT_EQ(o->report.saved, (std::vector<std::string>{"game1", "game2"}));
    EXPECT_EQ(listing(f.ripped("game")), (std::vector<std::string>{"game1.txt", "game2.txt"}));
    // The quoting of the dump is undone: the outer quotes are gone and the doubled ones are single
    // again, while the comma stays.
    EXPECT_EQ(readText(f.ripped("game/game1.txt")), "@one\r\n#play c, d\r\nsay \"hi\"\r\n");
    EXPECT_EQ(readText(f.ripped("game/game2.txt")), "#PLAY e\r\n");
    EXPECT_TRUE(f.tempFilesGone());

    // The dumper was started through its script, in the ripper folder.
    ASSERT_EQ(f.shell.started.size(), 1u);
    EXPECT_EQ(f.shell.started[0].program, "/bin/sh");
    EXPECT_EQ(f.shell.started[0].args, std::vector<std::string>{f.ripper("zztff.sh").string()});
    EXPECT_EQ(fs::path(f.shell.started[0].workingDir), f.dir.path() / "ripper");
    EXPECT_EQ(f.dumperStarts, 1);
    EXPECT_EQ(o->trouble(), "");
    // The whole sequence is compared, so an added, missing or reordered message fails here.
    // "Reading file..." comes back after each song that was found, and the last message names the
    // folder with its full path.
    EXPECT_EQ(f.statuses, (std::vector<std::string>{"Waiting for zztff to finish...", "Reading file...",
                                                    "Found music, saving it as game1", "Reading file...",
                                                    "Found music, saving it as game2", "Reading file...",
                                                    "Done. 2 songs added to " + f.ripped("game").string() + "."}));
}

TEST(RipRun, WaitsForTheDumperAfterTheOk) {
    RipFixture f;
    f.dumperWrites(kTwoSongs);
    f.shell.pollsUntilDone = 5; // still running when the OK comes
    // Starts as true so that the check below also fails if the hook is never called.
    bool dumpThereAtOk = true;
    f.onDumperStarted = [&] { dumpThereAtOk = fs::exists(f.ripper("temp.txt")); };
    const auto o = f.rip("game");
    EXPECT_FALSE(dumpThereAtOk);
    EXPECT_EQ(o->report.saved.size(), 2u);
    // A lower bound and not an exact count: the test needs to know that the program's events were
    // served while the run waited, not how often.
    EXPECT_GE(f.pumps, 4);
}

TEST(RipRun, ReusesTheGameFolderAndKeepsItsFiles) {
    RipFixture f;
    fs::create_directories(f.ripped("game"));
    // A taken name is passed over whatever the file holds. The 500 bytes are longer than any song
    // in the dump, so even a write over just the start of the file would show.
    writeText(f.ripped("game/game1.txt"), std::string(500, 'z'));
    writeText(f.ripped("game/other.txt"), "kept");
    f.dumperWrites(kTwoSongs);
    const auto o = f.rip("game");
    EXPECT_EQ(o->report.saved, (std::vector<std::string>{"game2", "game3"}));
    EXPECT_EQ(readText(f.ripped("game/game1.txt")), std::string(500, 'z'));
    EXPECT_EQ(readText(f.ripped("game/game2.txt")), "@one\r\n#play c, d\r\nsay \"hi\"\r\n");
    EXPECT_EQ(readText(f.ripped("game/other.txt")), "kept");
    EXPECT_EQ(f.statuses.back(), "Done. 2 songs added to " + f.ripped("game").string() + ".");
}

// Two rips under one name, of every kind: the second keeps every file of the first.
TEST(RipRun, RippingTwiceKeepsTheFirstRip) {
    for (FileKind kind : {FileKind::Cbx, FileKind::Txt}) {
        SCOPED_TRACE(writtenExtension(kind));
        RipFixture f;
        std::string dump;
        // A stem has room for 35 names, 1 to 9 and then A to Z. The 36th song therefore moves on
        // to the stem "game2" and becomes game21.
        for (int i = 0; i < 36; ++i) dump += "program\r\n#play c\r\nend object\r\n";
        f.dumperWrites(dump);
        (void)f.rip("game", kind);
        EXPECT_EQ(f.lastName, "game2");
        std::map<std::string, std::string> first;
        for (const auto &name : listing(f.ripped("game"))) first[name] = readText(f.ripped("game/" + name));
        ASSERT_EQ(first.size(), 36u);

        // The second run starts again from "game". It finds game1 to gameZ taken, moves to the
        // stem "game2", finds game21 taken as well, and so saves its two songs as game22 and
        // game23.
        f.dumperWrites("program\r\n#play d\r\nend object\r\nprogram\r\n#play e\r\nend object\r\n");
        const auto again = f.rip("game", kind);
        EXPECT_EQ(again->report.saved, (std::vector<std::string>{"game22", "game23"}));
        EXPECT_EQ(f.lastName, "game2");
        // Bytes are compared and not just names, so a file that was replaced under its old name
        // would be caught. The total below is then 36 old files and 2 new ones.
        for (const auto &[name, bytes] : first) EXPECT_EQ(readText(f.ripped("game/" + name)), bytes) << name;
        EXPECT_EQ(listing(f.ripped("game")).size(), 38u);
        EXPECT_EQ(f.statuses.back(), "Done. 2 songs added to " + f.ripped("game").string() + ".");
    }
}

TEST(RipRun, StemGrowsPastZ) {
    RipFixture f;
    std::string dump = "board header 0: x\r\n";
    for (int i = 0; i < 37; ++i) dump += "program\r\n#play c\r\nend object\r\n";
    dump += "program\r\n#play d\r\n"; // still open at the end: not saved
    f.dumperWrites(dump);
    const auto o = f.rip("game");
    // An ASSERT, because the index 35 below would be out of range in a shorter list.
    ASSERT_EQ(o->report.saved.size(), 37u);
    EXPECT_TRUE(o->report.programLeftOpen);
    // Index 35 is the 36th song: nine digits and 26 letters cover the first 35, and the next takes
    // number 1 on the stem "game2".
    EXPECT_EQ(o->report.saved[35], "game21");
    EXPECT_EQ(f.lastName, "game2");
    // Every file lands in the folder named at the start of the run.
    EXPECT_TRUE(fs::exists(f.ripped("game/game21.txt")));
    EXPECT_TRUE(fs::exists(f.ripped("game/game22.txt")));
    EXPECT_EQ(listing(f.ripped("game")).size(), 37u);
    // A second run starts counting again, and the open program is gone.
    f.dumperWrites("program\r\n#play e\r\nend object\r\n");
    // The name the first run ended with now names the folder too. The song is again called game21,
    // but it lies in "ripped/game2" and so does not meet the game21 in "ripped/game".
    const auto again = f.rip(f.lastName);
    EXPECT_EQ(again->report.saved, std::vector<std::string>{"game21"});
    EXPECT_EQ(readText(f.ripped("game2/game21.txt")), "#play e\r\n");
}

TEST(RipRun, BadGameNamesStopBeforeAnything) {
    // An empty name, the two dot names, and names with a separator. The backslash is refused on
    // every system, although a POSIX file name may contain one.
    for (const char *name : {"", ".", "..", "../../x", "a/b", "a\\b"}) {
        SCOPED_TRACE(name);
        RipFixture f;
        f.dumperWrites(kTwoSongs);
        // The temporary folder's parent is shared with other programs: only a file the run
        // could have made there counts.
        const bool outsideBefore = fs::exists(f.dir.path().parent_path() / "x");
        // From the "ripped" folder, "../../x" leads to x beside the temporary folder. That is why
        // the checks below look there as well as inside the application folder.
        const auto o = f.rip(name);
        EXPECT_FALSE(o.ok());
        EXPECT_TRUE(f.shell.started.empty());
        EXPECT_FALSE(fs::exists(f.ripper("temp.zzt")));
        // Not even the "ripped" folder may be made: the name is refused before the disk is
        // touched.
        EXPECT_FALSE(fs::exists(f.dir.path() / "ripped"));
        EXPECT_FALSE(fs::exists(f.dir.path() / "x"));
        EXPECT_EQ(fs::exists(f.dir.path().parent_path() / "x"), outsideBefore);
        EXPECT_EQ(f.dumperStarts, 0);
        EXPECT_NE(o.message().find("\"ripped\""), std::string::npos);
        EXPECT_EQ(f.statuses.back(), "Ripping stopped.");
    }
}

TEST(RipRun, FailuresAreToldAndCleanedUp) {
    // A case changes one thing in a fixture that would otherwise succeed. The field started tells
    // whether the run gets as far as asking the shell for the dumper.
    struct Case {
        const char *name;
        std::function<void(RipFixture &)> arrange;
        std::string messageStart;
        bool started;
    };
    // The first two cases fail before the shell is asked. A dumper that cannot start still counts
    // as started, since the fake shell records the request. The folder cases come after the dump,
    // so they also prove that the temporary files are removed late in a run.
    const Case cases[] = {
        {"world cannot be copied", [](RipFixture &f) { f.world = f.dir.path() / "None selected"; }, "The world ",
         false},
        {"start script missing", [](RipFixture &f) { fs::remove(f.ripper("zztff.sh")); }, "The start script of zztff",
         false},
        {"dumper cannot start", [](RipFixture &f) { f.shell.canStart = false; }, "zztff could not be started", true},
        {"dumper fails", [](RipFixture &f) { f.shell.exitCode = 1; }, "zztff could not dump the world", true},
        {"dumper crashes", [](RipFixture &f) { f.shell.exitCode = -1; }, "zztff could not dump the world", true},
        {"dumper never ends",
         [](RipFixture &f) {
             // Minus one means that the dumper never finishes. The time limit goes down from 2000
             // to 100 milliseconds so that the test does not sit out the full wait.
             f.shell.pollsUntilDone = -1;
             f.env.dumperTimeoutMs = 100;
         },
         "zztff did not finish within", true},
        {"no dump", [](RipFixture &f) { f.shell.run = nullptr; }, "zztff wrote no dump", true},
        {"empty dump", [](RipFixture &f) { f.dumperWrites(""); }, "zztff wrote no dump", true},
        {"game folder blocked", [](RipFixture &f) { writeText(f.dir.path() / "ripped", "a file"); }, "The folder ",
         true},
        // A folder that cannot even be looked at, also for root: "ripped" is a link to itself.
        {"ripped folder unreadable", [](RipFixture &f) { fs::create_symlink("ripped", f.dir.path() / "ripped"); },
         "The folder ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RipFixture f;
        f.dumperWrites(kTwoSongs);
        // Has to come after dumperWrites, because some cases replace shell.run and would otherwise
        // be overwritten.
        c.arrange(f);
        const auto o = f.rip("game");
        EXPECT_FALSE(o.ok());
        EXPECT_EQ(f.shell.started.size(), c.started ? 1u : 0u);
        const std::string &told = o.message();
        // A reverse search limited to position 0 finds the text only at the very start, so this
        // tests how the message begins. The rest, such as a path, is left open.
        EXPECT_EQ(told.rfind(c.messageStart, 0), 0u) << told;
        EXPECT_TRUE(f.tempFilesGone());
        EXPECT_EQ(f.statuses.back(), "Ripping stopped.");
        // With "ripped" linked to itself the lookup fails, and the form of exists without an error
        // code would throw there. This one returns false.
        std::error_code unreadable;
        EXPECT_FALSE(fs::exists(f.ripped("game/game1.txt"), unreadable));
        // Exit code 2 is zztff's "nothing dumped": say what that may mean.
        if (f.shell.exitCode == 2) {
            EXPECT_NE(told.find("Either the file is no ZZT world"), std::string::npos) << told;
        }
    }
}

// A game name longer than a file name may be: the folder cannot be looked at, and the run
// says so instead of ending the program.
TEST(RipRun, GameNameTooLongForAFolderIsTold) {
    RipFixture f;
    f.dumperWrites(kTwoSongs);
    // 300 characters are more than the 255 that common file systems allow for one name. Nothing
    // else is wrong with the name, so it is the folder that fails and not the check of the name.
    const std::string name(300, 'g');
    const auto o = f.rip(name);
    EXPECT_FALSE(o.ok());
    EXPECT_EQ(o.message().rfind("The folder ", 0), 0u) << o.message();
    EXPECT_NE(o.message().find("could not be created"), std::string::npos);
    EXPECT_TRUE(f.tempFilesGone());
    EXPECT_EQ(f.statuses.back(), "Ripping stopped.");
}

TEST(RipRun, FilesThatCannotBeSavedAreListed) {
    RipFixture f;
    // The extra program comes first, and its second line is 66 characters long, "#play " and 60
    // notes. Saving it as a song file fails on that line, while the two songs after it must still
    // be saved.
    f.dumperWrites("program\r\n@x\r\n#play " + std::string(60, 'c') + "\r\nend object\r\n" + kTwoSongs);
    const auto o = f.rip("game", FileKind::Cbx);
    // A song that cannot be written does not fail the run: the outcome is ok and the loss is told
    // by trouble(). The failed song keeps its number, so the next ones are game2 and game3.
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(o->report.saved, (std::vector<std::string>{"game2", "game3"}));
    EXPECT_EQ(o->trouble().rfind("Some music could not be saved:\n  game1.cbx: Code line 2", 0), 0u) << o->trouble();
    EXPECT_EQ(f.statuses.back(), "Done. 2 songs added to " + f.ripped("game").string() + ".");
    EXPECT_TRUE(f.tempFilesGone());
}

TEST(RipRun, PartialDumpIsRippedWithANote) {
    RipFixture f;
    f.dumperWrites(kTwoSongs);
    // With a dump present, exit code 2 lets the run go on and leaves a note in trouble(). The exit
    // codes 1 and -1 stop the run instead, as FailuresAreToldAndCleanedUp shows.
    f.shell.exitCode = 2;
    const auto o = f.rip("game");
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(o->report.saved.size(), 2u);
    EXPECT_EQ(o->trouble(), "zztff could not read all of the world, so music in what it skipped is missing.");
    EXPECT_EQ(f.statuses.back(), "Done. 2 songs added to " + f.ripped("game").string() + ".");
}

// The user's world bears the name of one of the run's own temporary files. Going on would write
// over it or delete it in the cleanup, so the run has to stop before the dumper and leave the
// file's content as it was.
TEST(RipRun, WorldInsideTheRipperFolderIsRefused) {
    for (const char *temp : {"temp.zzt", "temp.txt"}) {
        SCOPED_TRACE(temp);
        RipFixture f;
        writeText(f.ripper(temp), "the user's own world");
        f.world = f.ripper(temp);
        f.dumperWrites(kTwoSongs);
        (void)f.rip("game");
        EXPECT_TRUE(f.shell.started.empty());
        EXPECT_EQ(readText(f.ripper(temp)), "the user's own world");
    }
}

TEST(RipRun, SongFilesAndBoards) {
    RipFixture f;
    f.dumperWrites(kTwoSongs);
    (void)f.rip("songs", FileKind::Cbx);
    EXPECT_EQ(listing(f.ripped("songs")), (std::vector<std::string>{"songs1.cbx", "songs2.cbx"}));
    // The file opens with the title's length as two bytes, low byte first: 0b 00 is 11, the length
    // of "songs1: one". The expected text below is built with an explicit size of 13 because it
    // holds a zero byte.
    const std::string song = readText(f.ripped("songs/songs1.cbx"));
    // Titled by the file and the object, not all alike.
    EXPECT_EQ(song.substr(0, 13), std::string("\x0b\0songs1: one", 13));
    EXPECT_EQ(song[69], 3);
    EXPECT_EQ(song.substr(191, 10), "#play c, d");

    // Filled with one repeated byte, so that whatever the export changes in the template stands
    // out.
    std::string templ(363, '\x11');
    writeText(f.dir.path() / "cbx.dat", templ);
    f.dumperWrites(kTwoSongs);
    (void)f.rip("boards", FileKind::Brd);
    // Two fields differ from the template, both low byte first. At offset 353 stands the code
    // length: 14 00 is 20, from 11 bytes for the #play line and 9 for the say line, each with its
    // carriage return. At offset 0 stands the size after that field itself: 7D 01 is 381, which is
    // 363 + 20 - 2. The name line @one is not part of the code.
    EXPECT_EQ(readText(f.ripped("boards/boards1.brd")), std::string("\x7D\x01") + templ.substr(2, 351) +
                                                            std::string("\x14\x00", 2) + templ.substr(355) +
                                                            "#play c, d\rsay \"hi\"\r");
    // The scroll has a single line, and a board takes the first line as the name. No code is left,
    // so the file is as long as the template.
    EXPECT_EQ(readText(f.ripped("boards/boards2.brd")).size(), 363u);
    EXPECT_TRUE(f.tempFilesGone());
}

// A missing and a wrongly sized template are both found before the dumper is started, so the user
// does not wait for a dump that could not be used.
TEST(RipRun, BoardsNeedTheTemplate) {
    RipFixture f;
    f.dumperWrites(kTwoSongs);
    const auto missing = f.rip("game", FileKind::Brd);
    writeText(f.dir.path() / "cbx.dat", "short");
    const auto damaged = f.rip("game", FileKind::Brd);
    EXPECT_TRUE(f.shell.started.empty());
    ASSERT_FALSE(missing.ok());
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(missing.message().rfind("The board template ", 0), 0u);
    EXPECT_NE(damaged.message().find("damaged (5 bytes instead of 363)"), std::string::npos);
}

// HARBOUR.ZZT ripped as text through the real dumper: one file per program with a line that
// begins with "#play", each holding that program's lines exactly.
TEST(RipRun, HarbourAsTextThroughTheDumper) {
    RipFixture f;
    f.world = test::testWorldPath("HARBOUR.ZZT");
    const Bytes harbour = test::testWorld("HARBOUR.ZZT");
    ASSERT_FALSE(harbour.empty());
    // Dumps the copy the run made and not the original, so the copying is tested too. The ASSERT
    // leaves just this lambda; the run then finds no dump and fails at the check after it.
    f.shell.run = [&f] {
        const Bytes world = test::readBytes(f.ripper("temp.zzt"));
        ASSERT_FALSE(world.empty());
        writeText(f.ripper("temp.txt"), dumpWorld(world).text);
    };
    const auto o = f.rip("harbour");
    ASSERT_TRUE(o.ok());

    std::error_code ec;
    // The expected files come from a separate plain reading of the world, not from the dump, so a
    // mistake in the dumper cannot hide in both sides.
    const test::PlainWorld plain = test::plainReading(harbour);
    std::vector<std::vector<std::string>> music;
    int cycled = 0;
    for (const auto &p : plain.programs)
        for (const auto &l : p.lines)
            if (beginsWith(l, "#play", true)) {
                music.push_back(p.lines);
                // An object of another cycle gets a #cycle line: HARBOUR's object of cycle 1, and
                // its music scroll (cycle 1, as every scroll).
                if (p.cycle != 3 && p.cycle > 0) {
                    // The #cycle line goes after a name line, or first if there is none, so that
                    // "@name" stays at the top where it names the object.
                    const bool named = !p.lines.empty() && p.lines[0].starts_with('@');
                    music.back().insert(music.back().begin() + (named ? 1 : 0), "#cycle " + std::to_string(p.cycle));
                    ++cycled;
                }
                // One #play line is enough. Without the break a program would be added once for
                // every such line.
                break;
            }
    EXPECT_EQ(cycled, 2);
    EXPECT_EQ(o->report.cycled, 2u);
    ASSERT_EQ(music.size(), 21u); // 20 objects and one scroll
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(o->report.saved.size(), music.size());
    EXPECT_EQ(listing(f.ripped("harbour")).size(), music.size());
    int commas = 0, quotes = 0;
    for (std::size_t i = 0; i < music.size(); ++i) {
        std::string expected;
        for (const auto &l : music[i]) {
            expected += l + "\r\n";
            commas += l.find(',') != std::string::npos;
            quotes += l.find('"') != std::string::npos;
        }
        EXPECT_EQ(readText(f.ripped("harbour/" + o->report.saved[i] + ".txt")), expected) << o->report.saved[i];
    }
    // Makes sure that the world really holds lines with commas and quotes. Without them the
    // comparison above would say nothing about the dump's quoting.
    EXPECT_GT(commas, 0);
    EXPECT_GT(quotes, 0);
    EXPECT_EQ(o->report.saved.front(), "harbour1");
    // The 21st name: nine digits, and then L as the twelfth letter.
    EXPECT_EQ(o->report.saved.back(), "harbourL");
}

// Songs play at the cycle of a new object: a program of an object of another cycle gets a
// #cycle line first, through the dumper and the ripper, in every kind of file.
TEST(RipRun, ObjectsOfAnotherCycleKeepIt) {
    RipFixture f;
    const Bytes world = test::cycleWorld();
    // Dumps the cycle world directly and does not read the copy, so the fixture's own short world
    // file is good enough as the run's input. Capturing by reference works because the world
    // outlives the runs below.
    f.shell.run = [&f, &world] { writeText(f.ripper("temp.txt"), dumpWorld(world).text); };
    const auto text = f.rip("cyc");
    ASSERT_TRUE(text.ok());
    ASSERT_EQ(text->report.saved, (std::vector<std::string>{"cyc1", "cyc2", "cyc3", "cyc4", "cyc5"}));
    const std::pair<const char *, const char *> expected[] = {
        {"cyc1.txt", "@fast\r\n#cycle 1\r\n#play cdef\r\n"},
        {"cyc2.txt", "@usual\r\n#play g\r\n"},
        {"cyc3.txt", "@still\r\n#play a\r\n"}, // never runs: no #cycle line can say so
        {"cyc4.txt", "@own\r\n#cycle 5\r\n#play b\r\n"},
        {"cyc5.txt", "#cycle 9\r\n#play c\r\n#play d\r\n"}, // no name line: first of all
    };
    for (const auto &[file, lines] : expected) EXPECT_EQ(readText(f.ripped(std::string("cyc/") + file)), lines) << file;
    // Three of the expected files hold a #cycle line but the report counts two, so the count is
    // not simply the number of files with such a line.
    EXPECT_EQ(text->report.cycled, 2u);
    EXPECT_NE(f.statuses.back().find(" 2 of them start with a #cycle line"), std::string::npos) << f.statuses.back();

    // A song file and a board take the first line as the name line, whatever it holds.
    const auto songs = f.rip("song", FileKind::Cbx);
    ASSERT_TRUE(songs.ok());
    // Here the #cycle line goes second even without a name line, since in first place it would be
    // taken as the name and lost. The fifth program shows it: "#play c" fills the name's place and
    // is read back as "@", followed by "#cycle 9" and "#play d".
    for (const auto &[file, lines] :
         {std::pair<const char *, std::vector<std::string>>{"song/song1.cbx", {"@", "#cycle 1", "#play cdef"}},
          {"song/song5.cbx", {"@", "#cycle 9", "#play d"}}}) {
        const auto song = readSongFile(f.ripped(file), "@");
        ASSERT_TRUE(song.ok()) << song.message();
        EXPECT_EQ(song->song.lines, lines) << file;
    }
    writeText(f.dir.path() / "cbx.dat", std::string(boardexport::kTemplateSize, '\x11'));
    const auto boards = f.rip("board", FileKind::Brd);
    ASSERT_TRUE(boards.ok());
    // The code follows the template directly. Its lines end in a lone carriage return, and the
    // name line @fast is left out.
    EXPECT_EQ(readText(f.ripped("board/board1.brd")).substr(boardexport::kTemplateSize), "#cycle 1\r#play cdef\r");
}

TEST(RipRun, DumperCommandPerSystem) {
    const AppPaths paths(fs::path("/app"));
    // The system is an argument, so both commands can be tested on any machine. The batch file is
    // itself the program to start, while the shell script is handed to /bin/sh and so does not
    // need to be marked executable.
    const DumperCommand windows = dumperCommand(paths, true);
    EXPECT_EQ(windows.script, fs::path("/app") / "ripper" / "zztff.bat");
    EXPECT_EQ(windows.program, windows.script.string());
    EXPECT_TRUE(windows.args.empty());
    const DumperCommand posix = dumperCommand(paths, false);
    EXPECT_EQ(posix.script, fs::path("/app") / "ripper" / "zztff.sh");
    EXPECT_EQ(posix.program, "/bin/sh");
    EXPECT_EQ(posix.args, std::vector<std::string>{posix.script.string()});
}

// An installed copy (here an application folder the user may not write to): the world copy
// and the dump go to the run's private folder, the songs to the user's data folder, and
// nothing is written beside the program.
TEST(RipRun, InstalledCopyRipsIntoTheUsersFolders) {
    test::TempDir dir;
    const fs::path app = dir / "app", home = dir / "home", runtime = dir / "run";
    for (const fs::path &p : {app / "ripper", home, runtime}) fs::create_directories(p);
    writeText(app / "cbx.dat", "template");
    writeText(app / "ripper" / "zztff.sh", "#!/bin/sh\n");
    const fs::path world = dir / "world.zzt";
    writeText(world, "a world");
    // The environment is passed in, so the user's real folders play no part. The function answers
    // false for every folder it is asked about, which makes this an installed copy although the
    // temporary folder can in fact be written to.
    const AppPaths paths = AppPaths::forProgramFolder(app, PathEnvironment{home.string(), "", "", runtime.string(), ""},
                                                      [](const fs::path &) { return false; });
    ASSERT_EQ(paths.mode(), PathMode::Installed);

    test::FakeShell shell;
    const fs::path work = paths.workFolder();
    shell.run = [&] {
        EXPECT_TRUE(fs::exists(work / "temp.zzt"));
        writeText(work / "temp.txt", kTwoSongs);
    };
    RipEnvironment env{paths, shell, [](const std::string &) {}, [] {}, [] {}, 2000, false};
    RipRequest request{world.string(), "game", FileKind::Txt};
    ASSERT_TRUE(runRip(request, env).ok());

    ASSERT_EQ(shell.started.size(), 1u);
    // The script gets a second argument here, the path of zztff in the application folder. In the
    // first test, where the work is done in the ripper folder, it gets none.
    EXPECT_EQ(shell.started[0].args,
              (std::vector<std::string>{(app / "ripper" / "zztff.sh").string(), (app / "zztff").string()}));
    EXPECT_EQ(fs::path(shell.started[0].workingDir), work);
    const fs::path ripped = home / ".local/share/cantobox/ripped/game";
    EXPECT_EQ(listing(ripped), (std::vector<std::string>{"game1.txt", "game2.txt"}));
    // The lists are complete, so a stray file beside the program or its script would fail the
    // test.
    EXPECT_EQ(listing(app), (std::vector<std::string>{"cbx.dat", "ripper"}));
    EXPECT_EQ(listing(app / "ripper"), std::vector<std::string>{"zztff.sh"});
    EXPECT_TRUE(listing(work).empty());
}

// Links planted under the names the ripper makes up: a linked game folder stops the run
// before anything is written, a linked song file is passed over like a taken name.
TEST(RipRun, PlantedLinksAreNeverWrittenThrough) {
    RipFixture f;
    const fs::path outside = f.dir.path() / "outside";
    fs::create_directories(outside);
    writeText(outside / "precious.txt", "precious");
    fs::create_directories(f.ripped(""));
    // The link is the game folder itself. Its target must still hold just the one file after the
    // run.
    fs::create_directory_symlink(outside, f.ripped("linked"));
    f.dumperWrites(kTwoSongs);
    const auto linked = f.rip("linked");
    EXPECT_FALSE(linked.ok());
    EXPECT_NE(linked.message().find("is a symbolic link: not written"), std::string::npos) << linked.message();
    EXPECT_EQ(listing(outside), std::vector<std::string>{"precious.txt"});

    fs::create_directories(f.ripped("game"));
    fs::create_symlink(outside / "precious.txt", f.ripped("game/game1.txt"));
    // An existence check that follows links calls a dangling link absent, and writing to that name
    // would create made.txt outside. The name has to count as taken although its target does not
    // exist.
    fs::create_symlink(outside / "made.txt", f.ripped("game/game2.txt")); // dangling
    f.dumperWrites(kTwoSongs);
    const auto o = f.rip("game");
    EXPECT_EQ(o->report.saved, (std::vector<std::string>{"game3", "game4"}));
    EXPECT_EQ(readText(outside / "precious.txt"), "precious");
    // Also shows that made.txt was not created through the dangling link.
    EXPECT_EQ(listing(outside), std::vector<std::string>{"precious.txt"});
}
