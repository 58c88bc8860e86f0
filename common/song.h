#pragma once
// The song: a plain value that every room works on (the song file, the exports and
// imports, the timing fitter, the ripper, the command line) and that the editor applies
// and yields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cbx {

// Flags are 16-bit: true is -1 and false is 0. Readers test for exactly -1.
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;
inline bool isTrue(std::int16_t flag) { return flag == kTrue; }

// A line under construction starts as this, and so does a song's current line.
inline constexpr const char *kFreshLine = "#PLAY ";
// What a song file keeps of a code line; longer lines are split (#PLAY) or refused.
inline constexpr std::size_t kLineRoom = 48;

struct Song {
    std::string title;
    std::string author;
    std::vector<std::string> lines; // the code list, line 0 (the name line) included
    std::string currentLine = kFreshLine;
    std::int16_t spareOctave = 3;
    std::int16_t lineOctave = 3; // the octave the current line has reached
    std::int16_t musicLoop = 0;  // -1 loops, 0 ends; any other value is kept as it is
    bool operator==(const Song &) const = default;
};

// The name line: "@" and the object's name.
inline std::string nameLine(const std::string &objectName) { return "@" + objectName; }

// An idle line: "/i" `count` times, after a #PLAY line.
inline std::string idleLine(int count) {
    std::string line;
    for (int i = 0; i < count; ++i) line += "/i";
    return line;
}

} // namespace cbx
