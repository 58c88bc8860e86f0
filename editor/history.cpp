/*
 * Lets code that holds an editor look at undo steps: it snapshots the values a step can change
 * beside the lines, and records several commands as one step.
 */
#include "editor/history.h"

#include "editor/editor.h"

namespace cbx {

EditorMarks EditorMarks::of(const Editor &editor) {
    const SongDocument &d = editor.document();
    return {d.currentLine(),    d.selected(), d.lineOctave(), editor.state.duration, d.spareOctave(),
            editor.idlesText(), d.title(),    d.author(),     d.fileName(),          d.musicLoop()};
}

EditStep recordStep(Editor &editor, const std::function<void()> &change) {
    return editor.document().record([&](SongWriter &) { change(); });
}

} // namespace cbx
