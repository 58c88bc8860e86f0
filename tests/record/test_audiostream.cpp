// The recording read piece by piece: channels mixed down, the same from memory as from a
// file, read again from the start.
#include "common/fileio.h"
#include "record/audiostream.h"
#include "recordings.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace cbx;

namespace {
// Reads blocks of up to 1000 samples until read returns 0. A block may come back short, so only
// its first n samples are kept; the rest of buf is left over from the block before.
std::vector<float> readAll(record::AudioStream &s) {
    std::vector<float> all, buf(1000);
    while (const std::size_t n = s.read(buf)) all.insert(all.end(), buf.begin(), buf.begin() + static_cast<long>(n));
    return all;
}
} // namespace

TEST(AudioStream, MixesDownAndReadsAgain) {
    test::TempDir dir;
    std::vector<float> ramp(10000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i % 200) / 400.0f;
    ASSERT_TRUE(test::writeRecording(dir / "s.flac", ramp, 32000, 2));
    auto opened = record::AudioStream::open(dir / "s.flac");
    ASSERT_TRUE(opened) << opened.message();
    record::AudioStream &s = **opened;
    EXPECT_EQ(s.sampleRate(), 32000);
    EXPECT_EQ(s.channels(), 2);
    const std::vector<float> first = readAll(s);
    // With two channels in the file, the equal count shows that read gives one sample per frame,
    // not one per channel.
    ASSERT_EQ(first.size(), ramp.size());
    // 97 shares no factor with the ramp's period of 200, so the samples looked at fall on
    // different points of it.
    for (std::size_t i = 0; i < ramp.size(); i += 97) EXPECT_NEAR(first[i], ramp[i], 1e-4) << i;
    ASSERT_TRUE(s.rewind());
    EXPECT_EQ(readAll(s), first);

    const Result<Bytes> bytes = readFile(dir / "s.flac", 1 << 20);
    ASSERT_TRUE(bytes);
    auto memory = record::AudioStream::openBytes(*bytes);
    ASSERT_TRUE(memory) << memory.message();
    EXPECT_EQ(readAll(**memory), first);
}
