#include "common/bytes.h"

#include "common/ascii.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace cbx {

namespace {
void ensureSize(Bytes &b, std::size_t size) {
    if (b.size() < size) b.resize(size, 0);
}
std::error_code lastError() {
    return std::error_code(errno ? errno : EIO, std::generic_category());
}
} // namespace

std::uint16_t readU16(const Bytes &b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::int16_t readI16(const Bytes &b, std::size_t at) {
    return static_cast<std::int16_t>(readU16(b, at));
}

void writeU16(Bytes &b, std::size_t at, std::uint16_t v) {
    ensureSize(b, at + 2);
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void writeI16(Bytes &b, std::size_t at, std::int16_t v) {
    writeU16(b, at, static_cast<std::uint16_t>(v));
}

void writeU32(Bytes &b, std::size_t at, std::uint32_t v) {
    writeU16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
    writeU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

void writeText(Bytes &b, std::size_t at, std::string_view text) {
    ensureSize(b, at + text.size());
    std::memcpy(b.data() + at, text.data(), text.size());
}

void writeCountedText(Bytes &b, std::size_t at, std::string_view text) {
    writeU32(b, at, static_cast<std::uint32_t>(text.size()));
    writeText(b, at + 2, text);
}

std::optional<std::string> readCountedText(const Bytes &b, std::size_t at) {
    if (at + 2 > b.size()) return std::nullopt;
    const int count = readI16(b, at);
    if (count < 0) return std::nullopt;
    const std::size_t from = at + 2;
    if (from + static_cast<std::size_t>(count) > b.size()) return std::nullopt;
    return std::string(reinterpret_cast<const char *>(b.data() + from),
                       static_cast<std::size_t>(count));
}

std::optional<Bytes> readFile(const std::filesystem::path &path, std::error_code &error) {
    error.clear();
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = lastError();
        return std::nullopt;
    }
    Bytes bytes;
    // The stream buffer throws on a failed read (a folder, a failing disk) whatever the
    // stream's exception mask says.
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure &) {
        error = lastError();
        return std::nullopt;
    }
    if (in.bad()) {
        error = lastError();
        return std::nullopt;
    }
    return bytes;
}

bool writeFileInPlace(const std::filesystem::path &path, const Bytes &bytes,
                      std::error_code &error, FileLayer &files) {
    const SafeWrite w = writeFileSafely(
        path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), WriteForm::OverOld, files);
    error = w.error;
    return w.ok;
}

bool writeFileTruncated(const std::filesystem::path &path, std::string_view bytes,
                        std::error_code &error, FileLayer &files) {
    const SafeWrite w = writeFileSafely(path, bytes, WriteForm::Whole, files);
    error = w.error;
    return w.ok;
}

std::string describeError(const std::error_code &error) {
    if (!error) return "unknown error";
    std::string text = error.message();
    if (!text.empty()) text[0] = asciiLower(text[0]);
    return text;
}

} // namespace cbx
