#pragma once
// Where the parts of a stored board lie, so that a board can be changed in place: every
// byte not changed stays as it was, padding and ZZT's leftovers included.

#include "common/bytes.h"
#include "zzt/board.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cbx::zzt {

inline constexpr std::size_t kBoardNameBytes = 51, kBoardInfoBytes = 86, kStatusBytes = 33;
inline constexpr std::size_t kInstructionAt = 21, kProgramLengthAt = 23; // in a status record

// Offsets in the board data (the bytes after the size word).
struct BoardLayout {
    std::size_t infoAt = 0;             // the 86-byte info block, right after the tiles
    std::size_t countAt = 0;            // the status element count word
    std::vector<std::size_t> elementAt; // each status record
    std::size_t elementsEnd = 0;        // after the last record and its program
};

// Nothing when the data ends before its last status element does.
std::optional<BoardLayout> layoutOf(const std::uint8_t *data, std::size_t size);

// The tile layer as ZZT's writer encodes it.
Bytes encodeTiles(const Board &board);

// The element's name as ZZT's editor knows it ("object", "normal wall"...).
std::string elementName(std::uint8_t element);

} // namespace cbx::zzt
