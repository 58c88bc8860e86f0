/*
 * Lists five octaves of piano keys from C1 to B5, twelve to an octave, and finds them by control
 * name. The natural keys stand 240 layout units apart, so an octave spans 7 * 240 = 1680: the C
 * keys start at 120, 1800, 3480, 5160 and 6840. The other functions read the table through
 * keyTable, so the order of the rows is the order a caller walks them in.
 */
#include "editor/keytable.h"

namespace cbx {

namespace {
// Sorted by pitch. Lefts are layout units (15 per pixel) from the content area's left.
const Key kKeys[kKeyCount] = {
    {"Command7", false, 120, "C", 1, "do1"},     {"Command8", true, 270, "C#", 1, "dod1"},
    {"Command6", false, 360, "D", 1, "re1"},     {"Command9", true, 510, "D#", 1, "red1"},
    {"Command5", false, 600, "E", 1, "mi1"},     {"Command4", false, 840, "F", 1, "fa1"},
    {"Command10", true, 990, "F#", 1, "fad1"},   {"Command3", false, 1080, "G", 1, "sol1"},
    {"Command11", true, 1230, "G#", 1, "sold1"}, {"Command2", false, 1320, "A", 1, "la1"},
    {"Command12", true, 1470, "A#", 1, "lad1"},  {"Command1", false, 1560, "B", 1, "si1"},
    {"Command19", false, 1800, "C", 2, "do2"},   {"Command20", true, 1950, "C#", 2, "dod2"},
    {"Command18", false, 2040, "D", 2, "re2"},   {"Command21", true, 2190, "D#", 2, "red2"},
    {"Command17", false, 2280, "E", 2, "mi2"},   {"Command16", false, 2520, "F", 2, "fa2"},
    {"Command22", true, 2670, "F#", 2, "fad2"},  {"Command15", false, 2760, "G", 2, "sol2"},
    {"Command23", true, 2910, "G#", 2, "sold2"}, {"Command14", false, 3000, "A", 2, "la2"},
    {"Command24", true, 3150, "A#", 2, "lad2"},  {"Command13", false, 3240, "B", 2, "si2"},
    {"touche1", false, 3480, "C", 3, "do3"},     {"diese1", true, 3620, "C#", 3, "dod3"},
    {"touche2", false, 3720, "D", 3, "re3"},     {"diese2", true, 3860, "D#", 3, "red3"},
    {"touche3", false, 3960, "E", 3, "mi3"},     {"touche4", false, 4200, "F", 3, "fa3"},
    {"diese3", true, 4340, "F#", 3, "fad3"},     {"touche5", false, 4440, "G", 3, "sol3"},
    {"diese4", true, 4580, "G#", 3, "sold3"},    {"touche6", false, 4680, "A", 3, "la3"},
    {"diese5", true, 4820, "A#", 3, "lad3"},     {"Touche7", false, 4920, "B", 3, "si3"},
    {"Command31", false, 5160, "C", 4, "do4"},   {"Command32", true, 5310, "C#", 4, "dod4"},
    {"Command30", false, 5400, "D", 4, "re4"},   {"Command36", true, 5570, "D#", 4, "red4"},
    {"Command29", false, 5640, "E", 4, "mi4"},   {"Command28", false, 5880, "F", 4, "fa4"},
    {"Command35", true, 6030, "F#", 4, "fad4"},  {"Command27", false, 6120, "G", 4, "sol4"},
    {"Command34", true, 6270, "G#", 4, "sold4"}, {"Command26", false, 6360, "A", 4, "la4"},
    {"Command33", true, 6510, "A#", 4, "lad4"},  {"Command25", false, 6600, "B", 4, "si4"},
    {"Command43", false, 6840, "C", 5, "do5"},   {"Command44", true, 6990, "C#", 5, "dod5"},
    {"Command42", false, 7080, "D", 5, "re5"},   {"Command48", true, 7230, "D#", 5, "red5"},
    {"Command41", false, 7320, "E", 5, "mi5"},   {"Command40", false, 7560, "F", 5, "fa5"},
    {"Command47", true, 7710, "F#", 5, "fad5"},  {"Command39", false, 7800, "G", 5, "sol5"},
    {"Command46", true, 7950, "G#", 5, "sold5"}, {"Command38", false, 8040, "A", 5, "la5"},
    {"Command45", true, 8190, "A#", 5, "lad5"},  {"Command37", false, 8280, "B", 5, "si5"},
};
} // namespace

const std::array<Key, kKeyCount> &keyTable() {
    // Built on the first call and kept until the program ends, so references and pointers into it
    // stay good between calls. C++ runs such an initialiser once even if several threads arrive
    // together.
    static const std::array<Key, kKeyCount> table = [] {
        std::array<Key, kKeyCount> t{};
        // The rows are copied one by one because a plain array cannot be assigned to a std::array.
        for (int i = 0; i < kKeyCount; ++i) t[static_cast<std::size_t>(i)] = kKeys[i];
        return t;
    }();
    return table;
}

// Goes through the rows until a name matches exactly, case included: "Touche7" finds B of octave
// 3, while "touche7" finds nothing. The result points into the shared table, so the caller must
// not delete it, and has to check for null before using it.
const Key *findKey(std::string_view control) {
    for (const Key &k : keyTable())
        if (control == k.control) return &k;
    return nullptr;
}

// Note text and octave run together: C# in octave 3 gives "C#3".
std::string accessibleKeyName(const Key &key) { return std::string(key.note) + std::to_string(key.octave); }

} // namespace cbx
