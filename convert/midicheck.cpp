/*
 * Walks the bytes of a MIDI file once, from the header through each track, and stops at the first
 * problem. structureProblem reads the header and the chunk frames and hands each track body to
 * trackProblem as a Reader of its own, so an event cannot read into the next chunk. Both return a
 * text in which empty means well formed, and checkMidiStructure turns that into a Status. Some
 * valid files are refused too, where libsmf would misread them.
 */
#include "convert/midicheck.h"

#include <cstring>

namespace cbx {

namespace {
// A cursor over bytes it does not own, which must outlive it. The position never passes the size
// as long as be() is called within its precondition. A copy moves on its own.
class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    std::size_t left() const { return size_ - at_; }
    bool u8(std::uint8_t &v) {
        if (at_ >= size_) return false;
        v = data_[at_++];
        return true;
    }
    bool skip(std::size_t n) {
        // Compared with what is left, because at_ + n could overflow for a huge n.
        if (n > left()) return false;
        at_ += n;
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool vlq(std::uint32_t &v) {
        // The high bit says that another byte follows: 81 48 gives (1 << 7) | 0x48 = 200. A fourth
        // byte with that bit still set is refused.
        v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!u8(b)) return false;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // Reads big-endian without a bounds check, so the caller must first make sure that enough
    // bytes are left. The bytes 01 E0 give 480.
    std::uint32_t be(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | data_[at_++];
        return v;
    }
    // Moves on only when the four letters match.
    bool tag(const char *name) {
        if (left() < 4 || std::memcmp(data_ + at_, name, 4) != 0) return false;
        at_ += 4;
        return true;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The largest value four vlq bytes can hold, applied here to the sum of a track's times.
constexpr std::uint64_t kMaxPulses = 0x0FFFFFFF;

// The data bytes of a channel message.
int dataBytes(std::uint8_t status) {
    const int kind = status & 0xF0;
    // Program change and channel pressure carry one byte, the other channel messages two.
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Meta events whose length is fixed by the standard.
int metaLength(std::uint8_t type) {
    switch (type) {
    case 0x00: return 2; // sequence number (or 0, handled by the caller)
    case 0x20: return 1;
    case 0x2F: return 0;
    case 0x51: return 3;
    case 0x54: return 5;
    case 0x58: return 4;
    case 0x59: return 2;
    // No fixed length: the caller accepts whatever length the event states.
    default: return -1;
    }
}

std::string trackProblem(Reader in, int number) {
    const std::string which = "track " + std::to_string(number);
    std::uint8_t running = 0;
    std::uint64_t time = 0;
    while (in.left() > 0) {
        std::uint32_t delta = 0;
        if (!in.vlq(delta)) return which + ": an event time runs past the track or is too long";
        // libsmf counts a track's time in an int.
        time += delta;
        if (time > kMaxPulses) return which + ": lasts longer than this program reads";
        std::uint8_t status = 0;
        if (!in.u8(status)) return which + ": an event is missing after its time";
        // A byte below 0x80 is data, so the event reuses the last channel status. After 90 one
        // more byte must follow; after C0 the event is already complete.
        if (status < 0x80) {
            if (!running) return which + ": a data byte where an event should begin";
            // Running status: the byte read was the first data byte.
            for (int i = 1; i < dataBytes(running); ++i) {
                std::uint8_t d = 0;
                if (!in.u8(d) || d >= 0x80) return which + ": a damaged channel message";
            }
            continue;
        }
        if (status < 0xF0) {
            running = status;
            for (int i = 0; i < dataBytes(status); ++i) {
                std::uint8_t d = 0;
                if (!in.u8(d) || d >= 0x80) return which + ": a damaged channel message";
            }
            continue;
        }
        running = 0; // system and meta events end running status
        // A system exclusive message whole in one event, ended by F7; the escapes and
        // the messages in pieces (F7 events) are refused, as libsmf mistakes them.
        if (status == 0xF0) {
            std::uint32_t length = 0;
            if (!in.vlq(length) || length == 0 || length > in.left())
                return which + ": a system exclusive message runs past the track";
            // The length was checked against what is left, so u8 cannot fail here. For F0 02 7E
            // F7, 7E passes as data and F7 as the required last byte.
            for (std::uint32_t i = 0; i < length; ++i) {
                std::uint8_t d = 0;
                in.u8(d);
                if ((i + 1 < length && d >= 0x80) || (i + 1 == length && d != 0xF7))
                    return which + ": a system exclusive message this program does not read";
            }
            continue;
        }
        if (status != 0xFF) return which + ": an event of an unknown kind";
        std::uint8_t type = 0;
        std::uint32_t length = 0;
        if (!in.u8(type) || type >= 0x80 || !in.vlq(length)) return which + ": a damaged meta event";
        const int fixed = metaLength(type);
        if (fixed >= 0 && static_cast<int>(length) != fixed && !(type == 0x00 && length == 0))
            return which + ": a meta event of the wrong length";
        if (!in.skip(length)) return which + ": a meta event runs past the track";
        // The end event must be the last thing in the chunk, and it is the only way to pass.
        if (type == 0x2F) {
            if (in.left() != 0) return which + ": events after the end of the track";
            return {};
        }
    }
    return which + ": no end-of-track event";
}

std::string structureProblem(const std::vector<std::uint8_t> &bytes) {
    Reader in(bytes.data(), bytes.size());
    // The order matters: each length test guards the read after it. The header must be exactly six
    // bytes long.
    if (!in.tag("MThd") || in.left() < 4 || in.be(4) != 6 || in.left() < 6) return "no MIDI file header";
    // Initialised from left to right, so the fields are read in file order.
    const std::uint32_t format = in.be(2), tracks = in.be(2), division = in.be(2);
    if (format > 2) return "an unknown MIDI file format " + std::to_string(format);
    if (tracks == 0) return "no tracks";
    if (format == 0 && tracks != 1) return "a format 0 file with more than one track";
    // The top bit marks a division in SMPTE frames; only ticks per quarter note are accepted.
    if (division == 0 || (division & 0x8000)) return "a time division this program does not read";
    std::uint32_t seen = 0;
    while (in.left() > 0) {
        // Eight bytes are the tag and the length, which be() below relies on.
        if (in.left() < 8) return "bytes after the last chunk";
        if (!in.tag("MTrk")) return "a chunk of an unknown kind";
        const std::uint32_t length = in.be(4);
        if (length > in.left()) return "a chunk runs past the end of the file";
        if (++seen > tracks) return "more tracks than the header says";
        // The position is worked out from the end: in a 100-byte file with 78 left, the body
        // starts at 22, just past the header and the first chunk's frame.
        const std::uint8_t *body = bytes.data() + (bytes.size() - in.left());
        if (std::string p = trackProblem(Reader(body, length), static_cast<int>(seen)); !p.empty()) return p;
        in.skip(length);
    }
    if (seen != tracks) return "fewer tracks than the header says";
    return {};
}
} // namespace

Status checkMidiStructure(const std::vector<std::uint8_t> &bytes) {
    if (std::string problem = structureProblem(bytes); !problem.empty()) return Status::failure(std::move(problem));
    return {};
}

} // namespace cbx
