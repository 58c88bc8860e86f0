#pragma once
// The argument of one #PLAY statement turned into ZZT's (note byte, duration byte) pairs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cbx::music {

inline constexpr int kMaxPlayBytes = 255; // a Pascal string
inline constexpr std::uint8_t kRestByte = 0;
inline constexpr std::uint8_t kDrumByte = 0xF0; // + digit

struct PlayPair {
    std::uint8_t note = 0;     // octave * 16 + semitone, 0 = rest, 0xF0 + n = drum n
    std::uint8_t duration = 0; // in timer ticks; 0 lasts 256
    bool operator==(const PlayPair &) const = default;
};

struct ParsedPlay {
    // The encoded string as ZZT keeps it: at most 255 bytes, so the 128th pair leaves a
    // lone note byte behind and everything after it is lost.
    std::string bytes;
    std::vector<PlayPair> pairs; // the whole pairs of `bytes`, at most 127
    bool cut = false;            // notes were lost to the 255-byte limit
};

// Parses the text after the word PLAY. Each statement starts again at octave 3 and
// duration T; dots and triplets last until the next duration letter.
ParsedPlay parsePlay(std::string_view argument);

inline bool isDrum(std::uint8_t note) { return note >= kDrumByte; }
inline int ticksOf(std::uint8_t duration) { return duration == 0 ? 256 : duration; }

} // namespace cbx::music
