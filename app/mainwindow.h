#pragma once
// The main window "main": tool row, piano, durations, code frame and menu bar. A view over
// the editor: it maps clicks to Editor calls and shows the result; the rules live in the
// core. The commands of other areas get its controls from the composition root.

#include "editor/editor.h"
#include "editor/editorview.h"

#include <QMainWindow>
#include <QPixmap>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace cbx {

class ClickableLabel;
class Dialogs;

class MainWindow : public QMainWindow, public EditorView {
    Q_OBJECT
public:
    // The menu entries. Each is made disabled; the command that carries it out enables it.
    struct MenuEntries {
        QAction *newSong, *load, *save, *saveAs, *saveBoard, *saveText, *quit;
        QAction *deleteLine, *insertLine, *preferences;
        QAction *ripper, *codeEditor, *krbs, *generator;
        QAction *help, *readme, *previewHelp, *playHelp, *about;
    };
    // The buttons of the tool row, and the manual code editor's button.
    struct Buttons {
        QAbstractButton *newSong, *load, *saveSong, *saveText, *saveBoard, *record, *tempoDown,
            *tempoUp, *insert, *deleteLine, *preview, *codeEditor;
    };

    MainWindow(Editor &editor, Dialogs &dialogs, QWidget *parent = nullptr);
    ~MainWindow() override;

    Editor &editor() { return editor_; }
    const MenuEntries &menu() const { return menu_; }
    const Buttons &buttons() const { return buttons_; }
    QListWidget *codeList() const { return codetext_; }

    // Shows the editor state again (current line, tempo, record border, idles box).
    void refresh() override;
    QWidget &mainWidget() override { return *this; }

    // Background picture drawn at the content area's top-left at its own size.
    void setBackgroundPicture(const QPixmap &picture);
    QPixmap backgroundPicture() const;

    // Procedures of the composing core.
    void playnote(const QString &notename);
    void Fnew();
    void finsert();
    void fsuprime();

private:
    void buildMenus();
    void buildToolRow(QWidget *area);
    void buildLowerPart(QWidget *area);
    void syncList(CodeList::Change change, int index);
    int viewSelection() const;
    QToolButton *pictureButton(QWidget *area, const QString &name, const QString &tip, int left);

    Editor &editor_;
    Dialogs &dialogs_;
    MenuEntries menu_{};
    Buttons buttons_{};
    QWidget *content_ = nullptr;
    ClickableLabel *nextcode_ = nullptr;
    QListWidget *codetext_ = nullptr;
    QLabel *tempo_ = nullptr;
    QToolButton *record_ = nullptr;
    QLineEdit *idles_ = nullptr;
    bool syncing_ = false;
};

} // namespace cbx
