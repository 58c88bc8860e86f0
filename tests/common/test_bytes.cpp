// The bytes module (reader and writer), the result types and whole-file reading.

#include "common/ascii.h"
#include "common/bytes.h"
#include "common/fileio.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <thread>
#endif

using namespace cbx;

TEST(CountedText, WriterPutsTheTextOverTheCountsUpperHalf) {
    struct Case {
        std::string text;
        Bytes expected;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"A", {1, 0, 'A', 0}},
        {"AB", {2, 0, 'A', 'B'}},
        {"ABC", {3, 0, 'A', 'B', 'C'}},
    };
    for (const Case &c : cases) {
        Bytes b;
        ByteWriter(b).countedText(c.text);
        EXPECT_EQ(b, c.expected) << c.text;
        EXPECT_EQ(ByteReader(b).countedText(), c.text);
    }
}

TEST(CountedText, ReaderRefusesNegativeAndOverlongCounts) {
    struct Case {
        Bytes bytes;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 'a'}, std::nullopt}, // -1
        {{5, 0, 'a', 'b'}, std::nullopt},
        {{1}, std::nullopt},
        {{2, 0, 'a', 'b'}, "ab"},
    };
    for (const Case &c : cases) {
        ByteReader r(c.bytes);
        EXPECT_EQ(r.countedText(), c.text);
        // A refused text leaves the position where it was.
        EXPECT_EQ(r.pos(), c.text ? c.bytes.size() : 0u);
    }
}

TEST(ByteReader, LittleEndianValuesAndNothingPastTheEnd) {
    const Bytes b = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 3, 'a', 'b', 'c', 'x'};
    ByteReader r(b);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.pascalText(2), "ab"); // the length byte says 3; the room holds 2
    EXPECT_EQ(r.pos(), 11u);
    EXPECT_FALSE(r.overran());
    EXPECT_EQ(r.text(3), "cx"); // what is there, and the reader says it ran out
    EXPECT_TRUE(r.overran());
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.pos(), b.size());

    // A value cut by the end reads as zero, never as the bytes beyond.
    const std::uint8_t backing[] = {1, 2, 3, 4};
    ByteReader cut(backing, 3, 2);
    EXPECT_EQ(cut.u16(), 0);
    EXPECT_TRUE(cut.overran());
    ByteReader far(b, 100);
    EXPECT_TRUE(far.overran());
    EXPECT_EQ(far.u32(), 0u);
}

TEST(ByteWriter, AppendsOrWritesOverFromAPositionAndGrowsWithZeros) {
    Bytes b;
    ByteWriter w(b);
    w.u8(1);
    w.i16(-2);
    w.u32(0x12345678);
    w.pascalText("abc", 4);
    EXPECT_EQ(b, (Bytes{1, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 3, 'a', 'b', 'c', 0}));
    ByteWriter(b, 1).u16(0xBEEF); // over what is there
    ByteWriter(b, 14).u8(9);      // past the end: zeros between
    EXPECT_EQ(b, (Bytes{1, 0xEF, 0xBE, 0x78, 0x56, 0x34, 0x12, 3, 'a', 'b', 'c', 0, 0, 0, 9}));
    ByteWriter p(b, 12);
    p.pascalText("too long", 2);
    EXPECT_EQ(b.size(), 15u);
    EXPECT_EQ(ByteReader(b, 12).pascalText(2), "to");
}

TEST(Ascii, CaseOfLettersOnly) {
    const std::string mixed = "aZ09_\xe9\xc9i";
    std::string up, down;
    for (char c : mixed) up += asciiUpper(c), down += asciiLower(c);
    EXPECT_EQ(up, "AZ09_\xe9\xc9I");
    EXPECT_EQ(down, "az09_\xe9\xc9i");
}

TEST(FileInPlace, KeepsTheFormerTail) {
    test::TempDir dir;
    const auto path = dir / "bytes.bin";
    ASSERT_TRUE(writeFileInPlace(path, Bytes{1, 2, 3, 4, 5}));
    ASSERT_TRUE(writeFileInPlace(path, Bytes{9, 9}));
    EXPECT_EQ(*readFile(path, 100), (Bytes{9, 9, 3, 4, 5}));
    ASSERT_TRUE(writeFileTruncated(path, "xy"));
    EXPECT_EQ(*readFile(path, 100), (Bytes{'x', 'y'}));
    const Status refused = writeFileInPlace(path / "no" / "such", Bytes{1});
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.message().empty());
}

// Every outside file is read up to a limit: what is larger, endless or not a file at all
// gets a reason, never an exception, a hang or the whole memory.
TEST(FileRead, BoundedWhateverTheFile) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileTruncated(dir / "ten", "0123456789"));
    struct Case {
        std::filesystem::path path;
        std::size_t limit;
        const char *reason;
    }; // reason null: read
    std::vector<Case> cases = {
        {dir / "ten", 10, nullptr},
        {dir / "ten", 9, "it is larger than 9 bytes"},
        {dir / "missing", 10, "no such file or directory"},
        {dir.path(), 10, "is a directory"},
    };
    if (std::filesystem::exists("/dev/zero")) {
        cases.push_back({"/dev/zero", std::size_t{1} << 20, "it is larger than 1 MiB"});
        cases.push_back({"/dev/urandom", std::size_t{64} << 10, "it is larger than 64 KiB"});
    }
    for (const Case &c : cases) {
        Result<Bytes> r = Status::failure("not run");
        EXPECT_NO_THROW(r = readFile(c.path, c.limit)) << c.path;
        if (!c.reason) {
            ASSERT_TRUE(r) << c.path << ": " << r.message();
            EXPECT_EQ(asChars(*r), "0123456789");
        } else {
            EXPECT_FALSE(r) << c.path;
            EXPECT_NE(r.message().find(c.reason), std::string::npos) << c.path << ": " << r.message();
        }
    }
}

#ifndef _WIN32
// A pipe that never ends is refused at the limit, like a device.
TEST(FileRead, EndlessPipe) {
    test::TempDir dir;
    const auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Once the reader has had enough, the writer's next write fails instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        const std::string block(4096, 'x');
        while (!stop && out.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    });
    const Result<Bytes> r = readFile(fifo, std::size_t{256} << 10);
    stop = true;
    EXPECT_FALSE(r);
    EXPECT_NE(r.message().find("larger than 256 KiB"), std::string::npos) << r.message();
    writer.join();
}
#endif
