#pragma once
// Bytes of the program's binary files (boards, worlds, song files, the configuration,
// WAV): a bounds-checked little-endian reader and a writer, both working from a position.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

using Bytes = std::vector<std::uint8_t>;

inline std::string_view asChars(const Bytes &b) { return {reinterpret_cast<const char *>(b.data()), b.size()}; }

// Reads from a position onwards. Nothing is ever read outside the block: a value that runs
// past the end reads as zero (a text as what is there), the position moves to the end and
// overran() turns true, so a reader can check once after a run of reads.
class ByteReader {
public:
    ByteReader(const std::uint8_t *data, std::size_t size, std::size_t at = 0);
    explicit ByteReader(const Bytes &bytes, std::size_t at = 0) : ByteReader(bytes.data(), bytes.size(), at) {}

    std::size_t pos() const { return pos_; }
    std::size_t size() const { return size_; }
    std::size_t left() const { return size_ - pos_; }
    bool has(std::size_t n) const { return n <= left(); }
    bool overran() const { return overran_; }

    void seek(std::size_t at);
    void skip(std::size_t n);
    std::uint8_t u8();
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    // The next n bytes as characters.
    std::string text(std::size_t n);
    // A Pascal string of `room` characters: a length byte (at most `room` counts), then
    // the room.
    std::string pascalText(std::size_t room);
    // A counted text (see ByteWriter::countedText): a signed 16-bit count, then that many
    // bytes. Empty, the position unchanged, when the count is negative or the text runs
    // past the end.
    std::optional<std::string> countedText();

private:
    bool take(std::size_t n);

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool overran_ = false;
};

// Writes from a position onwards, over what the buffer holds there; the buffer grows with
// zeros as needed. Without a position it appends.
class ByteWriter {
public:
    explicit ByteWriter(Bytes &out) : out_(out), pos_(out.size()) {}
    ByteWriter(Bytes &out, std::size_t at) : out_(out), pos_(at) {}

    std::size_t pos() const { return pos_; }
    void seek(std::size_t at) { pos_ = at; }
    void u8(std::uint8_t v) { put(&v, 1); }
    void u16(std::uint16_t v);
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v);
    void text(std::string_view text) { put(text.data(), text.size()); }
    void bytes(const Bytes &b) { put(b.data(), b.size()); }
    void zeros(std::size_t n);
    // A length byte (the text cut to `room`), the characters, zeros to fill the room.
    void pascalText(std::string_view text, std::size_t room);
    // The length as a 32-bit value, then the characters from two bytes on, over the upper
    // half of that value: a text shorter than two characters leaves the rest of the upper
    // half as it was written (zero). Read back with ByteReader::countedText.
    void countedText(std::string_view text);
    // Room for n more bytes, for long runs of small writes.
    void reserve(std::size_t n) { out_.reserve(pos_ + n); }

private:
    void put(const void *data, std::size_t n);

    Bytes &out_;
    std::size_t pos_;
};

} // namespace cbx
