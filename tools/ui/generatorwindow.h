#pragma once
// The music line generator "Frmgen": a sentence becomes one line of music. The main
// window is disabled while it is shown.

#include <QWidget>

class QLineEdit;

namespace cbx {

class Editor;
class EditorView;
class MainWindowHold;
class RandomSource;

class GeneratorWindow : public QWidget {
    Q_OBJECT
public:
    GeneratorWindow(Editor &editor, RandomSource &random, EditorView &view, MainWindowHold &hold);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void generate();
    void dismiss();
    Editor &editor_;
    RandomSource &random_;
    EditorView &view_;
    MainWindowHold &hold_;
    QLineEdit *Txtsent_ = nullptr;
};

} // namespace cbx
