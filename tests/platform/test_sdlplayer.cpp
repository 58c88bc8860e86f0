#include "common/fileio.h"
#include "platform/sdlsoundplayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

using namespace cbx;
using Clock = std::chrono::steady_clock;

namespace {
// The header of a PCM (format 1) or float (3) WAV file with `dataBytes` to follow.
Bytes wavHeader(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                std::uint32_t dataBytes) {
    const auto frameBytes = static_cast<std::uint16_t>(channels * bits / 8);
    Bytes b;
    ByteWriter w(b);
    w.text("RIFF");
    w.u32(36 + dataBytes);
    w.text("WAVEfmt ");
    w.u32(16);
    w.u16(format);
    w.u16(channels);
    w.u32(rate);
    w.u32(rate * frameBytes);
    w.u16(frameBytes);
    w.u16(bits);
    w.text("data");
    w.u32(dataBytes);
    return b;
}

Bytes wav(int rate, int millis) {
    const int frames = rate * millis / 1000;
    Bytes b = wavHeader(1, 1, static_cast<std::uint32_t>(rate), 16, static_cast<std::uint32_t>(frames * 2));
    ByteWriter w(b);
    for (int i = 0; i < frames; ++i) w.i16(static_cast<std::int16_t>(4000 * std::sin(i * 0.05)));
    return b;
}
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
} // namespace

TEST(SdlSoundPlayer, ReturnsWhenTheSoundHasEnded) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto file = dir / "cbx_sdl_test.wav";
    ASSERT_TRUE(writeFileInPlace(file, wav(22050, 250)));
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

// A sound of more than 4 MB plays to its end: its length in milliseconds does not wrap.
// 32-bit float, four channels at 128 kHz (a whole number of milliseconds per buffer for
// SDL's dummy driver) keep the 4.3 MB at about 2 seconds.
TEST(SdlSoundPlayer, LongSoundPlaysToItsEnd) {
    constexpr std::uint32_t rate = 128000, bytesPerFrame = 16;
    constexpr std::uint16_t channels = 4;
    constexpr std::uint32_t dataBytes = 4295000 / bytesPerFrame * bytesPerFrame;
    Bytes b = wavHeader(3, channels, rate, 32, dataBytes); // 3: IEEE float
    b.resize(b.size() + dataBytes, 0);
    const auto file = std::filesystem::temp_directory_path() / "cbx_sdl_long.wav";
    ASSERT_TRUE(writeFileTruncated(file, asChars(b)));
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove(path); }
    } cleanup{file};
    SdlSoundPlayer player;
    const double soundMs = 1000.0 * dataBytes / (rate * bytesPerFrame);
    const auto start = Clock::now();
    player.playSync(file.string());
    const double took = msSince(start);
    if (!player.lastError().empty()) GTEST_SKIP() << "no SDL audio driver: " << player.lastError();
    EXPECT_GE(took, soundMs - 50.0);
    EXPECT_LE(took, soundMs + 1000.0);
}

TEST(SdlSoundPlayer, MissingOrUnreadableFileReturnsAtOnce) {
    const auto bad = std::filesystem::temp_directory_path() / "cbx_sdl_bad.wav";
    ASSERT_TRUE(writeFileTruncated(bad, "not a wave file at all"));
    SdlSoundPlayer player;
    for (const auto &path : {std::string("/no/such/dir/do1.wav"), bad.string()}) {
        const auto start = Clock::now();
        player.playSync(path);
        EXPECT_LT(msSince(start), 100.0) << path;
    }
    std::filesystem::remove(bad);
}
