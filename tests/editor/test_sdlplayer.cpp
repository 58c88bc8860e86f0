#include "common/bytes.h"
#include "platform/sdlsoundplayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

using namespace cbx;
using Clock = std::chrono::steady_clock;

namespace {
Bytes wav(int rate, int millis) {
    const int frames = rate * millis / 1000;
    Bytes b;
    writeText(b, 0, "RIFF");
    writeU32(b, 4, static_cast<std::uint32_t>(36 + frames * 2));
    writeText(b, 8, "WAVEfmt ");
    writeU32(b, 16, 16);
    writeU16(b, 20, 1);
    writeU16(b, 22, 1);
    writeU32(b, 24, static_cast<std::uint32_t>(rate));
    writeU32(b, 28, static_cast<std::uint32_t>(rate * 2));
    writeU16(b, 32, 2);
    writeU16(b, 34, 16);
    writeText(b, 36, "data");
    writeU32(b, 40, static_cast<std::uint32_t>(frames * 2));
    for (int i = 0; i < frames; ++i)
        writeI16(b, 44 + 2 * static_cast<std::size_t>(i),
                 static_cast<std::int16_t>(4000 * std::sin(i * 0.05)));
    return b;
}
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
} // namespace

TEST(SdlSoundPlayer, ReturnsWhenTheSoundHasEnded) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto file = dir / "cbx_sdl_test.wav";
    std::error_code ec;
    ASSERT_TRUE(writeFileInPlace(file, wav(22050, 250), ec));
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove(path); }
    } cleanup{file};
    SdlSoundPlayer player;
    // The second sound goes through the device the first one opened.
    for (int round = 0; round < 2; ++round) {
        const auto start = Clock::now();
        player.playSync(file.string());
        const double took = msSince(start);
        if (!player.lastError().empty()) GTEST_SKIP() << "no SDL audio driver: " << player.lastError();
        EXPECT_GE(took, 240.0) << round;
        EXPECT_LE(took, 250.0 + 300.0) << round;
    }
}

TEST(SdlSoundPlayer, MissingOrUnreadableFileReturnsAtOnce) {
    const auto bad = std::filesystem::temp_directory_path() / "cbx_sdl_bad.wav";
    std::error_code ec;
    ASSERT_TRUE(writeFileTruncated(bad, "not a wave file at all", ec));
    SdlSoundPlayer player;
    for (const auto &path : {std::string("/no/such/dir/do1.wav"), bad.string()}) {
        const auto start = Clock::now();
        player.playSync(path);
        EXPECT_LT(msSince(start), 100.0) << path;
    }
    std::filesystem::remove(bad);
}
