#pragma once
// Undo steps seen from the composer: what a step recorded, for the tests and benches that
// look at steps without a window. The steps themselves are the document's
// (editor/songdocument.h).

#include "editor/songdocument.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cbx {

class Editor;

// The values beside the list's lines that a step can change.
struct EditorMarks {
    std::string currentLine;
    int selected = -1;
    std::int16_t lineOctave = 3;
    char duration = 'T';
    std::int16_t spareOctave = 0;
    std::string idlesText;
    std::string songTitle, songAuthor, currentFileName;
    std::int16_t musicLoop = 0;

    static EditorMarks of(const Editor &editor);
    bool operator==(const EditorMarks &) const = default;
};

// Runs `change` on the editor (its commands join the one edit) and returns what it did as
// one step, kept by no history.
EditStep recordStep(Editor &editor, const std::function<void()> &change);

} // namespace cbx
