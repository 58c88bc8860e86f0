#pragma once
// The manual code editor "modify": modeless. "Close" hides it; its close box destroys it
// with its text.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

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
    // The edit box takes a line of any length; one longer than a code line is split into
    // #PLAY lines when it goes into the list, or refused with a message, never cut.
    void setBoxText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void tool(int index);
    // The lines the box's text becomes at `at` of `song`; none, said in a message, when refused.
    std::optional<std::vector<std::string>> linesOrSay(const std::vector<std::string> &song, std::size_t at);
    Editor &editor_;
    Dialogs &dialogs_;
    EditorView &view_;
    MainWindowHold &hold_;
    QLineEdit *Texttomod_ = nullptr;
};

} // namespace cbx
