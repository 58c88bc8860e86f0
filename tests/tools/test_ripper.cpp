// The ripper: reading the dump, scanning it for programs, naming and saving them, and whole
// runs with a stand-in shell.

#include "tools/dumptext.h"
#include "tools/ripper.h"
#include "tools/ripscanner.h"
#include "tempdir.h"
#include "toolfiles.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace cbx;
using cbx::test::items;
using cbx::test::readText;
namespace fs = std::filesystem;

namespace {
using Lines = std::vector<std::string>;

// Feeds items to a scanner and keeps every program it gives back.
std::vector<Lines> scan(const Lines &dumpItems) {
    // One scanner takes the whole list, because a program is spread over several items and the
    // scanner has to remember what it has collected between calls.
    RipScanner scanner;
    std::vector<Lines> saved;
    // The scanner hands a program back only on the item that closes it, so a program still open
    // when the items run out never reaches the result.
    for (const auto &i : dumpItems)
        if (auto p = scanner.feed(i)) saved.push_back(*p);
    return saved;
}
} // namespace

// Each text is the raw dump and each expected list is what reading it item by item gives. A comma
// promises another item, so "a," gives "a" and an empty item, while an empty line promises nothing
// and gives none. An empty item can also be written as a pair of quotes.
TEST(DumpReading, DelimitedItems) {
    struct Case {
        const char *name;
        std::string text;
        Lines expected;
    };
    const Case cases[] = {
        {"unquoted commas split", "#play cde, fga\r\n", {"#play cde", "fga"}},
        {"quoted keeps the comma", "\"#play cde, fga\"\r\n", {"#play cde, fga"}},
        {"doubled quote is one", "\"He said \"\"hi\"\", twice\"\r\n", {"He said \"hi\", twice"}},
        {"only quotes", "\"\"\"\"\"\"\r\n", {"\"\""}},
        {"empty quoted item", "a\r\n\"\"\r\nb\r\n", {"a", "", "b"}},
        {"blanks before skipped, after kept", "   lead and trail  \r\n", {"lead and trail  "}},
        {"tabs skipped too", "\t\tx\r\n", {"x"}},
        {"quoted keeps its blanks", "  \"  in  \"\r\n", {"  in  "}},
        {"LF line ends", "a\nb\n\"c,d\"\n", {"a", "b", "c,d"}},
        {"lone CR line ends", "a\rb\r", {"a", "b"}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"empty lines give nothing", "a\r\n\r\n   \r\n\nb\r\n", {"a", "b"}},
        {"comma before line end", "a,\r\nb\r\n", {"a", "", "b"}},
        {"two commas", "a,,b\r\n", {"a", "", "b"}},
        {"trailing comma at end", "a,", {"a", ""}},
        {"after a closing quote dropped", "\"ab\"cd,ef\r\n", {"ab", "ef"}},
        {"blank then comma after quote", "\"ab\"  , ef\r\n", {"ab", "ef"}},
        {"line end inside quotes", "\"a\nb\"\r\nc\r\n", {"a\nb", "c"}},
        {"unmatched quote runs to the end", "\"abc, def\r\nghi", {"abc, def\r\nghi"}},
        {"quote inside an unquoted item", "say \"hi\"\r\n", {"say \"hi\""}},
        {"empty dump", "", {}},
        {"blanks only", "  \r\n ", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(items(c.text), c.expected) << c.name;
}

// Writing and reading must be inverse: each line goes through quoteItem, gets a CR LF, and has to
// come back unchanged and in its place.
TEST(DumpReading, QuotedItemsComeBackWhole) {
    // Several of these would be lost or changed if written bare: the empty line would vanish, "
    // lead" would lose its blank, "a, b" would split at the comma and "a\nb" at the line end.
    const Lines lines = {"",    "plain", "a, b",   "\"quoted\"", "\"",     " lead",        "trail ",
                         "\tt", "a\nb",  "x\"\"y", ",",          "Object", "  \"  ,  \"  "};
    std::string dump;
    for (const auto &l : lines) dump += quoteItem(l) + "\r\n";
    EXPECT_EQ(items(dump), lines);
    // What needs no quotes gets none.
    EXPECT_EQ(quoteItem("#play cde"), "#play cde");
    // Quotes inside the text force quoting, and each one is doubled so that the reader can tell it
    // from the closing quote.
    EXPECT_EQ(quoteItem("He said \"hi\""), "\"He said \"\"hi\"\"\"");
    EXPECT_EQ(quoteItem(""), "\"\"");
}

// An item beginning with "program", in either case, opens a program. "end object" and "board
// header" close it in either case too, but "Object" only in this spelling, so "OBJECT" is
// collected as a line. The lines are given back only if at least one of them begins with "#play",
// in any case.
TEST(RipScanning, ProgramsAndTheirEnds) {
    struct Case {
        const char *name;
        Lines dump;
        std::vector<Lines> saved;
    };
    const Case cases[] = {
        {"Object closes", {"program", "@m", "#PLAY cde", "Object 2"}, {{"@m", "#PLAY cde"}}},
        {"end object closes", {"Program x", "#play c", "end object"}, {{"#play c"}}},
        {"END OBJECT closes", {"PROGRAM", "#play c", "END OBJECT now"}, {{"#play c"}}},
        {"board header closes", {"program", "#play c", "board header 3"}, {{"#play c"}}},
        {"BOARD HEADER closes", {"program", "#play c", "BOARD HEADER"}, {{"#play c"}}},
        {"lower-case object is a line",
         {"program", "object here", "#play c", "OBJECT", "end object"},
         {{"object here", "#play c", "OBJECT"}}},
        {"program inside a program is dropped",
         {"program", "#play c", "programs rule", "d", "end object"},
         {{"#play c", "d"}}},
        {"no #play at a line's start", {"program", "say #play c", " #play c", "end object"}, {}},
        {"#play anywhere in the lines", {"program", "@x", "/i", "#PlAy c", "end object"}, {{"@x", "/i", "#PlAy c"}}},
        {"#play without notes", {"program", "#play", "end object"}, {{"#play"}}},
        {"items outside programs ignored",
         {"#play c", "Object 1", "end object", "program", "#play d", "end object"},
         {{"#play d"}}},
        {"closing item is not collected", {"program", "#play c", "Object", "#play e", "end object"}, {{"#play c"}}},
        {"still open at the end", {"program", "#play c"}, {}},
        {"two programs",
         {"program", "#play a", "end object", "program", "#play b", "end object"},
         {{"#play a"}, {"#play b"}}},
        {"shorter than the word", {"program", "#pla", "end object", "progra", "#play x", "end object"}, {}},
        {"Objec does not close", {"program", "#play c", "Objec", "end object"}, {{"#play c", "Objec"}}},
    };
    for (const Case &c : cases) EXPECT_EQ(scan(c.dump), c.saved) << c.name;

    // The state can also be read before a program closes. The item that opened it is not among the
    // collected lines.
    RipScanner scanner;
    scanner.feed("program");
    scanner.feed("#play c");
    EXPECT_TRUE(scanner.inProgram());
    EXPECT_EQ(scanner.collected(), Lines{"#play c"});
}

// The cycle of each program given comes from the "Object" item before it; a dump without
// one (an older dumper's, or a cycle-3 object's) gives 3.
TEST(RipScanning, CycleOfTheObjectHead) {
    // There is one cycle for each program given back, not for each program in the dump: a program
    // without music adds no entry.
    struct Case {
        const char *name;
        Lines dump;
        std::vector<int> cycles;
    };
    // An "Object" item can close one program and be the head of the next. In the dump with cycles
    // 2 and 7, the scanner must still answer 2 on the item that says 7, and keep the 7 for the
    // following program. A head serves one program only, so a second program without a head gets
    // 3, not the earlier 2.
    const Case cases[] = {
        {"no cycle in the head",
         {"Object 1: object on board 0 at x 1 y 1", "program: 1 lines", "#play c", "end object"},
         {3}},
        {"cycle in the head",
         {"Object 1: object on board 0 at x 1 y 1 cycle 1", "program: 1 lines", "#play c", "end object"},
         {1}},
        {"cycle 0 and below",
         {"Object 1: o cycle 0", "program", "#play c", "end object", "Object 2: o cycle -4", "program", "#play d",
          "end object"},
         {0, -4}},
        {"a head closing a program is the next one's",
         {"Object 1: o cycle 2", "program", "#play c", "Object 2: o cycle 7", "program", "#play d", "end object"},
         {2, 7}},
        {"a program with no head of its own",
         {"Object 1: o cycle 2", "program", "#play c", "end object", "program", "#play d", "end object"},
         {2, 3}},
        {"no music keeps nothing of its head",
         {"Object 1: o cycle 2", "program", "say", "end object", "Object 2: o", "program", "#play d", "end object"},
         {3}},
        {"odd tails are the usual cycle",
         {"Object 1: o cycle", "program", "#play c", "end object", "Object 2: o cycle 1x", "program", "#play d",
          "end object", "Object 3: o cycle 1234567", "program", "#play e", "end object"},
         {3, 3, 3}},
        {"a line reading like a head is no head",
         {"Object 1: o cycle 2", "program", "#play c", "end object", "Object 3 cycle 5", "program", "#play d",
          "end object"},
         {2, 5}},
    };
    for (const Case &c : cases) {
        // A new scanner for each case, so that no head left over from one dump can give its cycle
        // to the next.
        RipScanner scanner;
        std::vector<int> cycles;
        // The cycle is asked for right after the feed that gave the program, before another item
        // can change it.
        for (const std::string &item : c.dump)
            if (scanner.feed(item)) cycles.push_back(scanner.cycle());
        EXPECT_EQ(cycles, c.cycles) << c.name;
    }
    // A quoted line is a line, never a head.
    RipScanner scanner;
    for (const auto &[item, quoted] : std::vector<std::pair<std::string, bool>>{{"Object 1: o cycle 2", false},
                                                                                {"program", false},
                                                                                {"Object 9 cycle 5", true},
                                                                                {"#play c", false},
                                                                                {"end object", false}})
        if (scanner.feed(item, quoted)) {
            // The quoted "Object 9 cycle 5" neither closed the program nor replaced the cycle, so
            // the 2 of the real head still holds when "end object" arrives.
            EXPECT_EQ(scanner.cycle(), 2);
        }
}

// Quoted items are lines whatever they begin with; outside a program they are ignored.
TEST(RipScanning, QuotedItemsAreLines) {
    // The first quoted "program" stands outside any program and opens nothing, so "#play a" is
    // ignored. Only the unquoted "program: 4 lines" opens one, and only the last, unquoted "end
    // object" closes it.
    EXPECT_EQ(test::rippedPrograms("\"program\"\r\n#play a\r\nend object\r\n"
                                   "program: 4 lines\r\n\"program\"\r\n#play c\r\n\"end object\"\r\n"
                                   "\"Object 3\"\r\n\"board header\"\r\nend object\r\n"),
              (std::vector<Lines>{{"program", "#play c", "end object", "Object 3", "board header"}}));
    // These are beginnings the scanner would act on if they stood unquoted. The upper and lower
    // case rules are the scanner's own: "BOARD HEADER 1" counts, but lower-case "object" below
    // does not.
    for (const char *head : {"program: 1 lines", "Object 2", "end object", "BOARD HEADER 1", "Program"})
        EXPECT_TRUE(beginsLikeDumpHead(head)) << head;
    for (const char *line : {"object", "end", "#program", " program", "Objec"})
        EXPECT_FALSE(beginsLikeDumpHead(line)) << line;
}

// A stem carries 35 names, ending in 1 to 9 and then A to Z. After Z the counter appends a "2" to
// the caller's text itself, so the same string has to be passed to every call.
TEST(RipScanning, NameCounter) {
    NameCounter counter;
    std::string text = "game";
    std::vector<std::string> stems;
    for (int i = 0; i < 37; ++i) stems.push_back(counter.next(text));
    EXPECT_EQ(stems[0], "game1");
    EXPECT_EQ(stems[8], "game9");
    EXPECT_EQ(stems[9], "gameA");   // the 10th
    EXPECT_EQ(stems[34], "gameZ");  // the 35th
    EXPECT_EQ(stems[35], "game21"); // the 36th: the stem is one "2" longer
    EXPECT_EQ(stems[36], "game22");
    EXPECT_EQ(text, "game2");
    // The 37 calls above ended at game22. These 32 give game23 to game2Y, which leaves game2Z as
    // the next name, the last before the stem grows again.
    for (int i = 0; i < 32; ++i) counter.next(text);
    EXPECT_EQ(counter.next(text), "game2Z");
    EXPECT_EQ(counter.next(text), "game221");
}

// A second rip under a used name goes on after the last name there.
TEST(RipScanning, NumberingGoesOnAfterEarlierRips) {
    // Positions count from 0 in the order the counter gives names. No position means that the
    // counter could not have made that name for this game.
    struct Case {
        const char *file;
        std::optional<std::size_t> position;
    };
    // A position is 35 for each added "2" plus the place of the last character: game2Z is 35 + 34
    // = 69, and game221 is 70 + 0. Case is ignored, but the ending must be cbx, brd or txt. game31
    // has no position because a stem grows only by "2".
    const Case cases[] = {
        {"game1.cbx", 0},   {"game9.brd", 8},    {"gameA.txt", 9},  {"gameZ.cbx", 34},   {"game21.cbx", 35},
        {"game2Z.cbx", 69}, {"game221.txt", 70}, {"GAMEb.CBX", 10}, {"Game2.Txt", 1},    {"game.cbx", {}},
        {"game0.cbx", {}},  {"game1.wav", {}},   {"game1", {}},     {"game31.cbx", {}},  {"game1x.cbx", {}},
        {"other1.cbx", {}}, {"gam1.cbx", {}},    {"game!.cbx", {}}, {"game2.1.cbx", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(rippedNamePosition(c.file, "game"), c.position) << c.file;

    // The highest position counts, not the last file in the list: gameB is 10, ahead of game3 at 2
    // and game2 at 1.
    EXPECT_EQ(lastRippedPosition({"readme.txt", "game3.cbx", "gameB.brd", "game2.txt"}, "game"), 10u);
    EXPECT_EQ(lastRippedPosition({"readme.txt"}, "game"), std::nullopt);

    // Each position, continued after, gives the name after it.
    for (std::size_t position : {0u, 8u, 33u, 34u, 35u, 69u, 70u}) {
        std::string text = "game";
        NameCounter counter;
        // Positions 34 and 69 are the names ending in Z, where going on also means lengthening the
        // stem, so the text is handed over to be changed.
        counter.continueAfter(position, text);
        const std::string stem = counter.next(text);
        EXPECT_EQ(rippedNamePosition(stem + ".cbx", "game"), position + 1) << position << " " << stem;
    }
    // Position 34 is gameZ, the last name on the plain stem. The text must come out as "game2"
    // too, or later names would be built on the wrong stem.
    std::string text = "game";
    NameCounter counter;
    counter.continueAfter(34, text);
    EXPECT_EQ(counter.next(text), "game21");
    EXPECT_EQ(text, "game2");
}

TEST(RipScanning, GameNames) {
    // Blanks, dots inside the name, and bytes above 127 are allowed.
    for (const char *good : {"game", "Harbour of Tunes", "x.y", "a-b_c", "caf\xe9", "2"})
        EXPECT_TRUE(checkGameName(good).ok()) << good;
    // The name becomes a folder, so path separators, drive letters and dot names are refused, as
    // they could lead elsewhere. Windows also drops a final dot or blank, and reserves device
    // names such as CON in any case, even with an ending, as in LPT9.txt.
    for (const char *bad : {"",     ".",   "..",  "../../x",   "a/b",  "a\\b", "/abs", "C:x", "a*",   "a?",
                            "a\"b", "a<b", "a|b", "tab\there", "end.", "end ", "CON",  "nul", "Com1", "LPT9.txt"})
        EXPECT_FALSE(checkGameName(bad).ok()) << bad;
    EXPECT_EQ(checkGameName("").message(),
              "Please give the game a name. It becomes the name of a folder inside \"ripped\".");
}

namespace {
Bytes fileBytes(const fs::path &p) {
    // The text is kept in a variable because both iterators below must come from the same string.
    const std::string t = readText(p);
    return Bytes(t.begin(), t.end());
}
// Overwrites bytes in place and does not grow the buffer, so it must already reach at +
// text.size().
void put(Bytes &b, std::size_t at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) b[at + i] = static_cast<std::uint8_t>(text[i]);
}
// Low byte first: 361 is 0x0169 and is stored as 0x69, 0x01.
void put16(Bytes &b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
// A ripped song file of `size` bytes up to its code: title (the file's name and the
// object's), author, `count` lines, spare
// and line octave 3; zero elsewhere.
Bytes rippedSongStart(std::size_t size, int count, const std::string &title) {
    Bytes b(size, 0);
    // Title and author are each stored as a two-byte length followed by the characters. The
    // author's length starts at 32, which leaves the title 30 bytes from offset 2.
    put16(b, 0, static_cast<int>(title.size()));
    put(b, 2, title);
    put16(b, 32, 13);
    put(b, 34, "Ripped by CBX");
    put16(b, 69, count);
    put16(b, 74, 3);
    put16(b, 79, 3);
    return b;
}

// A template of the right size whose bytes show where they came from.
struct Outputs {
    // Must stay the first member: members are initialised in the order they are declared, and
    // templ takes its path from dir.
    test::TempDir dir;
    fs::path templ = dir.path() / "cbx.dat";
    Bytes templBytes = Bytes(363);
    Outputs() {
        // The values wrap at 256, but since 7 is odd none repeats within 256 bytes, so a byte
        // copied from a neighbouring offset shows up in the comparison.
        for (std::size_t i = 0; i < templBytes.size(); ++i) templBytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any save reads it.
        std::ofstream(templ, std::ios::binary)
            .write(reinterpret_cast<const char *>(templBytes.data()), static_cast<std::streamsize>(templBytes.size()));
    }
    // Without an error pointer the save has to succeed. With one, the message is handed over and
    // the caller judges it. The path comes back either way, even if no file was written.
    fs::path save(FileKind kind, const Lines &lines, const char *name, std::string *error = nullptr) {
        const fs::path target = dir.path() / name;
        const Status saved = saveRippedProgram(kind, lines, target, templ);
        if (error)
            *error = saved.message();
        else
            EXPECT_TRUE(saved.ok()) << saved.message();
        return target;
    }
};
// The first line names the object; the comma and the quotes show whether a format passes text
// through unchanged.
const Lines kThree = {"@L0", "#play c, d", "say \"q\""};
} // namespace

TEST(RipOutput, TextFileHoldsEveryLine) {
    Outputs o;
    // Lines go out as they are, without the quoting a dump would need, and each one ends in CR LF,
    // the last included.
    EXPECT_EQ(readText(o.save(FileKind::Txt, kThree, "a.txt")), "@L0\r\n#play c, d\r\nsay \"q\"\r\n");
    // An existing file is replaced whole.
    std::ofstream(o.dir.path() / "b.txt") << std::string(300, 'z');
    EXPECT_EQ(readText(o.save(FileKind::Txt, {"#play c"}, "b.txt")), "#play c\r\n");
}

TEST(RipOutput, SongFileBytes) {
    Outputs o;
    // The title is the file's stem, a colon and the object's name without its "@". Slots lie 50
    // bytes apart, two for the length and 48 for text, so slot n starts at 139 + 50n. Slot 4
    // starts at 339, its text at 341, and the file ends after the six characters of "#PLAY ".
    Bytes expected = rippedSongStart(341 + 6, 3, "three: L0");
    put16(expected, 84, 0);
    put16(expected, 189, 10); // slot 1: line 1
    put(expected, 191, "#play c, d");
    put16(expected, 239, 7); // slot 2: line 2
    put(expected, 241, "say \"q\"");
    put16(expected, 339, 6); // slot 4: the current line (slot 3 is never written)
    put(expected, 341, "#PLAY ");
    EXPECT_EQ(fileBytes(o.save(FileKind::Cbx, kThree, "three.cbx")), expected);

    // One line: count 1, no code slot, the current line in slot 2.
    Bytes one = rippedSongStart(241 + 6, 1, "one");
    // The current line goes into slot count + 1, so a count of 1 puts it at 239, just as a count
    // of 3 put it at 339 above. Slot 1 stays zero, and with no object name the title is the file's
    // stem alone.
    put16(one, 239, 6);
    put(one, 241, "#PLAY ");
    EXPECT_EQ(fileBytes(o.save(FileKind::Cbx, {"#play c"}, "one.cbx")), one);

    // Saved over a longer file: what the song does not cover stays.
    {
        // The inner block closes this stream, so all 600 bytes are on disk before the save opens
        // the file.
        std::ofstream old(o.dir.path() / "old.cbx", std::ios::binary);
        old << std::string(600, 'z');
    }
    const Bytes over = fileBytes(o.save(FileKind::Cbx, {"#play c"}, "old.cbx"));
    // Unlike a text file, a song file is written into the existing one without cutting it, so the
    // length stays 600.
    ASSERT_EQ(over.size(), 600u);
    // 247 is where the song's own data ends, 241 + 6. Every z expected below marks a byte the save
    // skips.
    EXPECT_EQ(Bytes(over.begin(), over.begin() + 247), [&] {
        Bytes e = one;
        put(e, 2, "old");                                // the file's name titles it
        for (std::size_t i = 5; i < 32; ++i) e[i] = 'z'; // past the title's three letters
        // The author's 13 characters end at 34 + 13 = 47, and the next number starts at 69.
        for (std::size_t i = 47; i < 69; ++i) e[i] = 'z';
        // The gaps between the two-byte numbers at 69, 74, 79 and 84. The number at 84 is 0 but is
        // really written, so its bytes are not z.
        for (std::size_t i : {71u, 72u, 73u, 76u, 77u, 78u, 81u, 82u, 83u}) e[i] = 'z';
        // This stretch takes in slot 1 at 189, which a song of one line does not write.
        for (std::size_t i = 86; i < 239; ++i) e[i] = 'z';
        return e;
    }());
    EXPECT_EQ(over.back(), 'z');
}

TEST(RipOutput, BoardBytes) {
    Outputs o;
    // T = "#play c, d" CR "say "q"" CR: 19 characters.
    Bytes expected = o.templBytes;
    // The first number is the file's size less its own two bytes: the template's 363 and the
    // program's 19 make 382, and 380 is stored. The number at 353 is the length of the program
    // alone.
    put16(expected, 0, 19 + 361);
    put16(expected, 353, 19);
    for (char c : std::string("#play c, d\rsay \"q\"\r")) expected.push_back(static_cast<std::uint8_t>(c));
    // The first line, "@L0", is left out of the program, and every other line ends in a CR.
    EXPECT_EQ(rippedBoardProgram(kThree), "#play c, d\rsay \"q\"\r");
    EXPECT_EQ(fileBytes(o.save(FileKind::Brd, kThree, "three.brd")), expected);

    // One line: an empty program.
    Bytes empty = o.templBytes;
    // The only line is the first one, so it is left out although it holds music. The template is
    // saved with its size, 363 - 2, and a program length of 0.
    put16(empty, 0, 361);
    put16(empty, 353, 0);
    EXPECT_EQ(fileBytes(o.save(FileKind::Brd, {"#play c"}, "one.brd")), empty);
}

TEST(RipOutput, WhatCannotBeSaved) {
    Outputs o;
    std::string error;
    // More than a ZZT board holds.
    Lines big = {"@big"};
    // Each line is 29 characters and a CR, so the program comes to 700 * 30 = 21000 bytes.
    for (int i = 0; i < 700; ++i) big.push_back("#play cdefgabcdefgabcdefgabcd");
    o.save(FileKind::Brd, big, "big.brd", &error);
    EXPECT_NE(error.find("a ZZT board can hold at most"), std::string::npos) << error;
    // The size has to be checked before the target is opened, or a refused board would leave a
    // file behind.
    EXPECT_FALSE(fs::exists(o.dir.path() / "big.brd"));
    // A line longer than a song file's slot.
    o.save(FileKind::Cbx, {"@x", "#play " + std::string(60, 'c')}, "long.cbx", &error);
    // The second line has 66 characters. It is refused rather than cut to the slot's 48.
    EXPECT_NE(error.find("room for 48"), std::string::npos) << error;
    // A folder that is not there.
    o.save(FileKind::Txt, kThree, "missing/a.txt", &error);
    // Finding the text at position 0 means that the message begins with it; what follows is left
    // open.
    EXPECT_EQ(error.rfind("could not be written", 0), 0u) << error;
}
