/*
 * Times playSync against sounds of known length, since a blocking call that returns too early or
 * too late is what these tests look for. The sounds are WAV files built in memory and written to
 * the temporary directory. After a playback lastError is read, and without an audio driver the two
 * tests of real sounds skip rather than fail.
 */
#include "common/bytes.h"
#include "platform/sdlsoundplayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

using namespace cbx;
using Clock = std::chrono::steady_clock;

namespace {
// Builds a mono 16-bit PCM file: a 44-byte header, then a sine. At 22050 Hz and 250 ms it has 5512
// frames, as the half frame is cut off, so 11024 data bytes and a RIFF size of 11060.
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
    // Removes the file on every way out of the test, the skip included. It is declared before the
    // player, which is therefore destroyed first.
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
    constexpr std::uint32_t rate = 128000, channels = 4, bytesPerFrame = 16;
    // Rounded down to whole frames: 4294992 bytes. Times 1000 that is 4294992000, just over the
    // 4294967296 at which 32 bits wrap; the remainder of 24704 would make a length of 0 ms instead
    // of 2097.
    constexpr std::uint32_t dataBytes = 4295000 / bytesPerFrame * bytesPerFrame;
    // Zero samples: the long sound is silence.
    Bytes b(44 + dataBytes, 0);
    writeText(b, 0, "RIFF");
    writeU32(b, 4, 36 + dataBytes);
    writeText(b, 8, "WAVEfmt ");
    writeU32(b, 16, 16);
    writeU16(b, 20, 3);  // IEEE float
    writeU16(b, 22, channels);
    writeU32(b, 24, rate);
    writeU32(b, 28, rate * bytesPerFrame);
    writeU16(b, 32, bytesPerFrame);
    writeU16(b, 34, 32);
    writeText(b, 36, "data");
    writeU32(b, 40, dataBytes);
    const auto file = std::filesystem::temp_directory_path() / "cbx_sdl_long.wav";
    std::error_code ec;
    ASSERT_TRUE(writeFileTruncated(file, std::string_view(reinterpret_cast<const char *>(b.data()), b.size()), ec));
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

// Two ways to fail: a path that does not exist, and a file whose content is no WAV. Neither may
// wait as if a sound were playing.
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
