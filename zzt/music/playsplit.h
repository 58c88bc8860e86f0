#pragma once
// Splitting one #PLAY statement into several that play the same notes. Every statement
// starts again at octave 3 and duration T, so each later piece begins with the octave
// signs and the duration letters that bring it back to where the cut was made.

#include "zzt/music/oopline.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx::music {

// Pieces of at most `maxChars` characters each, cut before a note, rest, drum or duration
// letter. Empty when the line is no #PLAY statement or cannot be cut that short.
std::vector<std::string> splitPlayLine(const std::string &line, std::size_t maxChars);

// Pieces of at most `maxSounds` notes, rests and drums each (the last piece may hold
// fewer). Empty when the line is no #PLAY statement.
std::vector<std::string> splitPlayBySounds(const std::string &line, std::size_t maxSounds);

} // namespace cbx::music
