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
    bool record(const QString &name, const std::function<void()> &change);

    QUndoStack &stack() { return stack_; }
    void undo() { stack_.undo(); }
    void redo() { stack_.redo(); }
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
};

} // namespace cbx
