/*
 * Turns a change that has just been carried out into one command on the QUndoStack: record() runs
 * it through recordStep(), and a StepCommand replays the resulting step in either direction on the
 * same Editor.
 */
#include "editor/ui/songhistory.h"

#include "editor/editor.h"

#include <QUndoCommand>

namespace cbx {

namespace {
// The step has already been done when it is pushed; QUndoStack's first redo() is skipped.
class StepCommand : public QUndoCommand {
public:
    StepCommand(Editor &editor, EditStep step, const QString &name)
        : QUndoCommand(name), editor_(editor), step_(std::move(step)) {}
    void undo() override { step_.undo(editor_); }
    void redo() override {
        if (done_) {
            done_ = false;
            return;
        }
        step_.redo(editor_);
    }

private:
    Editor &editor_;
    EditStep step_;
    bool done_ = true;
};
} // namespace

SongHistory::SongHistory(Editor &editor, QObject *parent) : QObject(parent), editor_(editor) {
    stack_.setUndoLimit(kStepsKept);
    connect(&stack_, &QUndoStack::indexChanged, this, &SongHistory::songChanged);
}

bool SongHistory::record(const QString &name, const std::function<void()> &change) {
    if (recording_) {
        change();
        return false;
    }
    // Settling comes before recording_ is set, so a record() made by the settle callback becomes a
    // step of its own below this one.
    settle();
    recording_ = true;
    EditStep step;
    try {
        step = recordStep(editor_, change);
    } catch (...) {
        // Without this reset, one throwing change would make later calls look nested, and no more
        // steps would be kept.
        recording_ = false;
        throw;
    }
    recording_ = false;
    if (step.empty()) return false;
    stack_.push(new StepCommand(editor_, std::move(step), name));
    return true;
}

} // namespace cbx
