#pragma once
// The notes selected in the piano roll, and the one the keyboard moves from.

#include "roll/rollsong.h"

#include <optional>
#include <string>
#include <vector>

namespace cbx::roll {

class RollSelection {
public:
    const std::vector<NoteRef> &notes() const { return notes_; } // in the song's order
    bool empty() const { return notes_.empty(); }
    bool contains(const NoteRef &ref) const;
    std::optional<NoteRef> focus() const { return focus_; }

    void clear();
    void select(const NoteRef &ref); // that note alone
    void toggle(const NoteRef &ref); // Shift+click
    void set(const RollSong &song, std::vector<NoteRef> refs);
    void add(const RollSong &song, const std::vector<NoteRef> &refs);
    void all(const RollSong &song);
    void first(const RollSong &song);
    void last(const RollSong &song);
    void next(const RollSong &song);     // the note after the focus, or the first
    void previous(const RollSong &song); // the note before the focus, or the last
    // Shift with the arrows, Home and End: the notes from the anchor (the note a plain move
    // or click chose) to the focus moved by `step` notes, or to the first or the last.
    void extend(const RollSong &song, int step);
    void extendToFirst(const RollSong &song);
    void extendToLast(const RollSong &song);
    // After the song changed under it: notes no longer in it are let go.
    void keepTo(const RollSong &song);

    // "C# octave 3, quarter, line 1"; "no note selected".
    std::string description(const RollSong &song) const;

private:
    void sortBy(const RollSong &song);
    void rangeTo(const RollSong &song, std::ptrdiff_t to);
    std::vector<NoteRef> notes_;
    std::optional<NoteRef> focus_, anchor_;
};

} // namespace cbx::roll
