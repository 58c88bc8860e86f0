#pragma once
// The argument of one #PLAY statement turned into ZZT's (note byte, duration byte) pairs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cbx::music {

// The notes of #PLAY as ZZT reads them, for every reader of them (the engine, the
// transposer, the piano roll, the splitter).
inline constexpr int kLowestOctave = 1, kHighestOctave = 6, kStartOctave = 3;
inline constexpr int kLetterTones[7] = {9, 11, 0, 2, 4, 5, 7}; // A to G, semitones from C
inline constexpr const char *kToneNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Ticks of a duration letter (T S I Q H W, upper case); a dot or a triplet mark changes
// them in Turbo Pascal's 16-bit integers, wrapping, with div truncating toward zero.
constexpr std::int16_t letterTicks(char letter) {
    switch (letter) {
    case 'S': return 2;
    case 'I': return 4;
    case 'Q': return 8;
    case 'H': return 16;
    case 'W': return 32;
    default: return 1;
    }
}
constexpr std::int16_t wrap16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
constexpr std::int16_t markedTicks(std::int16_t ticks, char mark) {
    return mark == '.' ? wrap16(wrap16(ticks * 3) / 2) : wrap16(ticks / 3);
}

// One thing a #PLAY argument holds.
struct PlaySymbol {
    enum class Kind { Duration, Mark, Up, Down, Note, Rest, Drum, Other };
    Kind kind = Kind::Other;
    std::size_t begin = 0, end = 0; // where it is written; a note's sharp or flat is part of it
    char upper = 0;                 // its first character in upper case
    int tone = 0;                   // notes: semitone with the sign; -1 and 12 for C! and B#
    int octave = kStartOctave;      // notes: the octave in force
    int drum = 0;                   // drums: 0-9 (no 3, the triplet mark)
    bool isSound() const { return kind == Kind::Note || kind == Kind::Rest || kind == Kind::Drum; }
};

// Reads an argument symbol by symbol as ZZT does: it starts at octave 3, the octave stays
// within 1 to 6, and a sharp ('#') or flat ('!') bends only the letter straight before it.
class PlayReader {
public:
    explicit PlayReader(std::string_view argument) : arg_(argument) {}

    bool next(PlaySymbol &s) {
        if (at_ >= arg_.size()) return false;
        s.begin = at_;
        const char c = arg_[at_++];
        s.upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        using K = PlaySymbol::Kind;
        switch (s.upper) {
        case 'T':
        case 'S':
        case 'I':
        case 'Q':
        case 'H':
        case 'W': s.kind = K::Duration; break;
        case '.':
        case '3': s.kind = K::Mark; break;
        case '+':
            s.kind = K::Up;
            if (octave_ < kHighestOctave) ++octave_;
            break;
        case '-':
            s.kind = K::Down;
            if (octave_ > kLowestOctave) --octave_;
            break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G':
            s.kind = K::Note;
            s.tone = kLetterTones[s.upper - 'A'];
            if (at_ < arg_.size() && (arg_[at_] == '!' || arg_[at_] == '#')) s.tone += arg_[at_++] == '#' ? 1 : -1;
            s.octave = octave_;
            break;
        case 'X': s.kind = K::Rest; break;
        case '0':
        case '1':
        case '2':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            s.kind = K::Drum;
            s.drum = s.upper - '0';
            break;
        default: s.kind = K::Other; break;
        }
        s.end = at_;
        return true;
    }
    int octave() const { return octave_; } // in force after the symbols read

private:
    std::string_view arg_;
    std::size_t at_ = 0;
    int octave_ = kStartOctave;
};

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
