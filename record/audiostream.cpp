/*
 * Decodes a recording through libsndfile and hands it out as mono floats, one piece per call. Both
 * ways of opening, from a path or from bytes in memory, fill in the handle and the header's
 * figures and then pass through take(), which turns away unusable headers. A stream that gets past
 * it has a rate above zero, 1 to 64 channels and a frame count above zero. Reads move the position
 * inside the libsndfile handle, so a second pass needs rewind() first.
 */
#include "record/audiostream.h"

#include "common/fileio.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace cbx::record {

namespace {
// More channels than any recording has: a header that says more is damaged.
constexpr int kMaxChannels = 64;
// Bounds the mixing buffer whatever the caller asks for: at most 4096 frames of 64 channels,
// 262144 floats.
constexpr std::size_t kChunkFrames = 4096;

Status failure(std::string text) { return Status::failure(std::move(text)); }
} // namespace

// `at` stays within 0 and the size, since both memSeek and memRead keep it there; memRead relies
// on this when it works out how many bytes are left.
struct AudioStream::Memory {
    std::span<const std::uint8_t> bytes;
    sf_count_t at = 0;
};

namespace {
sf_count_t memLength(void *user) {
    return static_cast<sf_count_t>(static_cast<AudioStream::Memory *>(user)->bytes.size());
}
sf_count_t memSeek(sf_count_t offset, int whence, void *user) {
    auto *m = static_cast<AudioStream::Memory *>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    // In 100 bytes, an offset of -8 from the end gives 92; a target of 120 is held at 100, where
    // the next read returns 0.
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : size + offset;
    m->at = std::clamp<sf_count_t>(to, 0, size);
    return m->at;
}
sf_count_t memRead(void *out, sf_count_t count, void *user) {
    auto *m = static_cast<AudioStream::Memory *>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - m->at);
    if (n > 0) std::memcpy(out, m->bytes.data() + m->at, static_cast<std::size_t>(n));
    m->at += n;
    return n;
}
sf_count_t memWrite(const void *, sf_count_t, void *) { return 0; }
sf_count_t memTell(void *user) { return static_cast<AudioStream::Memory *>(user)->at; }
} // namespace

AudioStream::~AudioStream() {
    // Runs before the members are destroyed, so memory_ is still there while libsndfile closes a
    // virtual file.
    if (file_) sf_close(static_cast<SNDFILE *>(file_));
}

Result<std::unique_ptr<AudioStream>> AudioStream::take(std::unique_ptr<AudioStream> s) {
    // The handle is already in file_ here, so a stream refused below is closed by its destructor.
    if (s->channels_ <= 0 || s->channels_ > kMaxChannels || s->rate_ <= 0)
        return failure("is no recording: its header names " + std::to_string(s->channels_) + " channels at " +
                       std::to_string(s->rate_) + " samples a second");
    if (s->frames_ <= 0) return failure("holds no sound: the recording is empty");
    return s;
}

Result<std::unique_ptr<AudioStream>> AudioStream::open(const std::filesystem::path &path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return failure("cannot be read: " + describeError(error));
    if (size == 0) return failure("is empty");
    std::unique_ptr<AudioStream> s(new AudioStream);
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // With no handle to ask, the null argument fetches the reason the last open failed.
        const std::string why = sf_strerror(nullptr);
        return failure("is no recording that can be read (WAV, FLAC, Ogg or MP3): " + why);
    }
    s->file_ = file;
    s->rate_ = info.samplerate;
    s->channels_ = info.channels;
    s->frames_ = info.frames;
    return take(std::move(s));
}

Result<std::unique_ptr<AudioStream>> AudioStream::openBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return failure("is empty");
    std::unique_ptr<AudioStream> s(new AudioStream);
    // Must be filled before the open below, which already calls the mem functions to read the
    // header.
    s->memory_ = std::make_unique<Memory>();
    s->memory_->bytes = bytes;
    static SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, s->memory_.get());
    if (!file)
        return failure(std::string("is no recording that can be read (WAV, FLAC, Ogg or MP3): ") +
                       sf_strerror(nullptr));
    s->file_ = file;
    s->rate_ = info.samplerate;
    s->channels_ = info.channels;
    s->frames_ = info.frames;
    return take(std::move(s));
}

std::size_t AudioStream::read(std::span<float> out) {
    if (!file_ || out.empty()) return 0;
    auto *file = static_cast<SNDFILE *>(file_);
    // A call may return fewer samples than asked for in mid-recording: a span of 10000 gets at
    // most 4096. Only 0 means there is no more.
    const std::size_t frames = std::min(out.size(), kChunkFrames);
    if (channels_ == 1) {
        const sf_count_t got = sf_readf_float(file, out.data(), static_cast<sf_count_t>(frames));
        if (got < 0) damaged_ = true;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    interleaved_.resize(frames * static_cast<std::size_t>(channels_));
    const sf_count_t got = sf_readf_float(file, interleaved_.data(), static_cast<sf_count_t>(frames));
    if (got <= 0) {
        if (got < 0) damaged_ = true;
        return 0;
    }
    // The mean, not the sum, keeps full scale at 1.0: stereo 0.5 and -0.1 give 0.2.
    const float scale = 1.0f / static_cast<float>(channels_);
    for (sf_count_t i = 0; i < got; ++i) {
        float sum = 0;
        const float *frame = interleaved_.data() + i * channels_;
        for (int c = 0; c < channels_; ++c) sum += frame[c];
        out[static_cast<std::size_t>(i)] = sum * scale;
    }
    return static_cast<std::size_t>(got);
}

Status AudioStream::rewind() {
    if (!file_) return failure("cannot be read again");
    if (sf_seek(static_cast<SNDFILE *>(file_), 0, SEEK_SET) < 0)
        return failure(std::string("cannot be read again from its start: ") +
                       sf_strerror(static_cast<SNDFILE *>(file_)));
    return {};
}

} // namespace cbx::record
