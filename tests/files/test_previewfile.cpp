// The preview file: its bytes, the reader's answers to what is not one, and the round
// trip from the composer's writer to the previewer's reader.

#include "files/previewfile.h"
#include "tempdir.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace cbx;
using cbx::test::TempDir;

TEST(PreviewFile, Layout) {
    EXPECT_EQ(previewText({"@Music", "#PLAY c\"d"}), "2\r\n\"@Music\"\r\n\"#PLAY c\"d\"\r\n");
    EXPECT_EQ(previewText({}), "0\r\n");
    TempDir dir;
    const auto path = dir / "preview.tmp";
    ASSERT_TRUE(writePreviewFile(path, {"@A", "#PLAY c", "/i", "#PLAY d"}));
    ASSERT_TRUE(writePreviewFile(path, {"@B"}));
    EXPECT_EQ(test::load(path), test::bytesOf("1\r\n\"@B\"\r\n"));
}

TEST(PreviewFile, ReadsTheComposersFormat) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines; // expected when it reads
        bool ok;
    };
    const std::vector<Case> cases = {
        {"2\r\n\"@Music\"\r\n\"#PLAY cde\"\r\n", {"@Music", "#PLAY cde"}, true},
        {"2\n\"@Music\"\n\"#PLAY cde\"", {"@Music", "#PLAY cde"}, true},
        {"2\r\"@Music\"\r\"#PLAY cde\"\r", {"@Music", "#PLAY cde"}, true}, // ZZT's own line end
        {"1\r\n\"a\rb\"\r\n", {"a\rb"}, true},                             // a CR inside a line of a CR LF file stays
        {"0\r\n", {}, true},
        {"1\r\n\"\"\r\n", {""}, true},
        {"1\r\n\"say \"hi\"\"\r\n", {"say \"hi\""}, true}, // nothing is escaped
        {"3\r\n\"a\"\r\n\"b\"\r\n", {}, false},
        {"", {}, false},
        {"two\r\n\"a\"\r\n\"b\"\r\n", {}, false},
        {"-1\r\n", {}, false},
        {"1\r\n@Music\r\n", {}, false},
        {"1\r\n\"\r\n", {}, false},
    };
    for (const Case &c : cases) {
        const auto r = parsePreviewFile(c.bytes, "preview.tmp");
        EXPECT_EQ(r.ok(), c.ok) << c.bytes << " -> " << r.message();
        if (c.ok)
            EXPECT_EQ(*r, c.lines) << c.bytes;
        else
            EXPECT_NE(r.message().find("preview.tmp"), std::string::npos);
    }
    const auto missing = readPreviewFile("/nonexistent/preview.tmp");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("/nonexistent/preview.tmp"), std::string::npos);
}

TEST(PreviewFile, FoldersEndlessDevicesAndGiantFilesGetAMessage) {
    const TempDir dir;
    const auto folder = readPreviewFile(dir.path());
    EXPECT_FALSE(folder.ok());
    EXPECT_NE(folder.message().find(dir.path().string()), std::string::npos);
    {
        std::ofstream big(dir / "big.tmp", std::ios::binary);
        big << "1\r\n\"" << std::string(kMaxPreviewBytes, 'c') << "\"\r\n";
    }
    const auto giant = readPreviewFile(dir / "big.tmp");
    EXPECT_FALSE(giant.ok());
    EXPECT_NE(giant.message().find("larger than 4 MiB"), std::string::npos) << giant.message();
    if (std::filesystem::exists("/dev/zero")) {
        const auto endless = readPreviewFile("/dev/zero");
        EXPECT_FALSE(endless.ok());
        EXPECT_NE(endless.message().find("larger than"), std::string::npos) << endless.message();
    }
}

// The round trip through the file: what the composer writes, the previewer reads back,
// every byte of every line (quotes and Latin-1 included), over a longer former file.
TEST(PreviewFile, ReadsWhatTheComposerWrites) {
    const TempDir dir;
    const auto path = dir / "preview.tmp";
    const std::vector<std::string> lines = {"@Music", "#PLAY q c\"d\"", "", "/i/i", "caf\xe9 \xff", "#restart"};
    ASSERT_TRUE(writePreviewFile(path, {"@A", "#PLAY c", "/i", "#PLAY d", "#PLAY e", "#PLAY f", "#end"}));
    for (const std::vector<std::string> &song : {lines, std::vector<std::string>{}}) {
        const Status written = writePreviewFile(path, song);
        ASSERT_TRUE(written) << written.message();
        const auto back = readPreviewFile(path);
        ASSERT_TRUE(back) << back.message();
        EXPECT_EQ(*back, song);
    }
}
