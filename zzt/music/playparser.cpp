/*
 * Encodes the text after PLAY in one pass over its characters, with an octave and a duration as
 * the running state. A sounding character appends a note byte and the current duration byte, while
 * the others only change that state or are skipped. The finished string is then regrouped into
 * pairs.
 */
#include "zzt/music/playparser.h"

#include "common/ascii.h"

namespace cbx::music {

namespace {
// Turbo Pascal's 16-bit integer arithmetic, wrapping, with div truncating toward zero.
std::int16_t wrap16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
} // namespace

ParsedPlay parsePlay(std::string_view input) {
    ParsedPlay out;
    int octave = 3;
    std::int16_t duration = 1;
    // The limit is tested per byte, not per pair: after 127 pairs (254 bytes) the next note byte
    // still fits but its duration does not.
    auto add = [&](int note) {
        // s := s + Chr(note) + Chr(duration), truncated to 255 characters.
        for (int b : {note, static_cast<int>(duration)}) {
            if (out.bytes.size() < kMaxPlayBytes)
                out.bytes.push_back(static_cast<char>(static_cast<std::uint8_t>(b)));
            else
                out.cut = true;
        }
    };
    std::size_t i = 0;
    while (i < input.size()) {
        const char c = asciiUpper(input[i]);
        ++i;
        switch (c) {
        case 'T': duration = 1; break;
        case 'S': duration = 2; break;
        case 'I': duration = 4; break;
        case 'Q': duration = 8; break;
        case 'H': duration = 16; break;
        case 'W': duration = 32; break;
        // Dots compound: Q. is 8 * 3 / 2 = 12 and Q.. is 18. Only the low byte is stored, so W
        // with six dots reaches 364 and is kept as 108.
        case '.': duration = wrap16(wrap16(duration * 3) / 2); break;
        // The division drops the remainder: Q3 gives 2, but T3 gives 0, which ticksOf reads as 256
        // ticks.
        case '3': duration = wrap16(duration / 3); break;
        case '+':
            if (octave < 6) ++octave;
            break;
        case '-':
            if (octave > 1) --octave;
            break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G': {
            static const int tones[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
            // The tone may leave 0-11: at octave 3, C! gives 47 and B# gives 60, slots 15 and 12,
            // which tableFrequency maps to 0.
            int tone = tones[c - 'A'];
            // Only the character straight after the letter can bend it, and only once.
            if (i < input.size() && input[i] == '!') {
                --tone;
                ++i;
            } else if (i < input.size() && input[i] == '#') {
                ++tone;
                ++i;
            }
            add(octave * 16 + tone);
            break;
        }
        case 'X': add(kRestByte); break;
        case '0':
        case '1':
        case '2':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': add(kDrumByte + (c - '0')); break;
        default: break;
        }
    }
    for (std::size_t p = 0; p + 1 < out.bytes.size(); p += 2)
        out.pairs.push_back({static_cast<std::uint8_t>(out.bytes[p]), static_cast<std::uint8_t>(out.bytes[p + 1])});
    if (out.bytes.size() % 2) out.cut = true;
    return out;
}

} // namespace cbx::music
