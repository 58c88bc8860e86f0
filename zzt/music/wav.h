#pragma once
// WAV files of 16-bit mono PCM: written by the previewer and the key-sound generator.

#include "common/bytes.h"
#include "common/result.h"
#include "common/safewrite.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cbx::music {

// Writes a file piece by piece; the header's sizes are filled in by close().
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    Status open(const std::filesystem::path &path, int sampleRate, FileLayer &files = systemFiles());
    // False once a write has failed; close() then says why.
    bool append(const std::int16_t *samples, std::size_t count);
    Status close();

private:
    bool put(const std::uint8_t *data, std::size_t size);

    // The sound goes to a temporary file beside the target, renamed over it by close(): a
    // render cut short leaves the former file as it was.
    std::filesystem::path target_, temporary_;
    std::FILE *file_ = nullptr;
    std::uint32_t dataBytes_ = 0;
    int sampleRate_ = 0;
    bool failed_ = false;
    Bytes buffer_;
    FileLayer *files_ = &systemFiles();
    bool inPlace_ = false; // the folder takes no new file: the whole sound is kept here
    Bytes whole_;
};

Status writeWav(const std::filesystem::path &path, const std::vector<std::int16_t> &samples, int sampleRate,
                FileLayer &files = systemFiles());

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples; // 16-bit files only
};

// The reader is for the program's own sounds and renders: half an hour of 44.1 kHz 16-bit
// mono, with room to spare.
inline constexpr std::size_t kMaxWavBytes = std::size_t{256} << 20;

// Reads a PCM WAV file; fails with a reason when it is not one.
Result<WavData> readWav(const std::filesystem::path &path);

} // namespace cbx::music
