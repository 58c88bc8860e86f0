#pragma once
// A strict check of a Standard MIDI File's structure, made before the bytes go to libsmf,
// which stops the whole program (assert) on many damaged files instead of failing.

#include "common/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cbx {

// Fails, saying what is wrong, unless every chunk and every event is well formed.
Status checkMidiStructure(const std::vector<std::uint8_t> &bytes);

} // namespace cbx
