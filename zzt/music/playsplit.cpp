#include "zzt/music/playsplit.h"

#include "zzt/music/playparser.h"

namespace cbx::music {

namespace {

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
    explicit Cuts(std::string_view arg) : arg_(arg), reader_(arg) {}

    bool next(Cut &cut) {
        using K = PlaySymbol::Kind;
        PlaySymbol s;
        while (reader_.next(s)) {
            const std::string_view written = arg_.substr(s.begin, s.end - s.begin);
            if (s.kind == K::Mark) duration_ += written;
            if (s.kind != K::Duration && !s.isSound()) continue;
            cut = {s.begin, sounds_, reader_.octave(), s.kind == K::Duration};
            // Before a duration letter the old duration does not matter; a sound leaves it
            // as it was.
            if (s.kind == K::Duration) {
                duration_.assign(written);
                cutDuration_ = {};
            } else {
                ++sounds_;
                cutDuration_ = duration_;
            }
            return true;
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
    PlayReader reader_;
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
