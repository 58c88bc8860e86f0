/*
 * Keeps the selected notes as references into a song, with a focus that keyboard moves start from
 * and an anchor that holds the other end of a range. The song is passed in on each call that needs
 * its order, and a position is looked up afresh there, so a reference the song no longer has is
 * simply not found. Plain moves end in selecting one note, Shift moves in rangeTo. After the song
 * changes, keepTo drops what has gone.
 */
#include "roll/rollselection.h"

#include <algorithm>
#include <map>

namespace cbx::roll {

namespace {
// Index of the note in the song's order, or -1 when it is not there; the callers test for the
// negative value before they index with it. A linear search.
std::ptrdiff_t placeOf(const RollSong &song, const NoteRef &ref) {
    const auto it = std::find(song.order.begin(), song.order.end(), ref);
    return it == song.order.end() ? -1 : it - song.order.begin();
}
} // namespace

bool RollSelection::contains(const NoteRef &ref) const {
    return std::find(notes_.begin(), notes_.end(), ref) != notes_.end();
}

void RollSelection::clear() {
    notes_.clear();
    focus_.reset();
    anchor_.reset();
}

void RollSelection::select(const NoteRef &ref) {
    notes_ = {ref};
    focus_ = anchor_ = ref;
}

// Taking a note away moves the focus only if it was on that note, to the last one left in the
// list, and leaves the anchor alone; adding one moves both to it.
void RollSelection::toggle(const NoteRef &ref) {
    const auto it = std::find(notes_.begin(), notes_.end(), ref);
    if (it != notes_.end()) {
        notes_.erase(it);
        if (focus_ == ref) focus_ = notes_.empty() ? std::nullopt : std::optional<NoteRef>(notes_.back());
    } else {
        notes_.push_back(ref);
        focus_ = anchor_ = ref;
    }
}

void RollSelection::set(const RollSong &song, std::vector<NoteRef> refs) {
    notes_ = std::move(refs);
    // Read before the sort, so that the focus is the last note given and not the last in the song:
    // for the notes at places 5, 9, 2 the focus is 2, and the anchor, read after the sort, is also
    // 2.
    focus_ = notes_.empty() ? std::nullopt : std::optional<NoteRef>(notes_.back());
    sortBy(song);
    anchor_ = notes_.empty() ? std::nullopt : std::optional<NoteRef>(notes_.front());
}

void RollSelection::add(const RollSong &song, const std::vector<NoteRef> &refs) {
    for (const NoteRef &r : refs)
        if (!contains(r)) notes_.push_back(r);
    if (!refs.empty()) focus_ = refs.back();
    // An anchor already set stays, so a later Shift move still ranges from the old one.
    if (!anchor_) anchor_ = focus_;
    sortBy(song);
}

// Focus and anchor both go to the first note, so extending by 1 right afterwards leaves just the
// first two notes selected.
void RollSelection::all(const RollSong &song) {
    notes_ = song.order;
    focus_ = anchor_ = notes_.empty() ? std::nullopt : std::optional<NoteRef>(notes_.front());
}

void RollSelection::first(const RollSong &song) {
    if (song.order.empty())
        clear();
    else
        select(song.order.front());
}

void RollSelection::last(const RollSong &song) {
    if (song.order.empty())
        clear();
    else
        select(song.order.back());
}

void RollSelection::next(const RollSong &song) {
    const std::ptrdiff_t at = focus_ ? placeOf(song, *focus_) : -1;
    if (at < 0) return first(song);
    // Capped at the last index: on the last note it selects that note again, alone, and does not
    // wrap round.
    select(song.order[static_cast<std::size_t>(std::min<std::ptrdiff_t>(at + 1, std::ssize(song.order) - 1))]);
}

void RollSelection::previous(const RollSong &song) {
    const std::ptrdiff_t at = focus_ ? placeOf(song, *focus_) : -1;
    if (at < 0) return last(song);
    select(song.order[static_cast<std::size_t>(std::max<std::ptrdiff_t>(at - 1, 0))]);
}

void RollSelection::extend(const RollSong &song, int step) {
    const std::ptrdiff_t at = focus_ ? placeOf(song, *focus_) : -1;
    // Also taken for an empty song, where no place is found; first and last then clear, and the
    // clamp below never gets an upper bound of -1.
    if (at < 0) return step > 0 ? first(song) : last(song);
    // With the anchor at place 4 and the focus at 6, a step of -1 selects 4 to 5; from a focus at
    // 4 it selects 3 to 4, so the range turns over at the anchor.
    rangeTo(song, std::clamp<std::ptrdiff_t>(at + step, 0, std::ssize(song.order) - 1));
}

void RollSelection::extendToFirst(const RollSong &song) {
    if (!focus_) return first(song);
    rangeTo(song, 0);
}

void RollSelection::extendToLast(const RollSong &song) {
    if (!focus_) return last(song);
    rangeTo(song, std::ssize(song.order) - 1);
}

void RollSelection::rangeTo(const RollSong &song, std::ptrdiff_t to) {
    if (song.order.empty()) return clear();
    std::ptrdiff_t from = anchor_ ? placeOf(song, *anchor_) : -1;
    // An anchor gone from the song is replaced by the focus, and if that is gone too by the target
    // itself, which leaves a range of one note.
    if (from < 0) from = focus_ ? placeOf(song, *focus_) : to;
    if (from < 0) from = to;
    const auto lo = static_cast<std::size_t>(std::min(from, to)), hi = static_cast<std::size_t>(std::max(from, to));
    notes_.assign(song.order.begin() + static_cast<std::ptrdiff_t>(lo),
                  song.order.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
    anchor_ = song.order[static_cast<std::size_t>(from)];
    focus_ = song.order[static_cast<std::size_t>(to)];
}

// The notes are pruned first, since the tests below ask whether focus and anchor are still among
// them; the focus is settled before the anchor, which falls back to it.
void RollSelection::keepTo(const RollSong &song) {
    std::erase_if(notes_, [&](const NoteRef &r) { return placeOf(song, r) < 0; });
    if (focus_ && !contains(*focus_)) focus_ = notes_.empty() ? std::nullopt : std::optional<NoteRef>(notes_.back());
    if (anchor_ && !contains(*anchor_)) anchor_ = focus_;
}

void RollSelection::sortBy(const RollSong &song) {
    // The places are mapped once, so that comparing two notes does not search the whole order each
    // time. Notes not in the song get -1 and go to the front, in the order they had.
    std::map<NoteRef, std::ptrdiff_t> place;
    for (std::size_t i = 0; i < song.order.size(); ++i) place.emplace(song.order[i], static_cast<std::ptrdiff_t>(i));
    auto key = [&](const NoteRef &r) {
        const auto it = place.find(r);
        return it == place.end() ? std::ptrdiff_t(-1) : it->second;
    };
    std::stable_sort(notes_.begin(), notes_.end(), [&](const NoteRef &a, const NoteRef &b) { return key(a) < key(b); });
}

std::string RollSelection::description(const RollSong &song) const {
    if (notes_.empty() || !focus_) return "no note selected";
    const Sound *s = song.sound(*focus_);
    if (!s) return "no note selected";
    const std::string one = describe(*s, focus_->line);
    if (notes_.size() == 1) return one;
    return one + " (" + std::to_string(notes_.size()) + " notes selected)";
}

} // namespace cbx::roll
