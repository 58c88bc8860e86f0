#pragma once
// The piano's 60 keys: control name, colour, place, the note text it writes, its octave
// and the sound it plays.

#include <array>
#include <string>
#include <string_view>

namespace cbx {

struct Key {
    const char *control; // objectName of the key's button
    bool black;          // sharp (black face) or natural (white face)
    int left;            // layout units
    const char *note;    // "C", "C#", ... "B"
    int octave;          // 1..5
    const char *sound;   // "do1" ... "si5"
};

inline constexpr int kKeyCount = 60;
inline constexpr int kKeyTop = 1080;
inline constexpr int kWhiteKeyWidth = 255, kWhiteKeyHeight = 1335;
inline constexpr int kBlackKeyWidth = 135, kBlackKeyHeight = 735;

// Sorted by pitch, C of octave 1 first.
const std::array<Key, kKeyCount> &keyTable();
const Key *findKey(std::string_view control);
// What a screen reader says for the key: "C4", "F#2".
std::string accessibleKeyName(const Key &key);

} // namespace cbx
