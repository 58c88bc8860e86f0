#pragma once
// The manual code editor "modify": modeless. "Close" hides it; its close box destroys it
// with its text.

#include <QWidget>

class QLineEdit;

namespace cbx {

class Dialogs;
class Editor;
class EditorView;
class MainWindowHold;

class ModifyWindow : public QWidget {
    Q_OBJECT
public:
    ModifyWindow(Editor &editor, Dialogs &dialogs, EditorView &view, MainWindowHold &hold);
    // The selected line of the code list, if any, goes into the edit box.
    void takeSelectedLine();
    // The edit box takes 42 typed characters; a longer line put there by an opening stays
    // whole, and typing only shortens it until it is back within 42.
    void setBoxText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void tool(int index);
    Editor &editor_;
    Dialogs &dialogs_;
    EditorView &view_;
    MainWindowHold &hold_;
    QLineEdit *Texttomod_ = nullptr;
};

} // namespace cbx
