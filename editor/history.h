#pragma once
// Undo and redo of the editor's changes, as deltas: a step keeps the list edits it made
// (with what they replaced) and the few editor values it changed, never a copy of the
// whole list, except where the step itself replaced the whole list (New, Load).

#include "editor/codelist.h"
#include "editor/editorstate.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cbx {

class Editor;

// The values beside the list's lines that a step can change.
struct EditorMarks {
    std::string currentLine;
    int selected = -1;
    std::int16_t lineOctave = 3;
    char duration = kDefaultDuration;
    std::int16_t spareOctave = 0;
    std::string idlesText;
    std::string songTitle, songAuthor, currentFileName;
    std::int16_t musicLoop = 0;

    static EditorMarks of(const Editor &editor);
    bool operator==(const EditorMarks &) const = default;
};

class EditStep {
public:
    // Nothing changed: not worth an undo step.
    bool empty() const { return edits_.empty() && changed_ == 0; }
    void undo(Editor &editor) const;
    void redo(Editor &editor) const;
    // Heap and object bytes this step holds (a close estimate).
    std::size_t memoryBytes() const;

private:
    friend class StepRecorder;
    std::vector<ListEdit> edits_;
    unsigned changed_ = 0; // which marks the step changed
    EditorMarks before_, after_;
};

// Watches one step's changes to an editor from construction to finish(). A recorder made
// while another one watches the same editor sees nothing: its changes go to the outer step.
class StepRecorder {
public:
    explicit StepRecorder(Editor &editor);
    ~StepRecorder();
    StepRecorder(const StepRecorder &) = delete;
    StepRecorder &operator=(const StepRecorder &) = delete;

    bool active() const { return active_; }
    EditStep finish();

private:
    Editor &editor_;
    bool active_;
    EditStep step_;
};

// Runs `change` on the editor and returns what it did as one step.
EditStep recordStep(Editor &editor, const std::function<void()> &change);

} // namespace cbx
