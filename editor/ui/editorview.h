#pragma once
// What the command objects of files/ and tools/ know of the main window, and the one way a
// command is put on a menu entry or a button. The composition root in app/ hands each
// command object its controls as a struct of references: a control left out does not
// compile.

#include <QAbstractButton>
#include <QAction>
#include <QObject>

#include <utility>

class QString;
class QWidget;

namespace cbx {

class SongHistory;

class EditorView {
public:
    // Shows the editor state again after a command changed it.
    virtual void refresh() = 0;
    // The main window itself: tool windows are placed over it and hold it disabled.
    virtual QWidget &mainWidget() = 0;
    // Where every change to the song becomes one undo step: wrap a command's changes in
    // history().record(name, ...).
    virtual SongHistory &history() = 0;
    // One line for the user in the window's status line.
    virtual void showStatus(const QString &text) = 0;

protected:
    ~EditorView() = default;
};

// Enables the control (they are made disabled) and runs `run` when it is used; `context`
// ends the connection when it goes.
template <class Run> void bindCommand(QAction &action, const QObject &context, Run run) {
    action.setEnabled(true);
    QObject::connect(&action, &QAction::triggered, &context, [run = std::move(run)] { run(); });
}
template <class Run> void bindCommand(QAbstractButton &button, const QObject &context, Run run) {
    button.setEnabled(true);
    QObject::connect(&button, &QAbstractButton::clicked, &context, [run = std::move(run)] { run(); });
}

} // namespace cbx
