#include "zzt/music/playsplit.h"

#include "common/ascii.h"

namespace cbx::music {

namespace {
bool isDurationLetter(char u) { return u == 'T' || u == 'S' || u == 'I' || u == 'Q' || u == 'H' || u == 'W'; }
bool isSound(char u) { return (u >= 'A' && u <= 'G') || u == 'X' || (u >= '0' && u <= '9' && u != '3'); }

// A place where a statement may be cut: before a sound or a duration letter.
struct Cut {
    std::size_t at = 0;     // index into the argument
    std::size_t sounds = 0; // sounds before the cut
    int octave = 3;         // in force at the cut
    bool beforeDuration = false;
};

// Walks the argument as the parser does, one cut at a time: a line of megabytes is cut
// without a list of all its cuts.
class Cuts {
public:
    explicit Cuts(std::string_view arg) : arg_(arg) {}

    bool next(Cut &cut) {
        while (i_ < arg_.size()) {
            const char c = arg_[i_];
            const char u = asciiUpper(c);
            const bool isCut = isSound(u) || isDurationLetter(u);
            if (isCut) cut = {i_, sounds_, octave_, isDurationLetter(u)};
            ++i_;
            if (isDurationLetter(u))
                duration_.assign(1, c);
            else if (u == '.' || u == '3')
                duration_ += c;
            else if (u == '+')
                octave_ = octave_ < 6 ? octave_ + 1 : 6;
            else if (u == '-')
                octave_ = octave_ > 1 ? octave_ - 1 : 1;
            else if (isSound(u)) {
                ++sounds_;
                // A sharp or flat straight after the letter belongs to it.
                if (u >= 'A' && u <= 'G' && i_ < arg_.size() && (arg_[i_] == '#' || arg_[i_] == '!')) ++i_;
            }
            // Before a duration letter the old duration does not matter; a sound leaves it as
            // it was.
            if (isCut) {
                cutDuration_ = cut.beforeDuration ? std::string_view{} : std::string_view(duration_);
                return true;
            }
        }
        return false;
    }

    // The octave signs and the duration letters that bring a fresh statement to the last
    // cut returned (before the next is asked for), or nothing when longer than `room`.
    std::optional<std::string> prefix(const Cut &cut, std::size_t room) const {
        const std::size_t signs = static_cast<std::size_t>(cut.octave > 3 ? cut.octave - 3 : 3 - cut.octave);
        if (signs + cutDuration_.size() > room) return std::nullopt;
        std::string p(signs, cut.octave > 3 ? '+' : '-');
        p += cutDuration_;
        return p;
    }

private:
    std::string_view arg_;
    std::size_t i_ = 0;
    int octave_ = 3;
    std::string duration_; // the last duration letter and the dots and triplets after it
    std::string_view cutDuration_;
    std::size_t sounds_ = 0;
};

std::string headOf(std::string_view line, std::string_view arg) {
    return std::string(line.substr(0, line.size() - arg.size()));
}
} // namespace

std::vector<std::string> splitPlayLine(const std::string &line, std::size_t maxChars) {
    const auto arg = playArgument(line);
    if (!arg) return {};
    const std::string head = headOf(line, *arg);
    if (head.size() > maxChars) return {};
    std::vector<std::string> pieces;
    std::string piecePrefix; // what the current piece starts with after the head
    std::size_t from = 0;    // start of the current piece in the argument
    // The latest cut that keeps the current piece short enough, and what the next piece
    // would start with there (nothing when that alone is too long).
    constexpr std::size_t kNone = std::string::npos;
    std::size_t best = kNone;
    std::optional<std::string> bestPrefix;
    auto fits = [&](std::size_t at) { return head.size() + piecePrefix.size() + (at - from) <= maxChars; };
    Cuts cuts(*arg);
    Cut c;
    while (cuts.next(c)) {
        if (c.at <= from) continue;
        if (!fits(c.at)) {
            // The piece ends at the latest cut that fits; this cut starts the next search.
            if (best == kNone || !bestPrefix) return {};
            pieces.push_back(head + piecePrefix + std::string(arg->substr(from, best - from)));
            // A later piece starts with a blank, as a written statement does.
            piecePrefix = " " + *bestPrefix;
            from = best;
            best = kNone;
            if (c.at <= from) continue;
            if (!fits(c.at)) return {};
        }
        best = c.at;
        bestPrefix = cuts.prefix(c, maxChars);
    }
    if (!fits(arg->size())) {
        // No cut after the last one that fits: the rest cannot be made short enough.
        if (best == kNone || !bestPrefix) return {};
        pieces.push_back(head + piecePrefix + std::string(arg->substr(from, best - from)));
        piecePrefix = " " + *bestPrefix;
        from = best;
        if (!fits(arg->size())) return {};
    }
    pieces.push_back(head + piecePrefix + std::string(arg->substr(from)));
    return pieces;
}

std::vector<std::string> splitPlayBySounds(const std::string &line, std::size_t maxSounds) {
    const auto arg = playArgument(line);
    if (!arg || maxSounds == 0) return {};
    const std::string head = headOf(line, *arg);
    std::vector<std::string> pieces;
    std::string piecePrefix;
    std::size_t from = 0, soundsBefore = 0;
    Cuts cuts(*arg);
    Cut c;
    while (cuts.next(c)) {
        if (c.sounds - soundsBefore < maxSounds || c.at <= from) continue;
        pieces.push_back(head + piecePrefix + std::string(arg->substr(from, c.at - from)));
        piecePrefix = " " + *cuts.prefix(c, std::string::npos);
        from = c.at;
        soundsBefore = c.sounds;
    }
    pieces.push_back(head + piecePrefix + std::string(arg->substr(from)));
    return pieces;
}

} // namespace cbx::music
