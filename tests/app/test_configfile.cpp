/*
 * Pins the byte layout of the configuration file and the rules for reading, patching and saving
 * it. patchConfig lays an EditorState over old bytes, readConfig takes the fields back, and
 * loadConfigFile and saveConfigFile do this against a real path. Expected files are built by hand
 * with bytesOf and put16, so a shifted offset cannot cancel out between writer and reader. Each
 * text has a 16-bit count two bytes ahead of it, and the background name comes last because it has
 * no fixed room. Tests that touch the disk use the ConfigFolder fixture.
 */
#include "app/configfile.h"
#include "common/fileio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace cbx {
namespace {

// Puts each text at its own offset and leaves fill everywhere else. Indexing is unchecked, so size
// must reach the end of the last text: "None" at 154 needs 158.
Bytes bytesOf(std::initializer_list<std::pair<std::size_t, std::string>> texts, std::size_t size,
              std::uint8_t fill = 0) {
    Bytes b(size, fill);
    for (const auto &[at, text] : texts)
        for (std::size_t i = 0; i < text.size(); ++i) b[at + i] = static_cast<std::uint8_t>(text[i]);
    return b;
}

// Stores the low byte first, as the file does: 0xFFFE becomes FE FF. Both at and at + 1 must lie
// inside b.
void put16(Bytes &b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The file Apply writes where none existed, with the natural defaults, byte by byte.
Bytes defaultFile() {
    // Counts sit at 0, 49, 109 and 152, and must match the text lengths 10, 7, 5 and 4. The 0xFFFF
    // at 99 and 104 is -1 as a signed 16-bit value, the flag value for on.
    Bytes b = bytesOf({{2, "(Untitled)"}, {51, "Unknown"}, {111, "Music"}, {154, "None"}}, 158);
    put16(b, 0, 10);
    put16(b, 49, 7);
    put16(b, 99, 0xFFFF);
    put16(b, 104, 0xFFFF);
    put16(b, 109, 5);
    put16(b, 152, 4);
    return b;
}

TEST(ConfigFile, FreshFileWithDefaultsIs158BytesAtFixedOffsets) {
    // Empty old bytes stand for a file that does not exist yet.
    EXPECT_EQ(patchConfig({}, EditorState{}), defaultFile());
}

TEST(ConfigFile, FreshFileIs154BytesPlusBackgroundName) {
    EditorState s;
    s.backgroundImage = "Staves.png";
    // "Staves.png" has 10 characters, and 154 + 10 = 164.
    EXPECT_EQ(patchConfig({}, s).size(), 164u);
}

TEST(ConfigFile, TextsFillingTheirRoomEndJustBeforeTheNextField) {
    EditorState s;
    // The longest texts that fit: 2 + 47 = 49, 51 + 48 = 99 and 111 + 41 = 152, each sum being the
    // offset where the next field starts. One more character would overwrite that field.
    s.songTitle = std::string(47, 'T');
    s.songAuthor = std::string(48, 'A');
    s.objectName = std::string(41, 'O');
    s.autoRests = kFalse;
    s.showSplash = kFalse;
    const Bytes b = patchConfig({}, s);
    Bytes expected = bytesOf({{2, s.songTitle}, {51, s.songAuthor}, {111, s.objectName}, {154, "None"}}, 158);
    put16(expected, 0, 47);
    put16(expected, 49, 48);
    put16(expected, 109, 41);
    put16(expected, 152, 4);
    EXPECT_EQ(b, expected);

    EditorState back;
    ASSERT_TRUE(readConfig(b, back));
    EXPECT_EQ(back.songTitle, s.songTitle);
    EXPECT_EQ(back.songAuthor, s.songAuthor);
    EXPECT_EQ(back.objectName, s.objectName);
    EXPECT_EQ(back.autoRests, kFalse);
    EXPECT_EQ(back.showSplash, kFalse);
    EXPECT_EQ(back.backgroundImage, "None");
}

TEST(ConfigFile, BytesNoFieldCoversKeepTheirOldValue) {
    EditorState s;
    s.songTitle = "";
    s.songAuthor = "";
    s.objectName = "";
    s.backgroundImage = "None";
    // The 0xAA filling tells an untouched byte from a written zero, and the 200 bytes show that a
    // longer old file is not cut to 158.
    const Bytes b = patchConfig(Bytes(200, 0xAA), s);
    ASSERT_EQ(b.size(), 200u);
    // Empty texts: count 0 and the two zero bytes of the count's upper half.
    for (std::size_t at : {0u, 49u, 109u})
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(b[at + i], 0) << "offset " << at + i;
    // An empty text clears four bytes, 0 to 3 for the title, so old bytes begin at 4. A text of
    // two or more characters covers the last two of those, since it starts at offset 2.
    for (std::size_t at = 4; at < 49; ++at) EXPECT_EQ(b[at], 0xAA) << at;
    for (std::size_t at = 53; at < 99; ++at) EXPECT_EQ(b[at], 0xAA) << at;
    // The flags take two bytes each, 99 to 100 and 104 to 105; the three bytes after each belong
    // to no field.
    for (std::size_t at : {101u, 102u, 103u, 106u, 107u, 108u}) EXPECT_EQ(b[at], 0xAA) << at;
    for (std::size_t at = 113; at < 152; ++at) EXPECT_EQ(b[at], 0xAA) << at;
    EXPECT_EQ(b[152], 4);
    EXPECT_EQ(b[153], 0);
    EXPECT_EQ(std::string(b.begin() + 154, b.begin() + 158), "None");
    for (std::size_t at = 158; at < 200; ++at) EXPECT_EQ(b[at], 0xAA) << at;

    EditorState back;
    ASSERT_TRUE(readConfig(b, back));
    EXPECT_EQ(back.songTitle, "");
    EXPECT_EQ(back.songAuthor, "");
    EXPECT_EQ(back.objectName, "");
}

TEST(ConfigFile, AnyStoredFlagOtherThanMinusOneActsAsOff) {
    Bytes b = defaultFile();
    put16(b, 99, 1);
    put16(b, 104, 1);
    EditorState s;
    ASSERT_TRUE(readConfig(b, s));
    // The value is kept as stored, not turned into 0 or -1; isTrue alone decides that it counts as
    // off.
    EXPECT_EQ(s.autoRests, 1);
    EXPECT_EQ(s.showSplash, 1);
    EXPECT_FALSE(isTrue(s.autoRests));
    EXPECT_FALSE(isTrue(s.showSplash));
}

TEST(ConfigFile, CheckBoxAndFlagMappings) {
    struct Row {
        int check;
        std::int16_t flag;
        std::int16_t toFlag;
        int toCheck;
    };
    const Row rows[] = {
        {1, 0, kTrue, 0},     {0, kTrue, kFalse, 1}, {1, kTrue, kTrue, 1},
        {0, 0, kFalse, 0},    {1, 1, kTrue, 1}, // flag 1: box stays as it was
        {0, 5, kFalse, 0},    {2, 0, 0, 0},     // third state: flag stays
        {2, kTrue, kTrue, 1},
    };
    // Each row feeds both directions: checkToFlag turns the box into a flag, with the old flag as
    // fallback, and flagToCheck turns the flag into a box state, with the old box as fallback. So
    // {0, 5} gives flag 0, while flag 5 leaves the box at 0.
    for (const Row &r : rows) {
        EXPECT_EQ(checkToFlag(r.check, r.flag), r.toFlag) << r.check << " " << r.flag;
        EXPECT_EQ(flagToCheck(r.flag, r.check), r.toCheck) << r.check << " " << r.flag;
    }
}

TEST(ConfigFile, ShortOrDamagedFileKeepsDefaultsForWhatCannotBeRead) {
    struct Row {
        const char *name;
        Bytes bytes;
        bool titleRead, authorRead, flagsRead, objectRead, backgroundRead;
    };
    Bytes custom = [] {
        EditorState s;
        s.songTitle = "Song";
        s.songAuthor = "Me";
        s.autoRests = kFalse;
        s.showSplash = kFalse;
        s.objectName = "Obj";
        s.backgroundImage = "Dusk.jpg";
        return patchConfig({}, s);
    }();
    // custom is 162 bytes long. A cut at 4 leaves two letters of "Song", a cut at 100 leaves half
    // of the flag at 99, and a cut at 158 leaves four of the eight letters of "Dusk.jpg".
    auto cut = [&](std::size_t n) { return Bytes(custom.begin(), custom.begin() + static_cast<long>(n)); };
    auto with16 = [&](std::size_t at, std::uint16_t v) {
        Bytes b = custom;
        put16(b, at, v);
        return b;
    };
    const Row rows[] = {
        {"empty", {}, false, false, false, false, false},
        {"cut in the title", cut(4), false, false, false, false, false},
        {"cut after the author", cut(100), true, true, false, false, false},
        {"cut after the flags", cut(106), true, true, true, false, false},
        {"cut in the background name", cut(158), true, true, true, true, false},
        {"negative title count", with16(0, 0xFFFE), false, true, true, true, true},
        {"title count past its room", with16(0, 48), false, true, true, true, true},
        {"object name count past its room", with16(109, 42), true, true, true, false, true},
        {"background count past the end", with16(152, 100), true, true, true, true, false},
    };
    for (const Row &r : rows) {
        EditorState s;
        // A failed read still fills in what it can. Because offsets are fixed, a bad title count
        // such as 48, one past its room, does not disturb the fields behind it.
        EXPECT_FALSE(readConfig(r.bytes, s)) << r.name;
        const EditorState d;
        EXPECT_EQ(s.songTitle, r.titleRead ? "Song" : d.songTitle) << r.name;
        EXPECT_EQ(s.songAuthor, r.authorRead ? "Me" : d.songAuthor) << r.name;
        EXPECT_EQ(s.autoRests, r.flagsRead ? kFalse : d.autoRests) << r.name;
        EXPECT_EQ(s.showSplash, r.flagsRead ? kFalse : d.showSplash) << r.name;
        EXPECT_EQ(s.objectName, r.objectRead ? "Obj" : d.objectName) << r.name;
        EXPECT_EQ(s.backgroundImage, r.backgroundRead ? "Dusk.jpg" : d.backgroundImage) << r.name;
    }
}

TEST(ConfigFile, PreferencesReadLeavesTheBackgroundName) {
    EditorState s;
    s.backgroundImage = "Dusk.jpg";
    const Bytes b = patchConfig({}, s);
    EditorState back;
    // A value found nowhere in the file, so it survives only if the read skips the name.
    back.backgroundImage = "kept";
    ASSERT_TRUE(readConfig(b, back, ConfigFields::AllButBackground));
    EXPECT_EQ(back.backgroundImage, "kept");
}

class ConfigFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("cbx_cfg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder name can come up again in a later run, so leftovers go first; a stale
        // cantobox.cfg would spoil the first-run test.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void touch(const std::filesystem::path &p) { std::ofstream(p) << "x"; }
    std::filesystem::path dir_;
};

TEST_F(ConfigFolder, MissingFileIsTheFirstRunNotAnError) {
    EditorState s;
    const Status r = loadConfigFile(dir_ / "cantobox.cfg", s);
    EXPECT_TRUE(r) << r.message();
    EXPECT_EQ(s.songTitle, "(Untitled)");
    // Loading must not create the file; that is left to saving.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "cantobox.cfg"));
}

TEST_F(ConfigFolder, SaveCreatesThenPatchesInPlaceKeepingTheOldTail) {
    const auto path = dir_ / "cantobox.cfg";
    EditorState s;
    s.backgroundImage = "Blueprint.png";
    ASSERT_TRUE(saveConfigFile(path, s));
    // "Blueprint.png" has 13 characters: 154 + 13 = 167. The shorter name saved next must not
    // shrink the file.
    EXPECT_EQ(std::filesystem::file_size(path), 167u);
    s.backgroundImage = "None";
    ASSERT_TRUE(saveConfigFile(path, s));
    auto bytes = readFile(path, cfg::kMaxFileBytes);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 167u);
    // "None" over "Blueprint.png": the old name's tail stays behind it.
    EXPECT_EQ(std::string(bytes->begin() + 154, bytes->end()), "Noneprint.png");
    EditorState back;
    const Status r = loadConfigFile(path, back);
    EXPECT_TRUE(r) << r.message();
    EXPECT_EQ(back.backgroundImage, "None");
}

TEST_F(ConfigFolder, BackgroundListHasNoneFirstThenOrdinaryFilesByName) {
    touch(dir_ / "b.png");
    touch(dir_ / "a.jpg");
    touch(dir_ / ".hidden.png");
    std::filesystem::create_directory(dir_ / "folder");
    // Dot files and folders are left out. The pictures are created in reverse order, so the result
    // shows sorting, and a missing folder still offers "None".
    EXPECT_EQ(listBackgrounds(dir_), (std::vector<std::string>{"None", "a.jpg", "b.png"}));
    EXPECT_EQ(listBackgrounds(dir_ / "missing"), (std::vector<std::string>{"None"}));
}

TEST(ConfigFile, OnlyPlainNamesNameABackgroundPicture) {
    EXPECT_TRUE(isPlainFileName("Dusk.jpg"));
    // Two dots inside a name are allowed; the name is refused only when it is a dot entry, is
    // empty or holds a separator, the backslash included.
    EXPECT_TRUE(isPlainFileName("my picture..png"));
    for (const char *bad : {"", ".", "..", "../cantobox.cfg", "/etc/passwd", "sub\\x.png"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
}

} // namespace
} // namespace cbx
