#pragma once
// WAV files of 16-bit mono PCM: written by the previewer and the key-sound generator.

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

    bool open(const std::filesystem::path &path, int sampleRate, std::string &error);
    bool append(const std::int16_t *samples, std::size_t count);
    bool close(std::string &error);

private:
    // The sound goes to a temporary file beside the target, renamed over it by close(): a
    // render cut short leaves the former file as it was.
    std::filesystem::path target_, temporary_;
    std::FILE *file_ = nullptr;
    std::uint32_t dataBytes_ = 0;
    int sampleRate_ = 0;
    bool failed_ = false;
};

bool writeWav(const std::filesystem::path &path, const std::vector<std::int16_t> &samples,
              int sampleRate, std::string &error);

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;  // 16-bit files only
};

// Reads a PCM WAV file; nullopt with a reason when it is not one.
std::optional<WavData> readWav(const std::filesystem::path &path, std::string &error);

} // namespace cbx::music
