#pragma once
// The song's undo history on a QUndoStack: every step the document keeps becomes one named
// entry ("Undo Add C3"), and undo and redo go back to the document.

#include "editor/songdocument.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>

namespace cbx {

class SongHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepsKept = 5000;

    explicit SongHistory(SongDocument &document, QObject *parent = nullptr);
    ~SongHistory() override;

    SongDocument &document() { return doc_; }

    // Changes still to come (the notes whose key sound plays) are made now, so that what
    // follows sees them: every edit of the document from elsewhere, undo and redo, and the
    // commands that look at the song (New, Load, Save, quitting ...) settle first.
    void setSettle(std::function<void()> settle) { settle_ = std::move(settle); }
    void settle() {
        if (settle_ && !settling_) {
            settling_ = true;
            settle_();
            settling_ = false;
        }
    }

    QUndoStack &stack() { return stack_; }
    void undo() {
        settle();
        stack_.undo();
    }
    void redo() {
        settle();
        stack_.redo();
    }
    // The song as saved: call after a successful save.
    void setClean() {
        doc_.markSaved();
        stack_.setClean();
    }
    bool isClean() const { return !doc_.unsaved(); }

signals:
    // After every change of the song (edits, undo, redo).
    void songChanged();

private:
    SongDocument &doc_;
    QUndoStack stack_;
    std::function<void()> settle_;
    bool settling_ = false;
    int observer_ = 0;
};

} // namespace cbx
