// The command line end to end: the built program run from a throw-away folder, without a
// display, for each conversion, --list, --rip and bad input.

#include "app/commandline.h"
#include "common/bytes.h"
#include "convert/batchrip.h"
#include "convert/midifile.h"
#include "zzt/world.h"
#include "damagedworlds.h"
#include "tempdir.h"
#include "testutil.h"
#include "worlds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using cbx::unknownOption;
using cbx::test::TempDir;

namespace {
const fs::path kProgram = fs::path(CBX_APP_DIR) / "cantobox";
const fs::path kWorlds = CBX_WORLDS_DIR; // the test kit's (fixtureworlds.h)

// What one run left behind. The status starts at -1, which is neither the 0 nor the 1 the tests
// expect.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Reads in binary, so \r\n and NUL bytes reach the comparisons unchanged. A file that cannot be
// opened gives an empty string, which is why the tests check separately that an output exists.
std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// is written by closing the quotes, adding an escaped quote and opening them again: it's becomes
// 'it'\''s'.
std::string quoted(const std::string &s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the program in `dir` with no display at all.
Outcome run(const TempDir &dir, const std::vector<std::string> &args) {
    // The cd lets the tests use bare file names for input and output. QT_QPA_PLATFORM is unset
    // along with the display variables, as a platform set for the test run itself would otherwise
    // reach the program.
    std::string cmd = "cd " + quoted(dir.path().string()) +
                      " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + quoted(kProgram.string());
    for (const auto &a : args) cmd += " " + quoted(a);
    // The two streams go to separate files because some tests require one of them to be empty.
    // Each run overwrites the logs of the one before, so they are read back into the Outcome at
    // once.
    cmd += " >" + quoted((dir / "stdout.log").string()) + " 2>" + quoted((dir / "stderr.log").string());
    Outcome r;
    const int raw = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code: an exit with 1 has to be unpacked before
    // it compares equal to 1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir / "stdout.log");
    r.err = slurp(dir / "stderr.log");
    return r;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a program is run on it.
void writeText(const fs::path &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }
} // namespace

TEST(CommandLine, EveryConversion) {
    TempDir dir;
    writeText(dir / "song.txt", "@Music\r\n'A tune\r\n'By Me\r\n#PLAY qc+d-e\r\n/i/i\r\n#PLAY ige\r\n#restart\r\n");
    writeText(dir / "endless.txt", ":a\r\n#PLAY c\r\n/i\r\n#send a\r\n");
    writeText(dir / "guardian.txt", "@guardian\r\n#PLAY c\r\n");
    const std::string harbour = (kWorlds / "HARBOUR.ZZT").string();
    struct Step {
        std::vector<std::string> args;
        const char *output;
    };
    const Step steps[] = {
        {{"--convert", "song.txt", "song.cbx"}, "song.cbx"},
        {{"--convert", "song.cbx", "back.txt"}, "back.txt"},
        {{"--convert", "song.cbx", "song.brd"}, "song.brd"},
        {{"--convert", "song.brd", "fromboard.txt"}, "fromboard.txt"},
        {{"--convert", "song.cbx", "song.mid"}, "song.mid"},
        {{"--convert", "song.mid", "frommidi.cbx", "--ticks-per-quarter", "8"}, "frommidi.cbx"},
        {{"--convert", "song.mid", "highest.cbx", "--ticks-per-quarter", "8", "--chords", "highest"}, "highest.cbx"},
        {{"--convert", "song.mid", "arpeggio.cbx", "--chords", "arpeggio", "--arpeggio", "up-down"}, "arpeggio.cbx"},
        {{"--convert", "song.cbx", "song.wav"}, "song.wav"},
        {{"--convert", "guardian.txt", "guardian.brd"}, "guardian.brd"},
        {{"--convert", "guardian.brd", "guardian-back.txt"}, "guardian-back.txt"},
        {{"--convert", "endless.txt", "endless.wav", "--endless-seconds", "2"}, "endless.wav"},
        {{"--convert", harbour, "harbour5.txt", "--object", "5", "--fit"}, "harbour5.txt"},
    };
    for (const Step &s : steps) {
        const Outcome r = run(dir, s.args);
        EXPECT_EQ(r.status, 0) << s.args[1] << " -> " << s.output << ": " << r.err;
        EXPECT_TRUE(fs::is_regular_file(dir / s.output)) << s.output;
        if (std::string(s.output) == "endless.wav") { // what the export wrote
            EXPECT_NE(r.err.find("endless.wav: the song never ends: the first 2 seconds"), std::string::npos) << r.err;
        }
        if (std::string(s.output) == "song.wav") {
            EXPECT_NE(r.err.find("song.wav: 1."), std::string::npos) << r.err;
        }
        if (std::string(s.output) == "arpeggio.cbx") {
            EXPECT_NE(r.err.find("5 notes taken, 0 could not be placed, 0 moved by octaves"), std::string::npos)
                << r.err;
        }
        if (std::string(s.output) == "frommidi.cbx") { // the import's summary
            EXPECT_NE(r.err.find("5 notes taken, 0 lost to overlap, 0 moved by octaves; timing error at most 0.0 ms"),
                      std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("at 8 ticks a quarter it plays at 137 a minute; the file says 137."),
                      std::string::npos)
                << r.err;
        }
    }
    EXPECT_EQ(slurp(dir / "back.txt"),
              "@Music\r\n'A tune\r\n'By Me\r\n#PLAY qc+d-e\r\n/i/i\r\n#PLAY ige\r\n#restart\r\n");
    // The board form holds the current line as well; a fresh one does not come back.
    EXPECT_EQ(slurp(dir / "fromboard.txt"),
              "@Music\r\n'A tune\r\n'By Me\r\n#PLAY qc+d-e\r\n/i/i\r\n#PLAY ige\r\n#restart\r\n");
    EXPECT_EQ(slurp(dir / "song.wav").substr(0, 4), "RIFF");
    // The default way with chords is the highest note's, to the byte.
    EXPECT_EQ(slurp(dir / "highest.cbx"), slurp(dir / "frommidi.cbx"));
    // The source names the object; the composer's preferences do not come into it.
    EXPECT_EQ(slurp(dir / "guardian-back.txt"), "@guardian\r\n'(Untitled)\r\n'By Unknown\r\n#PLAY c\r\n#end\r\n");
    // Its object runs at cycle 1: the song says so, to play as fast as in the world.
    EXPECT_EQ(slurp(dir / "harbour5.txt"),
              "@Music\r\n'(Untitled)\r\n'By Unknown\r\n#cycle 1\r\nKeep rowing, the shore is near!\r\n#play "
              "s-gag#agag#agag#a\r\n#end\r\n");
    const auto midi = cbx::readMidiFile(dir / "song.mid");
    ASSERT_TRUE(midi) << midi.message();
    EXPECT_EQ(midi->notes.size(), 5u);
}

// ZZT's board import cannot take every name: the board is written as asked, with a word on
// the name to give it (the window asks instead).
TEST(CommandLine, ABoardNameZztCannotImportIsWrittenWithAWord) {
    TempDir dir;
    writeText(dir / "song.txt", "@Music\r\n#PLAY c\r\n");
    struct Case {
        const char *out;
        const char *word; // nullptr: none
    };
    const Case cases[] = {
        {"verylongboardname.brd", "\"verylong.brd\""}, {"my song.brd", "\"mysong.brd\""}, {"TUNE-1.brd", nullptr}};
    for (const Case &c : cases) {
        const Outcome r = run(dir, {"--convert", "song.txt", c.out});
        EXPECT_EQ(r.status, 0) << c.out << ": " << r.err;
        EXPECT_TRUE(fs::is_regular_file(dir / c.out)) << c.out;
        if (c.word) {
            EXPECT_NE(r.err.find(std::string(c.out) + ": written, but ZZT's board import"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.word), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.out;
        }
    }
}

TEST(CommandLine, ListAndHelp) {
    TempDir dir;
    const Outcome list = run(dir, {"--list", (kWorlds / "HARBOUR.ZZT").string()});
    EXPECT_EQ(list.status, 0) << list.err;
    std::istringstream rows(list.out);
    std::string row;
    int count = 0;
    while (std::getline(rows, row)) {
        ++count;
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 6) << row;
        EXPECT_EQ(row.substr(0, row.find('\t')), std::to_string(count));
    }
    EXPECT_EQ(count, 21);
    // Its first line is "#end": nothing plays until it is touched.
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "1\t1\t30,15\tHarbour of Tunes\t9\t0.0\t0");

    // A MIDI file's tracks, numbered as --track takes them.
    writeText(dir / "drums.txt", "#PLAY qc0\r\n");
    ASSERT_EQ(run(dir, {"--convert", "drums.txt", "drums.mid"}).status, 0);
    const Outcome tracks = run(dir, {"--list", "drums.mid"});
    EXPECT_EQ(tracks.status, 0) << tracks.err;
    EXPECT_EQ(tracks.out, "1\t1\tall\t(Untitled)\t2\tC3-C3\n"
                          "2\t1\t1\t(Untitled)\t1\tC3-C3\n"
                          "3\t1\t10\t(Untitled)\t1\tdrums\n");

    const Outcome help = run(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *word :
         {"--convert", "--fit", "--object", "--track", "--ticks-per-quarter", "--song", "--keep-tempo", "--chords",
          "--arpeggio", "--list", "--rip", "--as", "zzm", "--put", "--board", "--at", "--replace"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST(CommandLine, BadInputWritesNothing) {
    TempDir dir;
    writeText(dir / "garbage.zzt", "this is no world");
    writeText(dir / "garbage.mid", "MThd no");
    writeText(dir / "song.txt", "#PLAY c\r\n");
    writeText(dir / "long.txt", "#PLAY c\r\n" + std::string(60, 'z') + "\r\n");
    writeText(dir / "label.txt", "#end\r\n:touch\r\n#play cde\r\n");
    struct Case {
        std::vector<std::string> args;
        const char *output;
        const char *named; // the file the message must name
    };
    const Case cases[] = {
        {{"--convert", "missing.cbx", "out.txt"}, "out.txt", "missing.cbx"},
        {{"--convert", "garbage.zzt", "out.cbx"}, "out.cbx", "garbage.zzt"},
        {{"--convert", "garbage.mid", "out.cbx"}, "out.cbx", "garbage.mid"},
        {{"--convert", "song.txt", "out.zzt"}, "out.zzt", "out.zzt"},
        {{"--convert", "song.txt", "out.doc"}, "out.doc", "out.doc"},
        {{"--convert", "out.wav", "song.cbx"}, "song.cbx", "out.wav"},
        {{"--convert", (kWorlds / "HARBOUR.ZZT").string(), "out.cbx", "--object", "99"}, "out.cbx", "HARBOUR.ZZT"},
        {{"--convert", "long.txt", "out.cbx"}, "out.cbx", "out.cbx"},
        {{"--convert", "song.txt"}, "song.cbx", "--convert"},
        {{"--convert", "song.txt", "out.cbx", "--object", "x"}, "out.cbx", "--object"},
        {{"--convert", "garbage.mid", "out.cbx", "--ticks-per-quarter", "97"}, "out.cbx", "from 1 to 96"},
        {{"--convert", "song.txt", "out.cbx", "--track", "2"}, "out.cbx", "--track is for MIDI files"},
        {{"--convert", "song.txt", "out.cbx", "--ticks-per-quarter", "8"},
         "out.cbx",
         "--ticks-per-quarter is for MIDI"},
        {{"--convert", "song.txt", "out.cbx", "--object", "2"}, "out.cbx", "--object is for worlds and boards"},
        {{"--convert", (kWorlds / "HARBOUR.ZZT").string(), "out.cbx", "--track", "1"}, "out.cbx", "--track"},
        {{"--list", "song.txt"}, "", "cannot be listed"},
        {{"--convert", "label.txt", "out.wav"},
         "out.wav",
         "out.wav: nothing plays: the program waits for a message at its first line"},
        {{"--convert", "song.txt", "out.txt", "--endless-seconds", "5"}, "out.txt", "--endless-seconds is for .wav"},
        {{"--convert", "garbage.mid", "out.cbx", "--keep-tempo", "--ticks-per-quarter", "8"}, "out.cbx", "give one"},
        {{"--convert", "garbage.mid", "out.cbx", "--chords", "all"},
         "out.cbx",
         "highest, lowest, arpeggio or alternate"},
        {{"--convert", "garbage.mid", "out.cbx", "--arpeggio", "down"}, "out.cbx", "give that too"},
        {{"--convert", "garbage.mid", "out.cbx", "--chords", "arpeggio", "--arpeggio", "sideways"},
         "out.cbx",
         "up, down or up-down"},
        {{"--convert", "song.txt", "out.cbx", "--chords", "arpeggio"}, "out.cbx", "--chords is for MIDI files"},
        {{"--list", "garbage.zzt"}, "", "garbage.zzt"},
        {{"--list", "garbage.mid"}, "", "garbage.mid"},
        {{"--rip", "ripped", "garbage.zzt"}, "ripped", "garbage.zzt"},
        {{"--rip", "ripped", "song.txt", "--as", "wav"}, "ripped", "wav"},
    };
    for (const Case &c : cases) {
        const Outcome r = run(dir, c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args[1] << ": " << r.err;
        if (*c.output) {
            EXPECT_FALSE(fs::exists(dir / c.output)) << c.output;
        }
    }
}

// An unknown option is an error on the terminal, not a window that cannot open without a display.
TEST(CommandLine, UnknownOptionIsAnError) {
    TempDir dir;
    writeText(dir / "song.cbx", "");
    // The option is tried alone, with a value, after a file name and after a toolkit option that
    // takes a value of its own: offscreen must be passed over without ending the search.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--bogus=1"},
        {"song.cbx", "--bogus"},
        {"--platform", "offscreen", "--bogus"},
    };
    for (const auto &args : cases) {
        const Outcome r = run(dir, args);
        EXPECT_EQ(r.status, 1) << args.back();
        // This matches with or without the =1 of the second case, so the test leaves open which of
        // the two is printed.
        EXPECT_NE(r.err.find("cantobox: unknown option --bogus"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("cantobox --help"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The toolkit's own options and a file name still reach the windows.
    const std::vector<std::vector<std::string>> windows = {
        {"cantobox"},
        {"cantobox", "song.cbx"},
        {"cantobox", "--platform", "offscreen"},
        {"cantobox", "-platform", "offscreen"},
        {"cantobox", "--style=fusion"},
        {"cantobox", "-reverse"},
        {"cantobox", "--qwindowgeometry", "640x480", "song.cbx"},
        {"cantobox", "-display", ":1"},
        {"cantobox", "--", "--odd-name.cbx"},
    };
    // These are put to unknownOption directly, since a run without a display could not show that
    // they were accepted. The list starts with the program's name, as argv does. After a bare --
    // the rest are file names, so --odd-name.cbx is no option.
    for (const auto &args : windows) EXPECT_EQ(unknownOption(args), std::nullopt) << args.back();
    // Without a display the windows are refused with a word, not stopped by the toolkit.
    for (const auto &args : std::vector<std::vector<std::string>>{{}, {"song.cbx"}, {"--version", "x"}}) {
        // No arguments, a file, and --version followed by another word must all get past the
        // option check and fail only for want of a display. The failure message prints stderr
        // instead of the last argument because the first list is empty.
        const Outcome r = run(dir, args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cantobox: there is no display for the windows"), std::string::npos) << r.err;
        // Qt puts qt.qpa before its own messages about platform plugins; finding it would mean the
        // toolkit was started before the program looked for a display.
        EXPECT_EQ(r.err.find("qt.qpa"), std::string::npos) << r.err;
    }
    // fusion is the value of -style and is skipped, so the first unknown option is --nope,
    // returned as it was typed.
    EXPECT_EQ(unknownOption({"cantobox", "-style", "fusion", "--nope"}), std::optional<std::string>("--nope"));
}

// --fit that cannot fit is an impossible conversion: the lines it names, exit 1, nothing written.
TEST(CommandLine, FitThatCannotFitWritesNothing) {
    TempDir dir;
    // Under cycle 50 the object's turns are 100 ticks apart, more than the queue's 41-tick
    // lines leave between room for the next and running dry.
    std::string unfittable = "#cycle 50\r\n";
    // The letters c to a make six lines. Each has 41 notes of length t, one tick apiece, so a line
    // fills 41 ticks while the turns are 100 apart.
    for (char c : std::string("cdefgab").substr(0, 6)) unfittable += "#PLAY t" + std::string(41, c) + "\r\n";
    writeText(dir / "tight.txt", unfittable);
    for (const char *out : {"out.cbx", "out.txt", "out.wav"}) {
        const Outcome r = run(dir, {"--convert", "tight.txt", out, "--fit"});
        EXPECT_EQ(r.status, 1) << out;
        // rfind with position 0 can match only at the very start, so this checks that stderr
        // begins with the text.
        EXPECT_EQ(r.err.rfind("tight.txt: cannot be fitted: Line ", 0), 0u) << r.err;
        // Fitted, the music would stop where it did not: the song stays as it was, and says so.
        EXPECT_NE(r.err.find("ZZT drops this statement"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("stay as they were"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / out)) << out;
    }
    // Without --fit the same song converts as it is.
    EXPECT_EQ(run(dir, {"--convert", "tight.txt", "as-is.txt"}).status, 0);
    EXPECT_TRUE(fs::exists(dir / "as-is.txt"));

    // A #cycle change that can be fitted converts with exit 0 and nothing on stderr.
    writeText(dir / "cycle.txt", "#PLAY " + std::string(40, 'c') + "\r\n#cycle 9\r\n#PLAY " + std::string(40, 'd') +
                                     "\r\n/i/i/i/i/i/i/i/i\r\n#PLAY " + std::string(40, 'e') + "\r\n");
    const Outcome fitted = run(dir, {"--convert", "cycle.txt", "fitted.txt", "--fit"});
    EXPECT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_EQ(fitted.err, "");
    // Exit 0 alone would also fit a plain copy. That the run of eight /i is gone shows that the
    // fitting changed the text.
    EXPECT_EQ(slurp(dir / "fitted.txt").find("/i/i/i/i/i/i/i/i"), std::string::npos);
}

// A text no board could hold is still written, and says so.
TEST(CommandLine, TextNoBoardHoldsIsWrittenWithAWord) {
    TempDir dir;
    std::string big;
    // In the file each line is 6 + 30 characters and \r\n. An object's program ends its lines with
    // \r alone, so a line counts 37 bytes and 700 of them 25,900, which is why the message below
    // is matched up to "25,". Counting \r\n would give 26,600.
    for (int i = 0; i < 700; ++i) big += "#PLAY " + std::string(30, 'c') + "\r\n";
    writeText(dir / "big.txt", big);
    const Outcome r = run(dir, {"--convert", "big.txt", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "out.txt"));
    EXPECT_NE(r.err.find("out.txt: written, but no ZZT board can hold this program. The object program is 25,"),
              std::string::npos)
        << r.err;
    writeText(dir / "small.txt", "#PLAY c\r\n");
    // The control: a program that fits on a board is written without a word on stderr.
    EXPECT_EQ(run(dir, {"--convert", "small.txt", "small-out.txt"}).err, "");
}

TEST(CommandLine, OutputThatIsTheInputIsRefused) {
    TempDir dir;
    const std::string song = "#PLAY c\r\n";
    writeText(dir / "song.txt", song);
    // The folder has to exist, or sub/../song.txt would not lead back to the song.
    fs::create_directory(dir / "sub");
    // Three spellings of one file, so comparing the names as text would catch only the first. The
    // message must repeat the name as it was typed, and the song must still hold its bytes.
    for (const char *out : {"song.txt", "./song.txt", "sub/../song.txt"}) {
        const Outcome r = run(dir, {"--convert", "song.txt", out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_NE(r.err.find(out), std::string::npos) << r.err;
        EXPECT_EQ(slurp(dir / "song.txt"), song) << out;
    }
    // A name too many is an error before anything is converted: it is named, and the first output
    // is not made either.
    const Outcome extra = run(dir, {"--convert", "song.txt", "a.cbx", "b.cbx"});
    EXPECT_EQ(extra.status, 1);
    EXPECT_NE(extra.err.find("b.cbx"), std::string::npos) << extra.err;
    EXPECT_FALSE(fs::exists(dir / "a.cbx"));
}

TEST(CommandLine, RipManyWorlds) {
    TempDir dir;
    fs::copy_file(kWorlds / "HARBOUR.ZZT", dir / "HARBOUR.ZZT");
    fs::copy_file(kWorlds / "GALLERY.ZZT", dir / "GALLERY.ZZT");
    cbx::test::save(dir / "BINDCHN.ZZT", cbx::test::bindChainWorld().bytes); // a world without music
    writeText(dir / "broken.zzt", "not a world");
    const Outcome r =
        run(dir, {"--rip", "out", "HARBOUR.ZZT", "broken.zzt", "GALLERY.ZZT", "BINDCHN.ZZT", "--as", "txt"});
    EXPECT_EQ(r.status, 1); // one world was skipped
    EXPECT_NE(r.err.find("broken.zzt"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out/BINDCHN"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out/HARBOUR/HARBOUR1.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out/HARBOUR/HARBOURA.txt"));
    EXPECT_FALSE(fs::exists(dir / "out/broken"));
    const std::string index = slurp(dir / "out/index.tsv");
    EXPECT_EQ(index.substr(0, index.find('\n')), cbx::kRipIndexHeader);
    EXPECT_NE(index.find("HARBOUR\t1\t30,15\tHarbour of Tunes\tHARBOUR/HARBOUR1.txt\t9\t0.0\t0\n"), std::string::npos)
        << index;
    // The ripped text is the program as it stands in the world, with its object's cycle.
    EXPECT_EQ(slurp(dir / "out/HARBOUR/HARBOUR5.txt"),
              "#cycle 1\r\nKeep rowing, the shore is near!\r\n#play s-gag#agag#agag#a\r\n");

    // A run that rips nothing leaves an earlier index alone.
    const std::string before = slurp(dir / "out/index.tsv");
    EXPECT_EQ(run(dir, {"--rip", "out", "broken.zzt"}).status, 1);
    EXPECT_EQ(slurp(dir / "out/index.tsv"), before);

    // A second run into the folder adds its rows; a world ripped again gets a folder of its
    // own, so the files the first rows name stay as they were.
    const std::string harbour5 = slurp(dir / "out/HARBOUR/HARBOUR5.txt");
    EXPECT_EQ(run(dir, {"--rip", "out", "HARBOUR.ZZT", "--as", "cbx"}).status, 0);
    const std::string after = slurp(dir / "out/index.tsv");
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_NE(after.find("HARBOUR-2\t1\t30,15\tHarbour of Tunes\tHARBOUR-2/HARBOUR-21.cbx\t", before.size()),
              std::string::npos)
        << after;
    EXPECT_EQ(after.find(cbx::kRipIndexHeader, 1), std::string::npos);
    EXPECT_EQ(slurp(dir / "out/HARBOUR/HARBOUR5.txt"), harbour5);
    // A file of that name that is no index is not written over.
    fs::create_directory(dir / "other");
    writeText(dir / "other/index.tsv", "my own notes\n");
    const Outcome foreign = run(dir, {"--rip", "other", "HARBOUR.ZZT"});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.err.find("index.tsv"), std::string::npos) << foreign.err;
    EXPECT_EQ(slurp(dir / "other/index.tsv"), "my own notes\n");

    // Boards from the program's own template; all worlds readable, so status 0.
    const Outcome boards = run(dir, {"--rip", "boards", "HARBOUR.ZZT", "--as", "brd"});
    EXPECT_EQ(boards.status, 0) << boards.err;
    const std::string board = slurp(dir / "boards/HARBOUR/HARBOUR5.brd");
    ASSERT_GT(board.size(), 363u);
    EXPECT_EQ(board.substr(363), "#cycle 1\r#play s-gag#agag#agag#a\r");
}

// A program of an object of another cycle is ripped with a #cycle line first, and told.
TEST(CommandLine, RipKeepsTheObjectsCycle) {
    TempDir dir;
    const cbx::Bytes world = cbx::test::cycleWorld();
    std::ofstream(dir / "CYCLES.ZZT", std::ios::binary)
        .write(reinterpret_cast<const char *>(world.data()), static_cast<std::streamsize>(world.size()));
    const Outcome r = run(dir, {"--rip", "out", "CYCLES.ZZT", "--as", "txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir / "out/CYCLES/CYCLES1.txt"), "@fast\r\n#cycle 1\r\n#play cdef\r\n");
    EXPECT_EQ(slurp(dir / "out/CYCLES/CYCLES2.txt"), "@usual\r\n#play g\r\n");
    EXPECT_EQ(slurp(dir / "out/CYCLES/CYCLES3.txt"), "@still\r\n#play a\r\n");
    EXPECT_EQ(slurp(dir / "out/CYCLES/CYCLES4.txt"), "@own\r\n#cycle 5\r\n#play b\r\n");
    EXPECT_EQ(slurp(dir / "out/CYCLES/CYCLES5.txt"), "#cycle 9\r\n#play c\r\n#play d\r\n");
    EXPECT_NE(r.out.find("2 of them start with a #cycle line"), std::string::npos) << r.out;
    ASSERT_EQ(run(dir, {"--rip", "songs", "CYCLES.ZZT", "--as", "cbx"}).status, 0);
    EXPECT_NE(slurp(dir / "songs/CYCLES/CYCLES1.cbx").find("#cycle 1"), std::string::npos);
}

// Links planted under the names --rip makes up (a world's folder, the index, dangling or
// not) are reported and passed over; what they name stays as it was, the rest of the rip
// goes on, and the exit status tells.
TEST(CommandLine, RipNeverWritesThroughPlantedLinks) {
    for (const char *kind : {"cbx", "txt", "brd"}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        fs::copy_file(kWorlds / "HARBOUR.ZZT", dir / "HARBOUR.ZZT");
        fs::copy_file(kWorlds / "GALLERY.ZZT", dir / "GALLERY.ZZT");
        fs::create_directories(dir / "out");
        fs::create_directories(dir / "elsewhere");
        fs::create_directory_symlink(dir / "elsewhere", dir / "out/HARBOUR");
        fs::create_symlink(dir / "made-by-us", dir / "out/GALLERY");
        fs::create_symlink(dir / "index-elsewhere", dir / "out/index.tsv");
        const Outcome r = run(dir, {"--rip", "out", "HARBOUR.ZZT", "GALLERY.ZZT", "--as", kind});
        EXPECT_EQ(r.status, 1);
        for (const char *link : {"out/HARBOUR", "out/GALLERY", "out/index.tsv"}) {
            EXPECT_NE(r.err.find(std::string(link) + " is a symbolic link: not written"), std::string::npos)
                << link << "\n"
                << r.err;
            EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
        }
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
        EXPECT_FALSE(fs::exists(dir / "made-by-us"));
        EXPECT_FALSE(fs::exists(dir / "index-elsewhere"));
        EXPECT_TRUE(fs::is_regular_file(dir / ("out/HARBOUR-2/HARBOUR-21." + std::string(kind)))) << r.err;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "out/GALLERY-2")));
    }
}

// ZZM collections in and out: --list, --convert with --song, and a world ripped as one
// collection read back song for song.
TEST(CommandLine, ZzmCollections) {
    TempDir dir;
    writeText(dir / "set.zzm",
              "; ZZT Music File v1.1\r\n; $TITLE Set\r\n; $SONGS BEGIN\r\n"
              "; $SONG TITLE 1 Slow~one\r\n; $SONG 1\r\nqc\r\nqd\r\n; $SONG ENDS\r\n"
              "; $SONG TITLE 2 Quick\r\n; $SONG 2\r\nyc+c\r\n; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n");
    const Outcome list = run(dir, {"--list", "set.zzm"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "1\tSlow one\t2\t0.9\n2\tQuick\t1\t0.1\n");
    EXPECT_NE(list.err.find("1 64th note"), std::string::npos) << list.err;

    const Outcome in = run(dir, {"--convert", "set.zzm", "quick.txt", "--song", "2"});
    EXPECT_EQ(in.status, 0) << in.err;
    const std::string text = slurp(dir / "quick.txt");
    EXPECT_NE(text.find("'Quick\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("#PLAY tc+c\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("#end\r\n"), std::string::npos) << text;

    const Outcome missing = run(dir, {"--convert", "set.zzm", "none.txt", "--song", "3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("set.zzm: has no song number 3"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(dir / "none.txt"));

    const Outcome out = run(dir, {"--convert", "quick.txt", "quick.zzm"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(run(dir, {"--list", "quick.zzm"}).out, "1\tQuick\t1\t0.1\n");

    fs::copy_file(kWorlds / "HARBOUR.ZZT", dir / "HARBOUR.ZZT");
    const Outcome rip = run(dir, {"--rip", "ripped", "HARBOUR.ZZT", "--as", "zzm"});
    EXPECT_EQ(rip.status, 0) << rip.err;
    const Outcome songs = run(dir, {"--list", (dir / "ripped/HARBOUR/HARBOUR.zzm").string()});
    EXPECT_EQ(songs.status, 0) << songs.err;
    const Outcome programs = run(dir, {"--list", "HARBOUR.ZZT"});
    EXPECT_EQ(std::count(songs.out.begin(), songs.out.end(), '\n'),
              std::count(programs.out.begin(), programs.out.end(), '\n'));
    EXPECT_EQ(songs.out.substr(0, songs.out.find('\t', 2)), "1\tHarbour of Tunes");
    const std::string index = slurp(dir / "ripped/index.tsv");
    EXPECT_NE(index.find("\tHARBOUR/HARBOUR.zzm\t"), std::string::npos) << index;
}

TEST(CommandLine, PutIntoAWorld) {
    TempDir dir;
    fs::copy_file(kWorlds / "HARBOUR.ZZT", dir / "HARBOUR.ZZT");
    const std::string original = slurp(dir / "HARBOUR.ZZT");
    writeText(dir / "song.txt", "@Music\r\n'A tune\r\n'By Me\r\n#PLAY qc+d-e\r\n/i/i\r\n#end\r\n");
    struct Refusal {
        std::vector<std::string> args;
        const char *says;
    };
    const Refusal refusals[] = {
        {{"--put", "song.txt", "HARBOUR.ZZT", "--board", "1", "--at", "2,2"},
         "HARBOUR.ZZT: the tile 2,2 of board 1 is taken"},
        {{"--put", "song.txt", "HARBOUR.ZZT", "--board", "40", "--at", "30,10"}, "HARBOUR.ZZT: has no board 40"},
        {{"--put", "song.txt", "HARBOUR.ZZT", "--replace", "99"}, "HARBOUR.ZZT: has no music program number 99"},
        {{"--put", "song.txt", "HARBOUR.ZZT", "--board", "1"}, "--put needs --board N --at X,Y or --replace N"},
        {{"--put", "song.txt", "HARBOUR.ZZT", "--board", "1", "--at", "30"}, "--at needs a tile as X,Y"},
        {{"--put", "nosong.txt", "HARBOUR.ZZT", "--replace", "5"}, "nosong.txt: no such file"},
    };
    for (const Refusal &r : refusals) {
        const Outcome o = run(dir, r.args);
        EXPECT_EQ(o.status, 1) << r.says;
        EXPECT_NE(o.err.find(r.says), std::string::npos) << o.err;
        EXPECT_EQ(slurp(dir / "HARBOUR.ZZT"), original) << r.says;
        EXPECT_FALSE(fs::exists(dir / "HARBOUR.ZZT.bak")) << r.says;
    }
    const Outcome placed = run(dir, {"--put", "song.txt", "HARBOUR.ZZT", "--replace", "5"});
    EXPECT_EQ(placed.status, 0) << placed.err;
    EXPECT_NE(placed.out.find("on board 24 at 54,4"), std::string::npos) << placed.out;
    EXPECT_NE(placed.out.find("; the world as it was is kept as HARBOUR.ZZT.bak\n"), std::string::npos) << placed.out;
    // That object runs at cycle 1: it gets the song's.
    EXPECT_NE(placed.err.find("HARBOUR.ZZT: the object's cycle was 1; it is now 3, the cycle the song is timed for\n"),
              std::string::npos)
        << placed.err;
    EXPECT_EQ(slurp(dir / "HARBOUR.ZZT.bak"), original);
    const Outcome list = run(dir, {"--list", "HARBOUR.ZZT"});
    std::istringstream rows(list.out);
    std::string row;
    for (int i = 0; i < 5; ++i) std::getline(rows, row);
    EXPECT_EQ(row.substr(0, row.find('\t', row.find('\t', 3) + 1)), "5\t24\t54,4") << list.out;
    EXPECT_NE(slurp(dir / "HARBOUR.ZZT").find("#PLAY qc+d-e\r/i/i\r#PLAY \r#end\r"), std::string::npos);
    // A second put keeps the first one's world under the next number.
    const std::string once = slurp(dir / "HARBOUR.ZZT");
    const Outcome again = run(dir, {"--put", "song.txt", "HARBOUR.ZZT", "--board", "1", "--at", "30,14"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("kept as HARBOUR.ZZT.2.bak\n"), std::string::npos) << again.out;
    EXPECT_EQ(slurp(dir / "HARBOUR.ZZT.bak"), original);
    EXPECT_EQ(slurp(dir / "HARBOUR.ZZT.2.bak"), once);
}

// Names may hold any byte: --list of a world and of a MIDI file, and the rip's index, stay
// tables, with the bytes that would split a row or a column written as escapes.
TEST(CommandLine, ListsStayTablesWhateverNamesHold) {
    TempDir dir;
    cbx::zzt::Board board;
    board.name = "Tricky";
    board.setTile(30, 12, {cbx::zzt::element::Player, 0x1F});
    board.setTile(10, 5, {cbx::zzt::element::Object, 0x0F});
    cbx::zzt::StatusElement player, object;
    player.x = 30, player.y = 12;
    object.x = 10, object.y = 5, object.cycle = 3;
    // Inside the function this name hides the program's path; run() still uses the path. ZZT ends
    // a line with \r, so the tab, the \n, the NUL and the backslash all belong to the object's
    // name.
    static constexpr char kProgram[] = "@Tab\there\nnew\0nul\\back\r#play c\r";
    object.program = std::string(kProgram, sizeof kProgram - 1); // the NUL inside is the name's
    // The length is stored beside the text and has to count every byte, the NUL too.
    object.programLength = static_cast<std::int16_t>(object.program.size());
    // The player comes first, as ZZT takes the first status element for the player.
    board.elements = {player, object};
    const cbx::Bytes world = cbx::zzt::encodeWorld("TRICKY", {board});
    // write is given the size because the world holds NUL bytes.
    std::ofstream(dir / "TRICKY.ZZT", std::ios::binary)
        .write(reinterpret_cast<const char *>(world.data()), static_cast<std::streamsize>(world.size()));
    const std::string escaped = "Tab\\there\\nnew\\0nul\\\\back";
    const Outcome list = run(dir, {"--list", "TRICKY.ZZT"});
    EXPECT_EQ(list.status, 0) << list.err;
    // The whole output is one row: the raw newline in the name must not start a second. The
    // program's two lines give the 2.
    EXPECT_EQ(list.out, "1\t0\t10,5\t" + escaped + "\t2\t0.1\t0\n");

    const Outcome rip = run(dir, {"--rip", "out", "TRICKY.ZZT", "--as", "txt"});
    EXPECT_EQ(rip.status, 0) << rip.err;
    EXPECT_EQ(slurp(dir / "out/index.tsv"), std::string(cbx::kRipIndexHeader) + "\nTRICKY\t0\t10,5\t" + escaped +
                                                "\tTRICKY/TRICKY1.txt\t2\t0.1\t0\n");

    const std::vector<cbx::MidiOutNote> notes = {{0, 96, 0, 60, 100}};
    // The length 11 is given because a plain literal would end at the NUL, after d. Each of the
    // five special characters must come out as a two-character escape below.
    ASSERT_TRUE(cbx::writeMidiFile(dir / "names.mid", 96, 500000, std::string("a\tb\rc\nd\0e\\f", 11), notes, 96));
    const Outcome tracks = run(dir, {"--list", "names.mid"});
    EXPECT_EQ(tracks.status, 0) << tracks.err;
    // A file with a single track gets one row and no row for all tracks.
    EXPECT_EQ(tracks.out, "1\t1\t1\ta\\tb\\rc\\nd\\0e\\\\f\t1\tC3-C3\n");

    const Outcome help = run(dir, {"--help"});
    EXPECT_NE(help.out.find("\\t, \\n, \\r or \\0, and a backslash \\\\"), std::string::npos) << help.out;
}

// A world whose name is too long for a folder of ripped files: told, not counted as
// ripped, and no empty folder left; the other worlds are ripped as usual.
TEST(CommandLine, RipOfAWorldWhoseNameMakesNoFolder) {
    TempDir dir;
    const std::string longName(250, 'L');
    fs::copy_file(kWorlds / "HARBOUR.ZZT", dir / (longName + ".ZZT"));
    fs::copy_file(kWorlds / "COTTAGE.ZZT", dir / "COTTAGE.ZZT");
    const Outcome r = run(dir, {"--rip", "out", longName + ".ZZT", "COTTAGE.ZZT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(longName + ".ZZT: its name makes no valid folder name"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 file from 1 of 2 worlds"), std::string::npos) << r.out; // COTTAGE's one song
    std::vector<std::string> made;
    for (const auto &e : fs::directory_iterator(dir / "out")) made.push_back(e.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"COTTAGE", "index.tsv"}));
    // Alone, it rips nothing, and the folder made for the run goes too.
    EXPECT_EQ(run(dir, {"--rip", "alone", longName + ".ZZT"}).status, 1);
    EXPECT_FALSE(fs::exists(dir / "alone"));
}

// Every export refuses a read-only file, the sound as well, and its message names the file
// once.
TEST(CommandLine, ReadOnlyOutputIsRefusedByEveryExport) {
    TempDir dir;
    writeText(dir / "song.txt", "#PLAY cde\r\n");
    for (const char *ext : {"cbx", "txt", "brd", "mid", "zzm", "wav"}) {
        SCOPED_TRACE(ext);
        const std::string name = std::string("locked.") + ext;
        writeText(dir / name, "keep me");
        // This replaces all the permissions, so nobody may write the file. The folder stays
        // writable, and a new file could still be renamed over this one; the refusal has to come
        // from the file's own permissions.
        fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const Outcome r = run(dir, {"--convert", "song.txt", name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(slurp(dir / name), "keep me");
        std::size_t count = 0;
        // Counts how often the name occurs by searching again one character past each find. Two
        // would mean that two layers of the program had each put the name in front of the message.
        for (std::size_t at = r.err.find(name); at != std::string::npos; at = r.err.find(name, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << r.err;
        EXPECT_NE(r.err.find("unchanged"), std::string::npos) << r.err;
    }
}
