#pragma once
// A strict check of a Standard MIDI File's structure, made before the bytes go to libsmf,
// which stops the whole program (assert) on many damaged files instead of failing.

#include <cstdint>
#include <string>
#include <vector>

namespace cbx {

// Empty when every chunk and every event is well formed; else what is wrong.
std::string midiStructureProblem(const std::vector<std::uint8_t> &bytes);

} // namespace cbx
