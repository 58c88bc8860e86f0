#include "common/bytes.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace cbx;

TEST(CountedText, WriterPutsTheTextOverTheCountsUpperHalf) {
    struct Case { std::string text; Bytes expected; };
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"A", {1, 0, 'A', 0}},
        {"AB", {2, 0, 'A', 'B'}},
        {"ABC", {3, 0, 'A', 'B', 'C'}},
    };
    for (const Case &c : cases) {
        Bytes b;
        writeCountedText(b, 0, c.text);
        EXPECT_EQ(b, c.expected) << c.text;
        EXPECT_EQ(readCountedText(b, 0), c.text);
    }
}

TEST(CountedText, ReaderRefusesNegativeAndOverlongCounts) {
    EXPECT_EQ(readCountedText(Bytes{0xFF, 0xFF, 'a'}, 0), std::nullopt);  // -1
    EXPECT_EQ(readCountedText(Bytes{5, 0, 'a', 'b'}, 0), std::nullopt);
    EXPECT_EQ(readCountedText(Bytes{1}, 0), std::nullopt);
    EXPECT_EQ(readCountedText(Bytes{2, 0, 'a', 'b'}, 0), "ab");
}

TEST(FileInPlace, KeepsTheFormerTail) {
    const auto path = std::filesystem::temp_directory_path() / "cbx_bytes_test.bin";
    std::filesystem::remove(path);
    std::error_code ec;
    ASSERT_TRUE(writeFileInPlace(path, Bytes{1, 2, 3, 4, 5}, ec));
    ASSERT_TRUE(writeFileInPlace(path, Bytes{9, 9}, ec));
    EXPECT_EQ(readFile(path, ec), (Bytes{9, 9, 3, 4, 5}));
    ASSERT_TRUE(writeFileTruncated(path, "xy", ec));
    EXPECT_EQ(readFile(path, ec), (Bytes{'x', 'y'}));
    std::filesystem::remove(path);
    EXPECT_FALSE(writeFileInPlace(path / "no" / "such", Bytes{1}, ec));
    EXPECT_TRUE(ec);
    EXPECT_FALSE(readFile(path, ec));
}

TEST(FileRead, AFileThatCannotBeReadIsAnErrorNotAnException) {
    // A folder opens like a file but fails on the first read, as a failing disk would.
    test::TempDir dir;
    std::error_code ec;
    std::optional<Bytes> bytes;
    EXPECT_NO_THROW(bytes = readFile(dir.path(), ec));
    EXPECT_FALSE(bytes);
    EXPECT_TRUE(ec);
}
