#pragma once
// A recording read piece by piece through libsndfile (WAV, FLAC, Ogg Vorbis and Opus, MP3 and
// whatever else it reads), its channels mixed down to one: never the whole file in memory.

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace cbx::record {

class AudioStream {
public:
    ~AudioStream();
    AudioStream(const AudioStream &) = delete;
    AudioStream &operator=(const AudioStream &) = delete;

    // On failure the message says what is wrong, without the file's name.
    static Result<std::unique_ptr<AudioStream>> open(const std::filesystem::path &path);
    // The same over bytes in memory (the fuzz target's way in); they must outlive the stream.
    static Result<std::unique_ptr<AudioStream>> openBytes(std::span<const std::uint8_t> bytes);

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // As the file's header says; some formats only know it roughly.
    std::int64_t frames() const { return frames_; }
    double seconds() const { return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0.0; }

    // Up to `out.size()` mono samples (the mean of the channels, full scale 1.0); 0 at the
    // end, or when the file is damaged further on (damaged() then says so).
    std::size_t read(std::span<float> out);
    bool damaged() const { return damaged_; }
    // Back to the first sample, for another pass.
    Status rewind();

    struct Memory; // the virtual file of openBytes

private:
    AudioStream() = default;
    static Result<std::unique_ptr<AudioStream>> take(std::unique_ptr<AudioStream> stream);

    void *file_ = nullptr; // SNDFILE
    std::unique_ptr<Memory> memory_;
    int rate_ = 0, channels_ = 0;
    std::int64_t frames_ = 0;
    bool damaged_ = false;
    std::vector<float> interleaved_;
};

} // namespace cbx::record
