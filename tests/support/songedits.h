#pragma once
// Puts a song into the editor's document the way a test sets it up: through the document's
// one edit, as no undo step and no unsaved change (inside a recorded step it joins that
// step).

#include "editor/editor.h"

#include <functional>

namespace cbx::test {

inline void change(Editor &editor, const std::function<void(SongWriter &)> &write) {
    editor.document().edit("", write, SongDocument::Record::NoStep);
}

} // namespace cbx::test

namespace cbx::test {

// A change made as the user makes one: one undo step named `name`, marking the song unsaved.
inline void step(Editor &editor, const char *name, const std::function<void()> &run) {
    editor.document().edit(name, [&](SongWriter &) { run(); });
}

} // namespace cbx::test
