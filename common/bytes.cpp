/*
 * Decodes and encodes little-endian values by shifting single bytes, so the host's byte order does
 * not matter. Numeric reads first ask take(), which grants the bytes or parks the position at the
 * end; text() clips instead. Writes end in put() or zeros(), the two places where the buffer
 * grows.
 */
#include "common/bytes.h"

#include <algorithm>
#include <cstring>

namespace cbx {

ByteReader::ByteReader(const std::uint8_t *data, std::size_t size, std::size_t at) : data_(data), size_(size) {
    seek(at);
}

bool ByteReader::take(std::size_t n) {
    if (has(n)) return true;
    pos_ = size_;
    overran_ = true;
    return false;
}

void ByteReader::seek(std::size_t at) {
    if (at <= size_) {
        pos_ = at;
    } else {
        pos_ = size_;
        overran_ = true;
    }
}

void ByteReader::skip(std::size_t n) {
    if (take(n)) pos_ += n;
}

std::uint8_t ByteReader::u8() {
    if (!take(1)) return 0;
    return data_[pos_++];
}

std::uint16_t ByteReader::u16() {
    if (!take(2)) return 0;
    const auto v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32() {
    if (!take(4)) return 0;
    std::uint32_t v = 0;
    // The highest byte goes in first: 01 02 00 00 gives 0x0201, or 513.
    for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
}

std::string ByteReader::text(std::size_t n) {
    const std::size_t got = std::min(n, left());
    std::string s(reinterpret_cast<const char *>(data_ + pos_), got);
    pos_ += got;
    if (got < n) overran_ = true;
    return s;
}

std::string ByteReader::pascalText(std::size_t room) {
    const std::size_t start = pos_;
    const std::size_t len = std::min<std::size_t>(u8(), room);
    std::string s = text(len);
    // Counted from the length byte, so a short text still uses up its room: with room 50 and
    // length 5, a read begun at 0 stops at 6 and is moved to 51.
    seek(start + 1 + room);
    return s;
}

std::optional<std::string> ByteReader::countedText() {
    const std::size_t start = pos_;
    if (!has(2)) return std::nullopt;
    const std::int16_t count = i16();
    // Asking has() instead of reading on leaves overran() untouched, so a caller can try another
    // reading from the restored position.
    if (count < 0 || !has(static_cast<std::size_t>(count))) {
        pos_ = start;
        return std::nullopt;
    }
    return text(static_cast<std::size_t>(count));
}

void ByteWriter::put(const void *data, std::size_t n) {
    if (out_.size() < pos_ + n) out_.resize(pos_ + n, 0);
    if (n) std::memcpy(out_.data() + pos_, data, n);
    pos_ += n;
}

void ByteWriter::u16(std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
    put(b, 2);
}

void ByteWriter::u32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    put(b, 4);
}

void ByteWriter::zeros(std::size_t n) {
    if (out_.size() < pos_ + n) out_.resize(pos_ + n, 0);
    std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(pos_), n, std::uint8_t{0});
    pos_ += n;
}

void ByteWriter::pascalText(std::string_view text, std::size_t room) {
    const std::size_t len = std::min(text.size(), room);
    u8(static_cast<std::uint8_t>(len));
    put(text.data(), len);
    zeros(room - len);
}

void ByteWriter::countedText(std::string_view text) {
    const std::size_t at = pos_;
    u32(static_cast<std::uint32_t>(text.size()));
    // "A" becomes 01 00 41 00 with the position left at 3, so the next write lands on the last
    // zero; "AB" fills all four bytes.
    seek(at + 2);
    this->text(text);
}

} // namespace cbx
