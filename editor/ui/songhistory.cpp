/*
 * Ties a song document to a QUndoStack through three hooks: finished steps are pushed, pending
 * changes are settled before an edit, and changes are passed on as songChanged. Undo and redo hand
 * the stored step back to the document.
 */
#include "editor/ui/songhistory.h"

#include <QUndoCommand>

namespace cbx {

namespace {
// The step has already been done when it is pushed; QUndoStack's first redo() is skipped.
class StepCommand : public QUndoCommand {
public:
    StepCommand(SongDocument &doc, EditStep step, const QString &name)
        : QUndoCommand(name), doc_(doc), step_(std::move(step)) {}
    void undo() override { doc_.undo(step_); }
    void redo() override {
        if (done_) {
            done_ = false;
            return;
        }
        doc_.redo(step_);
    }

private:
    SongDocument &doc_;
    EditStep step_;
    bool done_ = true;
};
} // namespace

SongHistory::SongHistory(SongDocument &document, QObject *parent) : QObject(parent), doc_(document) {
    // QUndoStack takes a limit only while empty, so this precedes the step sink.
    stack_.setUndoLimit(kStepsKept);
    doc_.setStepSink([this](std::string_view name, EditStep step) {
        stack_.push(new StepCommand(doc_, std::move(step), QString::fromUtf8(name.data(), qsizetype(name.size()))));
    });
    doc_.setBeforeEdit([this] { settle(); });
    observer_ = doc_.observe([this](const SongChange &) { emit songChanged(); });
}

// The hooks capture this, so they come off here; the document must outlive the history.
SongHistory::~SongHistory() {
    doc_.forget(observer_);
    doc_.setStepSink(nullptr);
    doc_.setBeforeEdit(nullptr);
}

} // namespace cbx
