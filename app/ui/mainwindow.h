#pragma once
// The main window "main": tool row, piano, durations, code frame and menu bar. A view over
// the editor: it maps clicks to Editor calls and shows the result; the rules live in the
// core. The commands of other areas get its controls from the composition root.

#include "editor/editor.h"
#include "editor/ui/editorview.h"
#include "editor/ui/keyentry.h"
#include "editor/transpose.h"

#include <QMainWindow>
#include <QPixmap>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace cbx {

class ClickableLabel;
class CodeLineDelegate;
class Dialogs;
class PianoKeys;
class SongHistory;

// What Edit > "Transpose..." asks.
struct TransposeRequest {
    TransposeScope scope = TransposeScope::Song;
    int semitones = 0;
};

class MainWindow : public QMainWindow, public EditorView {
    Q_OBJECT
public:
    // The menu entries. Each is made disabled; the command that carries it out enables it.
    struct MenuEntries {
        QAction *newSong, *load, *save, *saveAs, *saveBoard, *saveText, *savePicture, *quit;
        QAction *importZzt, *importMidi, *importZzm, *importRecording, *exportWav, *exportMidi, *saveZzm, *putWorld,
            *playZzt;
        QAction *undo, *redo, *deleteLine, *insertLine, *transpose, *transposeUp, *transposeDown, *quickEntry,
            *showRoll, *maximize, *preferences;
        QAction *ripper, *codeEditor, *generator, *preview, *play, *playLine, *stop, *fitTiming;
        QAction *help, *keyboardHelp, *readme, *previewHelp, *playHelp, *about;
    };
    // The buttons of the tool row, and the manual code editor's button.
    struct Buttons {
        QAbstractButton *newSong, *load, *saveSong, *saveText, *saveBoard, *record, *tempoDown, *tempoUp, *insert,
            *deleteLine, *preview, *codeEditor;
    };

    MainWindow(Editor &editor, Dialogs &dialogs, SongHistory &history, QWidget *parent = nullptr);
    ~MainWindow() override;

    Editor &editor() { return editor_; }
    const MenuEntries &menu() const { return menu_; }
    const Buttons &buttons() const { return buttons_; }
    QListWidget *codeList() const { return codetext_; }
    QWidget *codeFrame() const { return codeFrame_; } // the current line over the code list
    QWidget *contentArea() const { return content_; } // the window without its menu bar and piano roll

    // Shows the editor state again (current line, tempo, record border, idles box).
    void refresh() override;
    QWidget &mainWidget() override { return *this; }
    SongHistory &history() override { return history_; }
    PianoKeys &pianoKeys() { return *pianoKeys_; }
    QLabel *currentLineLabel() const;
    // The open song's file name, marked while it has unsaved changes.
    QLabel *songFileLabel() const { return songFile_; }

    // The piano keys and the other composing controls (rest, DEL, durations, the current
    // line, tempo, record) in turn: a key sound never holds the window.
    KeyEntry &keyEntry() { return keyEntry_; }

    // Edit > "Transpose...": asks (a dialog; tests put their answer here), then moves.
    std::function<std::optional<TransposeRequest>()> askTranspose;
    void ftranspose();
    // Ctrl+Shift+Up / Down: the selected line, or the current line when none is selected.
    void transposeBy(int semitones);
    void transposeSong(TransposeScope scope, int semitones);
    // The current line is being heard (F6).
    void showCurrentLineSounding(bool sounding);
    // A key of a MIDI keyboard: what a click on the piano key does, the "X" button, the
    // key shown held while the note is, and a line for the user.
    void pressPianoKey(const Key &key);
    void pressRest();
    void showPianoKeyHeld(const Key &key, bool held);
    // One line for the user at the foot of the window (what just happened, or why not).
    void showStatus(const QString &text) override;
    QString statusText() const;

    // The piano roll below the code frame, `height` pixels high (a handle above it drags
    // that), shown or hidden by Edit > "Show piano roll".
    void setPianoRoll(QWidget *panel, int height, bool shown);
    QWidget *pianoRoll() const { return roll_; }
    void showPianoRoll(bool shown);
    void setPianoRollHeight(int height);
    // The code frame (and its list) `extra` pixels taller than drawn, the window with it;
    // the piano and every button keep their places. Clamped; returns what it took.
    int setCodeFrameExtra(int extra);
    int codeFrameExtra() const { return codeExtra_; }
    // The window `extra` pixels wider than drawn: the code frame's line and list and the
    // piano roll take the width, the piano and the buttons keep their places (those at the
    // right of the code frame move with its edge). Clamped; returns what it took.
    int setWidthExtra(int extra);
    int widthExtra() const { return widthExtra_; }
    // The same, no wider than the free area of the screen the window is on.
    int setWidthExtraWithinScreen(int extra);
    // A window taller than the free area of its screen: the roll, then the code frame, give
    // up the height past it, but neither below `rollHeight` and `codeExtra`.
    void giveUpHeightForScreen(int rollHeight, int codeExtra);
    // The whole of the screen's free area, the room going to the code list and the roll;
    // off again, the window as it was before.
    void setMaximized(bool on);
    bool maximized() const { return maximized_.has_value(); }
    // A piano key (mouse, computer keyboard) is offered here first; true when it was taken.
    std::function<bool(const Key &)> takeKey;

signals:
    void pianoRollShown(bool shown);
    void pianoRollResized(int height);
    // The window's top edge was let go after a drag: the code frame's growth.
    void codeFrameResized(int extra);
    // The window's right edge was let go after a drag (not while maximized).
    void widthResized(int extra);
    void maximizedChanged(bool on);

public:
    // Background picture drawn at the content area's top-left at its own size.
    void setBackgroundPicture(const QPixmap &picture);
    QPixmap backgroundPicture() const;

    // Lights a piano key while a key of the computer keyboard (or of a MIDI keyboard) that
    // plays it is held, as a mouse press does; `held` false puts it out.
    void holdKey(const Key &key, bool held);

    // Procedures of the composing core.
    void playnote(const QString &notename);
    void finsert();
    void fsuprime();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void currentRowToSelection();
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void buildWindowFrame();
    void placeOnScreen();
    void buildToolRow(QWidget *area);
    void buildLowerPart(QWidget *area);
    void songChanged(const SongChange &change);
    void syncList(const SongChange &change);
    void syncSelection();
    void showCurrentLine();
    void showComposer();
    void showSongFile();
    void buildStatusLine();
    int viewSelection() const;
    void buildKeyboardKeys(QWidget *area);
    void playKey(const Key &key);
    // A composing control's change, in its turn behind the notes still sounding.
    void compose(std::function<void()> run);
    // The same for a change that is no undo step (tempo, record).
    void inTurn(std::function<void()> run);
    void fitWindow();
    std::optional<TransposeRequest> transposeDialog();
    QToolButton *pictureButton(QWidget *area, const QString &name, const QString &tip, int left);

    Editor &editor_;
    Dialogs &dialogs_;
    SongHistory &history_;
    KeyEntry keyEntry_;
    PianoKeys *pianoKeys_ = nullptr;
    std::vector<QPushButton *> keys_;
    std::vector<QPushButton *> durations_; // 32nd .. Whole
    QPushButton *rest_ = nullptr, *discard_ = nullptr;
    MenuEntries menu_{};
    Buttons buttons_{};
    QWidget *content_ = nullptr;
    ClickableLabel *nextcode_ = nullptr;
    QLabel *songFile_ = nullptr;
    QLabel *status_ = nullptr;
    QListWidget *codetext_ = nullptr;
    QWidget *codeFrame_ = nullptr;
    QLabel *tempo_ = nullptr;
    QToolButton *record_ = nullptr;
    QLineEdit *idles_ = nullptr;
    CodeLineDelegate *lineDelegate_ = nullptr;
    bool syncing_ = false;
    int observer_ = 0;
    QMetaObject::Connection focusFollow_;
    std::size_t longest_ = 0; // the longest code line's length
    bool columnsDue_ = false; // the list's width is to follow it with the next frame
    QWidget *roll_ = nullptr, *rollHandle_ = nullptr;
    QWidget *topEdge_ = nullptr, *rightEdge_ = nullptr;
    int codeExtra_ = 0, widthExtra_ = 0;
    std::vector<std::pair<QWidget *, int>> besideCodeFrame_; // with their drawn x
    QWidget *rule_ = nullptr;
    QToolButton *maximizeButton_ = nullptr;
    struct Restore {
        int widthExtra, codeExtra, rollHeight;
        QPoint at;
    };
    std::optional<Restore> maximized_;
};

} // namespace cbx
