#pragma once
// The song's undo history: every change to the song is one named step on a QUndoStack,
// kept as the core's delta (editor/history.h).

#include "editor/history.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>

namespace cbx {

class Editor;

class SongHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepsKept = 5000;

    explicit SongHistory(Editor &editor, QObject *parent = nullptr);

    // Runs `change` as one undo step named `name` (the menu shows "Undo <name>"). Nothing is
    // kept when it changed nothing; a call inside another one joins the outer step.
    // True when a step was kept.
    // Settles first (see below), unless it joins an outer step.
    bool record(const QString &name, const std::function<void()> &change);

    // Changes still to come (the notes whose key sound plays) are made now, so that what
    // follows sees them: every step recorded from elsewhere, undo and redo, and the commands
    // that look at the song (New, Load, Save, quitting ...) settle first.
    void setSettle(std::function<void()> settle) { settle_ = std::move(settle); }
    void settle() {
        if (settle_) settle_();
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
    void setClean() { stack_.setClean(); }
    bool isClean() const { return stack_.isClean(); }

signals:
    // After every kept step, every undo and every redo.
    void songChanged();

private:
    Editor &editor_;
    QUndoStack stack_;
    bool recording_ = false;
    std::function<void()> settle_;
};

} // namespace cbx
