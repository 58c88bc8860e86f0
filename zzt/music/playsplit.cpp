#include "zzt/music/playsplit.h"

#include "common/ascii.h"

namespace cbx::music {

namespace {
bool isDurationLetter(char u) { return u == 'T' || u == 'S' || u == 'I' || u == 'Q' || u == 'H' || u == 'W'; }
bool isSound(char u) { return (u >= 'A' && u <= 'G') || u == 'X' || (u >= '0' && u <= '9' && u != '3'); }

// A place where a statement may be cut, with what the next piece must start with.
struct Cut {
    std::size_t at = 0;     // index into the argument
    std::string prefix;     // octave signs and duration letters from a fresh statement
    std::size_t sounds = 0; // sounds before the cut
};

// Walks the argument as the parser does and lists every cut before a sound or a
// duration letter.
std::vector<Cut> cutsOf(std::string_view arg) {
    std::vector<Cut> cuts;
    int octave = 3;
    std::string duration; // the last duration letter and the dots and triplets after it
    std::size_t sounds = 0;
    std::size_t i = 0;
    while (i < arg.size()) {
        const char c = arg[i];
        const char u = asciiUpper(c);
        if (isSound(u) || isDurationLetter(u)) {
            std::string prefix(static_cast<std::size_t>(octave > 3 ? octave - 3 : 3 - octave), octave > 3 ? '+' : '-');
            // Before a duration letter the old duration does not matter.
            if (!isDurationLetter(u)) prefix += duration;
            cuts.push_back({i, std::move(prefix), sounds});
        }
        ++i;
        if (isDurationLetter(u))
            duration = std::string(1, c);
        else if (u == '.' || u == '3')
            duration += c;
        else if (u == '+')
            octave = octave < 6 ? octave + 1 : 6;
        else if (u == '-')
            octave = octave > 1 ? octave - 1 : 1;
        else if (isSound(u)) {
            ++sounds;
            // A sharp or flat straight after the letter belongs to it.
            if (u >= 'A' && u <= 'G' && i < arg.size() && (arg[i] == '#' || arg[i] == '!')) ++i;
        }
    }
    return cuts;
}

std::string headOf(std::string_view line, std::string_view arg) {
    return std::string(line.substr(0, line.size() - arg.size()));
}
} // namespace

std::vector<std::string> splitPlayLine(const std::string &line, std::size_t maxChars) {
    const auto arg = playArgument(line);
    if (!arg) return {};
    const std::string head = headOf(line, *arg);
    const std::vector<Cut> cuts = cutsOf(*arg);
    std::vector<std::string> pieces;
    std::string piecePrefix; // what the current piece starts with after the head
    std::size_t from = 0;    // start of the current piece in the argument
    for (;;) {
        const std::size_t restLength = head.size() + piecePrefix.size() + (arg->size() - from);
        if (restLength <= maxChars) {
            pieces.push_back(head + piecePrefix + std::string(arg->substr(from)));
            return pieces;
        }
        // The latest cut that keeps this piece short enough and moves on.
        const Cut *best = nullptr;
        for (const Cut &c : cuts) {
            if (c.at <= from) continue;
            if (head.size() + piecePrefix.size() + (c.at - from) > maxChars) break;
            best = &c;
        }
        if (!best) return {};
        pieces.push_back(head + piecePrefix + std::string(arg->substr(from, best->at - from)));
        // A later piece starts with a blank, as a written statement does.
        piecePrefix = " " + best->prefix;
        from = best->at;
    }
}

std::vector<std::string> splitPlayBySounds(const std::string &line, std::size_t maxSounds) {
    const auto arg = playArgument(line);
    if (!arg || maxSounds == 0) return {};
    const std::string head = headOf(line, *arg);
    std::vector<std::string> pieces;
    std::string piecePrefix;
    std::size_t from = 0, soundsBefore = 0;
    for (const Cut &c : cutsOf(*arg)) {
        if (c.sounds - soundsBefore < maxSounds || c.at <= from) continue;
        pieces.push_back(head + piecePrefix + std::string(arg->substr(from, c.at - from)));
        piecePrefix = " " + c.prefix;
        from = c.at;
        soundsBefore = c.sounds;
    }
    pieces.push_back(head + piecePrefix + std::string(arg->substr(from)));
    return pieces;
}

} // namespace cbx::music
