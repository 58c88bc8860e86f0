// The ripper: reading the dump, scanning it for programs, naming and saving them, and whole
// runs with a stand-in shell.

#include "tools/dumptext.h"
#include "tools/ripper.h"
#include "tools/ripscanner.h"
#include "fakes.h"

#include <gtest/gtest.h>

using namespace cbx;

namespace {
std::vector<std::string> items(std::string_view text) {
    DelimitedReader reader(text);
    std::vector<std::string> out;
    std::string item;
    while (reader.next(item)) out.push_back(item);
    return out;
}

using Lines = std::vector<std::string>;

// Feeds items to a scanner and keeps every program it gives back.
std::vector<Lines> scan(const Lines &dumpItems) {
    RipScanner scanner;
    std::vector<Lines> saved;
    for (const auto &i : dumpItems)
        if (auto p = scanner.feed(i)) saved.push_back(*p);
    return saved;
}
} // namespace

TEST(DumpReading, DelimitedItems) {
    struct Case { const char *name; std::string text; Lines expected; };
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

TEST(DumpReading, QuotedItemsComeBackWhole) {
    const Lines lines = {"",  "plain", "a, b", "\"quoted\"", "\"", " lead", "trail ", "\tt",
                         "a\nb", "x\"\"y", ",", "Object", "  \"  ,  \"  "};
    std::string dump;
    for (const auto &l : lines) dump += quoteItem(l) + "\r\n";
    EXPECT_EQ(items(dump), lines);
    // What needs no quotes gets none.
    EXPECT_EQ(quoteItem("#play cde"), "#play cde");
    EXPECT_EQ(quoteItem("He said \"hi\""), "\"He said \"\"hi\"\"\"");
    EXPECT_EQ(quoteItem(""), "\"\"");
}

TEST(RipScanning, ProgramsAndTheirEnds) {
    struct Case { const char *name; Lines dump; std::vector<Lines> saved; };
    const Case cases[] = {
        {"Object closes", {"program", "@m", "#PLAY cde", "Object 2"}, {{"@m", "#PLAY cde"}}},
        {"end object closes", {"Program x", "#play c", "end object"}, {{"#play c"}}},
        {"END OBJECT closes", {"PROGRAM", "#play c", "END OBJECT now"}, {{"#play c"}}},
        {"board header closes", {"program", "#play c", "board header 3"}, {{"#play c"}}},
        {"BOARD HEADER closes", {"program", "#play c", "BOARD HEADER"}, {{"#play c"}}},
        {"lower-case object is a line", {"program", "object here", "#play c", "OBJECT", "end object"},
         {{"object here", "#play c", "OBJECT"}}},
        {"program inside a program is dropped", {"program", "#play c", "programs rule", "d", "end object"},
         {{"#play c", "d"}}},
        {"no #play at a line's start", {"program", "say #play c", " #play c", "end object"}, {}},
        {"#play anywhere in the lines", {"program", "@x", "/i", "#PlAy c", "end object"}, {{"@x", "/i", "#PlAy c"}}},
        {"#play without notes", {"program", "#play", "end object"}, {{"#play"}}},
        {"items outside programs ignored", {"#play c", "Object 1", "end object", "program", "#play d", "end object"},
         {{"#play d"}}},
        {"closing item is not collected", {"program", "#play c", "Object", "#play e", "end object"}, {{"#play c"}}},
        {"still open at the end", {"program", "#play c"}, {}},
        {"two programs", {"program", "#play a", "end object", "program", "#play b", "end object"},
         {{"#play a"}, {"#play b"}}},
        {"shorter than the word", {"program", "#pla", "end object", "progra", "#play x", "end object"}, {}},
        {"Objec does not close", {"program", "#play c", "Objec", "end object"}, {{"#play c", "Objec"}}},
    };
    for (const Case &c : cases) EXPECT_EQ(scan(c.dump), c.saved) << c.name;

    RipScanner scanner;
    scanner.feed("program");
    scanner.feed("#play c");
    EXPECT_TRUE(scanner.inProgram());
    EXPECT_EQ(scanner.collected(), Lines{"#play c"});
}

TEST(RipScanning, NameCounter) {
    NameCounter counter;
    std::string text = "game";
    std::vector<std::string> stems;
    for (int i = 0; i < 37; ++i) stems.push_back(counter.next(text));
    EXPECT_EQ(stems[0], "game1");
    EXPECT_EQ(stems[8], "game9");
    EXPECT_EQ(stems[9], "gameA");    // the 10th
    EXPECT_EQ(stems[34], "gameZ");   // the 35th
    EXPECT_EQ(stems[35], "game21");  // the 36th: the stem is one "2" longer
    EXPECT_EQ(stems[36], "game22");
    EXPECT_EQ(text, "game2");
    for (int i = 0; i < 32; ++i) counter.next(text);
    EXPECT_EQ(counter.next(text), "game2Z");
    EXPECT_EQ(counter.next(text), "game221");
}

TEST(RipScanning, GameNames) {
    for (const char *good : {"game", "Town of ZZT", "x.y", "a-b_c", "caf\xe9", "2"})
        EXPECT_FALSE(gameNameProblem(good)) << good;
    for (const char *bad : {"", ".", "..", "../../x", "a/b", "a\\b", "/abs", "C:x", "a*", "a?", "a\"b",
                            "a<b", "a|b", "tab\there", "end.", "end ", "CON", "nul", "Com1", "LPT9.txt"})
        EXPECT_TRUE(gameNameProblem(bad)) << bad;
    EXPECT_EQ(*gameNameProblem(""),
              "Please give the game a name. It becomes the name of a folder inside \"ripped\".");
}

TEST(RipOutput, TextFileHoldsEveryLine) {
    std::string error;
    const auto bytes = rippedFileBytes(RipKind::Txt, {"L0", "#play c, d", "\"q\""}, {}, nullptr, error);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "L0\r\n#play c, d\r\n\"q\"\r\n");
}
