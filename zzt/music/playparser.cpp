/*
 * Encodes an argument in two steps: symbols from PlayReader become a string of note and duration
 * bytes, then the whole pairs are taken from that string, so both results show the same cut. The
 * duration in force carries over from sound to sound.
 */
#include "zzt/music/playparser.h"

#include <algorithm>

namespace cbx::music {

ParsedPlay parsePlay(std::string_view input) {
    ParsedPlay out;
    out.bytes.reserve(std::min<std::size_t>(input.size() * 2, kMaxPlayBytes));
    std::int16_t duration = 1;
    auto add = [&](int note) {
        // s := s + Chr(note) + Chr(duration), truncated to 255 characters.
        for (int b : {note, static_cast<int>(duration)}) {
            if (out.bytes.size() < kMaxPlayBytes)
                out.bytes.push_back(static_cast<char>(static_cast<std::uint8_t>(b)));
            else
                out.cut = true;
        }
    };
    PlayReader reader(input);
    PlaySymbol s;
    while (reader.next(s)) {
        switch (s.kind) {
        case PlaySymbol::Kind::Duration: duration = letterTicks(s.upper); break;
        case PlaySymbol::Kind::Mark: duration = markedTicks(duration, s.upper); break;
        // The sign may leave the octave: "c!" at octave 3 gives 48 - 1 = 47, slot 15 of octave 2,
        // which tableFrequency makes 0.
        case PlaySymbol::Kind::Note: add(s.octave * 16 + s.tone); break;
        case PlaySymbol::Kind::Rest: add(kRestByte); break;
        case PlaySymbol::Kind::Drum: add(kDrumByte + s.drum); break;
        default: break;
        }
    }
    out.pairs.reserve(out.bytes.size() / 2);
    for (std::size_t p = 0; p + 1 < out.bytes.size(); p += 2)
        out.pairs.push_back({static_cast<std::uint8_t>(out.bytes[p]), static_cast<std::uint8_t>(out.bytes[p + 1])});
    if (out.bytes.size() % 2) out.cut = true;
    return out;
}

} // namespace cbx::music
