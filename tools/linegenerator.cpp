#include "tools/linegenerator.h"

#include "editor/editorstate.h"

#include <algorithm>
#include <cmath>

namespace cbx {

namespace {
// Lower case over the single-byte code page (Latin-1 letters included), as the sentence box
// holds Latin-1 text.
char lower(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<char>(u + 32);
    return c;
}
} // namespace

int drawOctaveJump(RandomSource &random) {
    random.reseedFromTime();
    const float r = random.next();
    // Single precision, as the jump has always been worked out.
    const int jump = static_cast<int>(std::floor(r * 5.0f - 2.0f));
    return std::clamp(jump, -2, 2);
}

std::string generatorPiece(char c, RandomSource &random) {
    const char ch = lower(c);
    switch (ch) {
    case 't':
    case 's':
    case 'i':
    case 'q':
    case 'w': return std::string{ch, 'd'};
    case 'a':
    case 'b':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
    case 'g':
    case '#':
    case '-':
    case '+':
    case '.': return std::string(1, ch);
    case 'h': return "x";
    case 'y': return "a";
    case 'k': return "b";
    case 'l': return "c";
    case 'v': return "d";
    case 'n': return "e";
    case 'p': return "g";
    case 'o':
    case 'u':
    case 'm':
    case 'j': return "xxx";
    default: break;
    }
    const int jump = drawOctaveJump(random);
    if (jump > 0) return std::string(static_cast<std::size_t>(jump), '+');
    if (jump < 0) return std::string(static_cast<std::size_t>(-jump), '+') + "a";
    // ZZT plays a rest and the drums on their own; it would skip any other character, so
    // that becomes a rest, as a blank does.
    const bool played = ch == 'x' || (ch >= '0' && ch <= '9');
    return std::string(1, played ? ch : 'x');
}

std::string generateLine(std::string_view sentence, RandomSource &random) {
    std::string line = kFreshLine;
    for (char c : sentence) {
        // Every character is looked at (and may draw) even once the line is full.
        const std::string piece = generatorPiece(c, random);
        if (line.size() < kGeneratorStopAt) line += piece;
    }
    const char last = line.back();
    if (last < 'a' || last > 'h') line += 'a';
    return line;
}

} // namespace cbx
