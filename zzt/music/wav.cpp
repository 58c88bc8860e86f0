#include "zzt/music/wav.h"

#include "common/bytes.h"

#include <cerrno>
#include <cstring>

namespace cbx::music {

namespace {

void put32(std::uint8_t *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t *p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t get32(const Bytes &b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void header(std::uint8_t *h, int sampleRate, std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, static_cast<std::uint32_t>(sampleRate));
    put32(h + 28, static_cast<std::uint32_t>(sampleRate) * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

} // namespace

WavWriter::~WavWriter() {
    if (file_) std::fclose(file_);
    if (!temporary_.empty()) systemFiles().remove(temporary_);
}

bool WavWriter::open(const std::filesystem::path &path, int sampleRate, std::string &error) {
    FileLayer &files = systemFiles();
    std::error_code ec;
    // Through a symbolic link to the file it names: a rename over the link would replace it.
    target_ = path;
    if (std::filesystem::is_symlink(path, ec)) {
        const auto real = std::filesystem::canonical(path, ec);
        if (!ec) target_ = real;
    }
    for (unsigned n = 0; n < 100; ++n) {
        temporary_ = temporaryNameFor(target_, n);
        ec = files.createNew(temporary_, file_);
        if (ec != std::errc::file_exists) break;
    }
    if (ec) {
        temporary_.clear();
        // A folder that takes no new file: the file itself, in place.
        if (ec == std::errc::permission_denied && std::filesystem::is_regular_file(target_))
            ec = files.openExisting(target_, true, file_);
        if (ec) {
            file_ = nullptr;
            error = "Cannot create " + path.string() + ": " + describeError(ec);
            return false;
        }
    }
    std::uint8_t h[44];
    header(h, sampleRate, 0);
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    dataBytes_ = 0;
    sampleRate_ = sampleRate;
    return !failed_;
}

bool WavWriter::append(const std::int16_t *samples, std::size_t count) {
    if (!file_ || failed_) return false;
    std::vector<std::uint8_t> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    dataBytes_ += static_cast<std::uint32_t>(bytes.size());
    return !failed_;
}

bool WavWriter::close(std::string &error) {
    if (!file_) return false;
    std::uint8_t h[44];
    header(h, sampleRate_, dataBytes_);
    if (!failed_ && (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h))
        failed_ = true;
    FileLayer &files = systemFiles();
    std::error_code ec = failed_ ? std::error_code(errno ? errno : EIO, std::generic_category()) : files.sync(file_);
    const std::error_code closed = files.close(file_);
    file_ = nullptr;
    if (!ec) ec = closed;
    if (!ec && !temporary_.empty()) {
        if (std::filesystem::exists(target_)) files.copyPermissions(target_, temporary_);
        ec = files.rename(temporary_, target_);
    }
    if (!temporary_.empty()) {
        if (ec) files.remove(temporary_);
        temporary_.clear();
    }
    failed_ = failed_ || ec;
    if (failed_) error = "Cannot write the sound file: " + describeError(ec);
    return !failed_;
}

bool writeWav(const std::filesystem::path &path, const std::vector<std::int16_t> &samples,
              int sampleRate, std::string &error) {
    WavWriter w;
    if (!w.open(path, sampleRate, error)) return false;
    w.append(samples.data(), samples.size());
    return w.close(error);
}

std::optional<WavData> readWav(const std::filesystem::path &path, std::string &error) {
    std::error_code ec;
    auto bytes = readFile(path, ec);
    if (!bytes) {
        error = "Cannot read " + path.string() + ": " + describeError(ec);
        return std::nullopt;
    }
    const Bytes &b = *bytes;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = path.string() + " is not a WAV file";
        return std::nullopt;
    }
    WavData wav;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = get32(b, at + 4);
        const std::size_t body = at + 8;
        if (size > b.size() - body) break;
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
            if (readU16(b, body) != 1) {
                error = path.string() + " is not plain PCM";
                return std::nullopt;
            }
            wav.channels = readU16(b, body + 2);
            wav.sampleRate = static_cast<int>(get32(b, body + 4));
            wav.bitsPerSample = readU16(b, body + 14);
            haveFormat = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0 && haveFormat) {
            if (wav.bitsPerSample == 16)
                for (std::size_t i = 0; i + 1 < size; i += 2) wav.samples.push_back(readI16(b, body + i));
            return wav;
        }
        at = body + size + (size & 1);
    }
    error = path.string() + " has no sound data";
    return std::nullopt;
}

} // namespace cbx::music
