#pragma once
// The music line generator: a sentence becomes one random #PLAY line.

#include "platform/randomsource.h"

#include <string>
#include <string_view>

namespace cbx {

inline constexpr std::size_t kGeneratorStopAt = 37; // pieces are appended below this length

// An octave jump from -2 to 2: the source is reseeded from the clock, then one draw.
int drawOctaveJump(RandomSource &random);

// The piece that one character becomes (draws a jump for characters the table leaves out).
std::string generatorPiece(char c, RandomSource &random);

// The whole line: "#PLAY ", the pieces while the line is shorter than 37 characters, and a
// closing "a" unless it already ends with a note letter a to h.
std::string generateLine(std::string_view sentence, RandomSource &random);

} // namespace cbx
