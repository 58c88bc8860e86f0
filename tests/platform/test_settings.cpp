// The settings store: every kind of value back as it was set, a damaged or hand-edited
// value at its default with its name said, other lines kept, two writers that keep each
// other's settings, and a save that fails without harm.

#include "platform/settings.h"

#include "common/fileio.h"
#include "filetext.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

using namespace cbx;
namespace fs = std::filesystem;

namespace {
// Checks the settings parser and SettingsStore, mostly against real files in a temporary folder.
// Values go from set or keep through a save into lines of text, and a fresh store loads them, so
// what is compared has been through the file. Several stores may share one file: a save has to
// merge its own changes into what the file holds by then and leave the rest. The starting text is
// planted in binary mode, so its line ends reach the parser unchanged.
void writeAll(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }
} // namespace

TEST(Settings, EveryKindComesBackAsItWasSet) {
    test::TempDir dir;
    const fs::path file = dir / kSettingsFileName;
    // Quotes, backslashes, line breaks, control bytes and UTF-8 in texts; commas in names.
    const std::string folder = "/home/u/Mélodies ♪/\"odd\"\\ \n\t\x01 end ";
    // The empty last name must come back as an entry of its own, so the list stays three long.
    const std::vector<std::string> ports = {"USB, port 1", "say \"hi\"", ""};
    {
        SettingsStore s(file);
        // The file does not exist yet; that loads as a success and leaves the defaults in use.
        ASSERT_TRUE(s.load());
        EXPECT_TRUE(s.flag(setting::quickEntry)); // the defaults before anything is kept
        EXPECT_EQ(s.whole(setting::rollHeight), 230);
        EXPECT_EQ(s.real(setting::rollZoom), 4.0);
        EXPECT_TRUE(s.text(setting::lastFolder).empty());
        EXPECT_TRUE(s.set(setting::quickEntry, false));
        EXPECT_TRUE(s.set(setting::rollHeight, 345));
        EXPECT_TRUE(s.set(setting::rollZoom, 0.3));
        EXPECT_TRUE(s.set(setting::lastFolder, folder));
        EXPECT_TRUE(s.set(setting::midiChecked, ports));
        EXPECT_FALSE(s.set(setting::maximized, false)); // its default already
        ASSERT_TRUE(s.save());
        EXPECT_FALSE(s.unsaved());
    }
    SettingsStore s(file);
    ASSERT_TRUE(s.load());
    EXPECT_TRUE(s.problems().empty());
    EXPECT_FALSE(s.flag(setting::quickEntry));
    EXPECT_EQ(s.whole(setting::rollHeight), 345);
    // Compared exactly, so the text in the file needs enough digits to give back the same double.
    EXPECT_EQ(s.real(setting::rollZoom), 0.3);
    EXPECT_EQ(s.text(setting::lastFolder), folder);
    EXPECT_EQ(s.texts(setting::midiChecked), ports);
    EXPECT_TRUE(s.texts(setting::midiUnchecked).empty());
    // One readable line a setting.
    EXPECT_NE(test::fileText(file).find("\nroll/height = 345\n"), std::string::npos) << test::fileText(file);
}

TEST(Settings, NumbersAreBroughtWithinTheirBoundsAndBadTextsRefused) {
    SettingsStore s;
    // set pulls a number to the nearest bound instead of refusing it: 5 becomes 90, and the zoom
    // of 1e9 below becomes 32.
    s.set(setting::rollHeight, 5);
    EXPECT_EQ(s.whole(setting::rollHeight), 90);
    s.set(setting::rollZoom, 1e9);
    EXPECT_EQ(s.real(setting::rollZoom), 32.0);
    EXPECT_TRUE(s.set(setting::emulator, std::string("dosbox")));
    EXPECT_FALSE(s.set(setting::emulator, std::string(5000, 'x')));
    // The length 3 keeps the zero byte and the b in the string; without it the text would end
    // after the a.
    EXPECT_FALSE(s.set(setting::emulator, std::string("a\0b", 3)));
    EXPECT_FALSE(s.set(setting::emulator, 3)); // the wrong kind
    EXPECT_EQ(s.text(setting::emulator), "dosbox");
}

TEST(Settings, AValueThatCannotBeUsedTakesItsDefaultAndIsNamed) {
    struct Case {
        const char *line;
        const char *name;
    };
    // The lines cover a word, a value out of bounds and a fraction where a whole number belongs,
    // then an unclosed quote, an unknown escape, text after the closing quote, and lists with a
    // comma left over or lacking. Unlike set, the parser does not pull 99999 down to the bound; it
    // drops the value.
    const Case cases[] = {
        {"roll/height = tall", "roll/height"},
        {"roll/height = 99999", "roll/height"},
        {"roll/height = 300.5", "roll/height"},
        {"roll/zoom = nan", "roll/zoom"},
        {"roll/zoom = -1", "roll/zoom"},
        {"composer/quickEntry = maybe", "composer/quickEntry"},
        {"zzt/exe = \"/no/end", "zzt/exe"},
        {"zzt/exe = \"a\\qb\"", "zzt/exe"},
        {"zzt/exe = \"a\" b", "zzt/exe"},
        {"midi/checked = \"a\",", "midi/checked"},
        {"midi/checked = \"a\" \"b\"", "midi/checked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line sits between two good ones, so a parser that stops or loses its place there
        // is caught.
        const SettingsText read =
            parseSettings(std::string("roll/shown = false\n") + c.line + "\nwindow/widthExtra = 40\n");
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_NE(read.problems[0].find(c.name), std::string::npos) << read.problems[0];
        EXPECT_NE(read.problems[0].find("its default is used"), std::string::npos) << read.problems[0];
        EXPECT_FALSE(read.values.count(c.name));
        // The lines around it are read.
        EXPECT_EQ(std::get<bool>(read.values.at("roll/shown")), false);
        EXPECT_EQ(std::get<long long>(read.values.at("window/widthExtra")), 40);
    }
    // A hand-typed path needs no quotes; a later line wins.
    const SettingsText typed = parseSettings("zzt/exe =  /opt/zzt/ZZT.EXE \nroll/height = 100\nroll/height = 120\n");
    EXPECT_TRUE(typed.problems.empty());
    EXPECT_EQ(std::get<std::string>(typed.values.at("zzt/exe")), "/opt/zzt/ZZT.EXE");
    EXPECT_EQ(std::get<long long>(typed.values.at("roll/height")), 120);
}

TEST(Settings, TheStoreSaysWhichSettingsItCouldNotUseAndKeepsTheOtherLines) {
    test::TempDir dir;
    const fs::path file = dir / kSettingsFileName;
    writeAll(
        file,
        "# a heading of mine\r\nroll/height = tall\r\nroll/shown = false\r\nlater/setting = 3\n# a note of mine\n");
    SettingsStore s(file);
    // An unusable value does not fail the load but is listed in problems. The unknown
    // later/setting is not listed.
    ASSERT_TRUE(s.load());
    ASSERT_EQ(s.problems().size(), 1u);
    EXPECT_NE(s.problems()[0].find("roll/height"), std::string::npos);
    EXPECT_EQ(s.whole(setting::rollHeight), 230);
    EXPECT_FALSE(s.flag(setting::rollShown)); // despite the Windows line ends
    ASSERT_TRUE(s.keep(setting::rollZoom, 8.0));
    const std::string saved = test::fileText(file);
    EXPECT_NE(saved.find("later/setting = 3"), std::string::npos) << saved;
    EXPECT_NE(saved.find("# a note of mine"), std::string::npos) << saved;
    EXPECT_NE(saved.find("# a heading of mine"), std::string::npos) << saved;
    // A second save, by a store that never called load, must find the heading already there and
    // not add another.
    ASSERT_TRUE(SettingsStore(file).keep(setting::rollZoom, 9.0)); // our own heading once
    EXPECT_EQ(test::fileText(file).find("# Cantobox"), test::fileText(file).rfind("# Cantobox"));
    EXPECT_EQ(saved.find("tall"), std::string::npos) << saved; // its default from now on
    SettingsStore again(file);
    ASSERT_TRUE(again.load());
    EXPECT_TRUE(again.problems().empty());
    EXPECT_EQ(again.real(setting::rollZoom), 9.0);
}

TEST(Settings, TwoWritersKeepEachOthersSettings) {
    // The file dialogs and the main window keep theirs apart, as may two running copies.
    test::TempDir dir;
    const fs::path file = dir / kSettingsFileName;
    SettingsStore dialogs(file), window(file);
    ASSERT_TRUE(dialogs.load());
    ASSERT_TRUE(window.load());
    // Both stores loaded before anything was written, so each is out of date about the other's
    // setting. At the third save, dialogs still has quickEntry at its default of true; writing its
    // whole state would undo the window's false.
    ASSERT_TRUE(dialogs.keep(setting::lastFolder, std::string("/songs")));
    ASSERT_TRUE(window.keep(setting::quickEntry, false));
    ASSERT_TRUE(dialogs.keep(setting::lastFolder, std::string("/other")));
    SettingsStore read(file);
    ASSERT_TRUE(read.load());
    EXPECT_EQ(read.text(setting::lastFolder), "/other");
    EXPECT_FALSE(read.flag(setting::quickEntry));
}

TEST(Settings, ASaveWaitsForAnotherCopySavingAndKeepsWhatItWrote) {
    test::TempDir dir;
    const fs::path file = dir / kSettingsFileName;
    writeAll(file, "roll/height = 100\n");
    SettingsStore mine(file);
    ASSERT_TRUE(mine.load());
    std::optional<Status> saved;
    {
        // The other copy holds the file while it writes its own by a rename.
        auto other = lockFile(file, 1000);
        ASSERT_TRUE(other);
        // mine loaded a height of 100 and has to wait here for the lock. Once it has the lock it
        // must read the file again, or its old 100 would overwrite the 200 written meanwhile.
        std::thread saving([&] { saved = mine.keep(setting::quickEntry, false); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(writeFileSafely(file, "roll/height = 200\n", WriteForm::Whole));
        *other = FileLock();
        // The lock is let go before this join; otherwise the test would wait for a save that is
        // itself waiting for the lock.
        saving.join();
    }
    ASSERT_TRUE(saved && *saved);
    SettingsStore read(file);
    ASSERT_TRUE(read.load());
    EXPECT_EQ(read.whole(setting::rollHeight), 200);
    EXPECT_FALSE(read.flag(setting::quickEntry));
}

TEST(Settings, ASaveThatCannotBeMadeNamesTheFileAndHarmsNothing) {
    test::TempDir dir;
    writeAll(dir / "plain", "x");
    // No account can create a path below a plain file, so this fails for root too, which a
    // read-only folder would not ensure.
    SettingsStore nowhere(dir / "plain" / kSettingsFileName); // its folder is a file
    nowhere.set(setting::quickEntry, false);
    const Status saved = nowhere.save();
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.message().find((dir / "plain" / kSettingsFileName).string()), std::string::npos);
    EXPECT_TRUE(nowhere.unsaved());
    EXPECT_FALSE(nowhere.flag(setting::quickEntry)); // still in use for this run

    // A file that cannot be read is no store to write over.
    fs::create_directory(dir / kSettingsFileName);
    SettingsStore folder(dir / kSettingsFileName);
    EXPECT_FALSE(folder.load());
    EXPECT_TRUE(folder.flag(setting::quickEntry));
    folder.set(setting::quickEntry, false);
    EXPECT_FALSE(folder.save());
    // The refused save has not removed the folder to make room for a file.
    EXPECT_TRUE(fs::is_directory(dir / kSettingsFileName));
}

TEST(Settings, EveryRowHasAUniqueNameAndADefaultWithinItsBounds) {
    for (const Setting *s : setting::kAll) {
        SCOPED_TRACE(std::string(s->name));
        // A lookup gives one row per name, so if two rows shared a name, one of them would get the
        // other's address and fail.
        EXPECT_EQ(findSetting(s->name), s);
        if (s->type == SettingType::Flag || s->type == SettingType::Whole || s->type == SettingType::Real) {
            EXPECT_LE(s->least, s->byDefault);
            EXPECT_LE(s->byDefault, s->most);
        } else {
            EXPECT_GT(s->longest, 0u);
        }
    }
}
