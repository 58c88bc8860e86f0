// The main window's controls: the tool row, the durations, the code frame, the piano and the status line.
#include "app/ui/mainwindow.h"

#include "app/ui/mainwindowparts.h"
#include "app/ui/clickablelabel.h"
#include "app/ui/icons.h"
#include "app/ui/radioaccessible.h"
#include "app/ui/windowframe.h"
#include "common/ui/qtcodec.h"
#include "editor/ui/keyboard.h"
#include "editor/pckeys.h"
#include "editor/ui/pianokeys.h"
#include "editor/ui/songhistory.h"
#include "roll/rollhelp.h"
#include "platform/dialogs.h"
#include "platform/dialogs.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QUndoStack>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWindow>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

namespace cbx {

using namespace mainsizes;

// Makes one button of the tool row. `name` is both the object name and the key toolIcon() draws
// by, so renaming a button means renaming its picture as well. The tip doubles as the accessible
// name, because a button with just a picture has no text for a screen reader.
QToolButton *MainWindow::pictureButton(QWidget *area, const QString &name, const QString &tip, int left) {
    auto *b = new QToolButton(area);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(toolIcon(name));
    b->setIconSize(QSize(32, 32));
    b->setGeometry(px(left), px(120), px(655), px(650));
    b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus where it was
    b->setEnabled(false);            // enabled by the command that carries it out
    return b;
}

// Places the row from left to right in steps of 720 units: 120, 840, 1560 and so on. A button is
// 655 wide, which leaves 65 before the next. The tempo label takes the place at 5160, between its
// two buttons at 4440 and 5880, so a new button has to shift what stands to its right.
void MainWindow::buildToolRow(QWidget *area) {
    buttons_.newSong = pictureButton(area, QStringLiteral("newsong"), QStringLiteral("New project"), 120);
    buttons_.load = pictureButton(area, QStringLiteral("Loadsong"), QStringLiteral("Open a Cantobox file"), 840);
    buttons_.saveSong =
        pictureButton(area, QStringLiteral("saveascbx"), QStringLiteral("Save as a Cantobox file"), 1560);
    buttons_.saveText =
        pictureButton(area, QStringLiteral("saveastextfile"), QStringLiteral("Export as text file"), 2280);
    buttons_.saveBoard =
        pictureButton(area, QStringLiteral("saveasbrd"), QStringLiteral("Export as zzt board file"), 3000);
    record_ = pictureButton(area, QStringLiteral("record"), QStringLiteral("Record ON/OFF"), 3720);
    buttons_.record = record_;
    buttons_.tempoDown = pictureButton(area, QStringLiteral("tempodown"), QStringLiteral("Dec tempo by 1"), 4440);
    tempo_ = new QLabel(QStringLiteral("3"), area);
    tempo_->setObjectName(QStringLiteral("Tempo"));
    tempo_->setToolTip(QStringLiteral("Tempo : number of rest between each notes"));
    tempo_->setAccessibleDescription(tempo_->toolTip());
    tempo_->setGeometry(px(5160), px(120), px(660), px(645));
    tempo_->setAlignment(Qt::AlignCenter);
    tempo_->setStyleSheet(
        QStringLiteral("QLabel { font-size: 28px; font-weight: bold; color: #202060; background: #e8e8f4;"
                       " border: 1px solid #9090b0; }"));
    buttons_.tempoUp = pictureButton(area, QStringLiteral("tempoup"), QStringLiteral("Inc tempo by 1"), 5880);
    buttons_.insert = pictureButton(area, QStringLiteral("Insert"), QStringLiteral("Insert line of code"), 6600);
    buttons_.deleteLine =
        pictureButton(area, QStringLiteral("delline"), QStringLiteral("Delete selected line of code"), 7320);
    buttons_.preview = pictureButton(area, QStringLiteral("preview"), QStringLiteral("Preview song"), 8040);

    auto *rule = new QFrame(area);
    rule_ = rule;
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    // Three pixels high and begun one above the 840 mark, so the middle row of the sunken line
    // falls on the mark itself.
    rule->setGeometry(0, px(840) - 1, px(kContentWidth), 3);

    // Before the command: it sees every key pressed before it.
    for (QAbstractButton *b : {buttons_.newSong, buttons_.load, buttons_.saveSong, buttons_.saveText,
                               buttons_.saveBoard, buttons_.insert, buttons_.deleteLine, buttons_.preview})
        connect(b, &QAbstractButton::clicked, this, [this] { history_.settle(); });
    // No undo steps, but in turn with the keys: a note still sounding keeps the tempo and
    // the record switch it was pressed with.
    bindCommand(*buttons_.record, *this, [this] { inTurn([this] { editor_.toggleRecord(); }); });
    // Replaces the tip given to pictureButton(); the accessible name keeps the short text without
    // the key.
    buttons_.record->setToolTip(QStringLiteral("Record ON/OFF (Ctrl+R)"));
    buttons_.tempoDown->setToolTip(QStringLiteral("Dec tempo by 1 (Ctrl+Down)"));
    buttons_.tempoUp->setToolTip(QStringLiteral("Inc tempo by 1 (Ctrl+Up)"));
    bindCommand(*buttons_.tempoDown, *this, [this] { inTurn([this] { editor_.tempoDown(); }); });
    bindCommand(*buttons_.tempoUp, *this, [this] { inTurn([this] { editor_.tempoUp(); }); });
    // The Edit menu binds the same two methods, so button and entry do the same. Qt calls slots in
    // the order they were connected: these lines must stay below the loop that connects settle(),
    // or the command would run first.
    bindCommand(*buttons_.insert, *this, [this] { finsert(); });
    bindCommand(*buttons_.deleteLine, *this, [this] { fsuprime(); });
}

// Fills the part below the tool row in three columns: durations, code frame, and the idles, rest,
// DEL and code editor controls. Those of the right column are also noted in besideCodeFrame_ with
// their first x, so a control added there needs its entry too.
void MainWindow::buildLowerPart(QWidget *area) {
    // Duration column at the lower left.
    struct Duration {
        const char *name, *caption;
        // What Editor::duration() takes; the keyboard callback in buildKeyboardKeys() accepts the
        // same six letters.
        char letter;
    };
    // Shortest first. The place in this table also gives the digit in the tool tip, so T shows
    // Alt+1 and W shows Alt+6; a new order would change the tips but not the keys.
    const Duration durations[] = {{"Command50", "32nd", 'T'},   {"Command51", "Sixteenth", 'S'},
                                  {"Command52", "Eighth", 'I'}, {"Command53", "Quarter", 'Q'},
                                  {"Command54", "Half", 'H'},   {"Command55", "Whole", 'W'}};
    // Buttons are 33 high in steps of 37: the tops are 218, 255, 292, 329, 366 and 403.
    int y = 218, digit = 1;
    // One choice of six: a screen reader meets them as radio buttons of one group.
    auto *choice = new QButtonGroup(this);
    choice->setExclusive(true);
    for (const Duration &d : durations) {
        auto *b = new ChoiceButton(QLatin1String(d.caption), area);
        b->setObjectName(QLatin1String(d.name));
        b->setGeometry(8, y, 84, 33);
        b->setFocusPolicy(Qt::TabFocus);
        b->setToolTip(QLatin1String(d.caption) + QStringLiteral(" (Alt+%1)").arg(digit++));
        b->setAccessibleDescription(QStringLiteral("Note duration, one of six"));
        b->setCheckable(true); // shows the duration in force; refresh() keeps it so
        choice->addButton(b);
        durations_.push_back(b);
        // Copied out because the lambda outlives this local table.
        const char letter = d.letter;
        // clicked and not toggled: setting the check mark from code emits toggled, which would
        // send the duration back to the editor as if the user had chosen it.
        connect(b, &QPushButton::clicked, this,
                [this, letter] { compose([this, letter] { editor_.duration(letter); }); });
        y += 37;
    }

    // Code frame: the current line above the code list.
    auto *frame = new QGroupBox(QStringLiteral("Zzt code :"), area);
    frame->setObjectName(QStringLiteral("Frame1"));
    codeFrame_ = frame;
    // Spans x 102 to 474, ten pixels from the durations, which end at 92, and ten from the right
    // column, which begins at 484.
    frame->setGeometry(102, 210, 372, kCodeFrameHeight);
    // The song's file, on the frame's title line: where the eye is while composing.
    songFile_ = new QLabel(frame);
    songFile_->setObjectName(QStringLiteral("songfile"));
    // Ends at x 364, the right edge of the current line and the list below it (8 + 356).
    songFile_->setGeometry(110, 0, 254, 18);
    songFile_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A file name that happens to look like markup must be shown as it is, which the label's
    // automatic format would not do.
    songFile_->setTextFormat(Qt::PlainText);
    nextcode_ = new ClickableLabel(QString::fromLatin1(kFreshLine), frame);
    nextcode_->setObjectName(QStringLiteral("nextcode"));
    nextcode_->setToolTip(QStringLiteral("Click to add this line to the code (Enter)"));
    nextcode_->setAccessibleName(QStringLiteral("Current line"));
    nextcode_->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A label does not fill its background by default; with the Base and Text roles it takes the
    // palette's colours for entry fields.
    nextcode_->setAutoFillBackground(true);
    nextcode_->setBackgroundRole(QPalette::Base);
    nextcode_->setForegroundRole(QPalette::Text);
    nextcode_->setGeometry(8, 22, 356, 24);
    nextcode_->setCursor(Qt::PointingHandCursor);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // Where the named font is not installed, the hint makes Qt look for another monospaced one.
    // The size is in pixels because the boxes around the text are too.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    nextcode_->setFont(mono);
    // ClickableLabel emits clicked() on a left release, and a double click has two of them, which
    // would mean two commits; the filter is there for the second.
    nextcode_->installEventFilter(new OneClickPerDoubleClick(nextcode_));
    connect(nextcode_, &ClickableLabel::clicked, this, [this] { compose([this] { editor_.manualCommit(); }); });

    codetext_ = new QListWidget(frame);
    codetext_->setObjectName(QStringLiteral("codetext"));
    codetext_->setAccessibleName(QStringLiteral("Code lines"));
    codetext_->setGeometry(8, 52, 356, kCodeListHeight);
    codetext_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one item and use its height for the others, so a delegate that gave
    // rows different heights would break the layout.
    codetext_->setUniformItemSizes(true);
    // A view does not take ownership of its delegate, hence the list as parent.
    lineDelegate_ = new CodeLineDelegate(codetext_);
    codetext_->setItemDelegate(lineDelegate_);
    QFont listFont = mono;
    listFont.setBold(true);
    codetext_->setFont(listFont);
    codetext_->setStyleSheet(QStringLiteral("QListWidget { background: #0000a8; color: #ffff55; }"
                                            "QListWidget::item:selected { background: #ffff55; color: #0000a8; }"));
    // Ended before the window goes: its children hand the focus on while they are destroyed.
    focusFollow_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus moves between all widgets of the program arrive here; just those onto the code
        // list matter.
        if (now == codetext_) currentRowToSelection();
    });
    // The selection counts, not the current row: a view that gets the focus makes its
    // first row current without the user choosing it.
    connect(codetext_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // A change made while syncing_ is set does not come from the user and is not passed on to
        // the document.
        if (syncing_) return;
        const int row = viewSelection();
        // NoStep keeps the choice of a line out of the undo steps. The row is captured by value,
        // as read from the view at this moment.
        editor_.document().edit(
            "", [row](SongWriter &w) { w.select(row); }, SongDocument::Record::NoStep);
    });

    // Right column: idles, rest, discard, manual editor.
    auto *idlesLabel = new QLabel(QStringLiteral("# of idles :"), area);
    idlesLabel->setGeometry(484, 214, 70, 22);
    besideCodeFrame_.emplace_back(idlesLabel, idlesLabel->x());
    idles_ = new QLineEdit(QStringLiteral("4"), area);
    idles_->setObjectName(QStringLiteral("idles"));
    idles_->setAccessibleName(QStringLiteral("Number of idles"));
    // One character at most, but with no validator: setIdlesText() gets the text as typed, also
    // when the field has just been cleared.
    idles_->setMaxLength(1);
    idles_->setAlignment(Qt::AlignCenter);
    idles_->setGeometry(556, 214, 26, 22);
    besideCodeFrame_.emplace_back(idles_, idles_->x());
    // textChanged, unlike textEdited, is also emitted when code sets the text, so the handler has
    // to test syncing_.
    connect(idles_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!syncing_) editor_.setIdlesText(fromQt(t));
    });

    auto *rest = rest_ = new QPushButton(QStringLiteral("X"), area);
    rest->setObjectName(QStringLiteral("Command49"));
    rest->setToolTip(QStringLiteral("add a rest in the current line (Space)"));
    rest->setGeometry(484, 246, 98, 33);
    besideCodeFrame_.emplace_back(rest, rest->x());
    rest->setFocusPolicy(Qt::TabFocus);
    // The button calls the editor within compose(), while the keyboard's rest takes its own way
    // through pressRest().
    connect(rest, &QPushButton::clicked, this, [this] { compose([this] { editor_.rest(); }); });

    auto *del = discard_ = new QPushButton(QStringLiteral("DEL"), area);
    del->setObjectName(QStringLiteral("delnext"));
    del->setToolTip(QStringLiteral("deletes the current edited line (Backspace)"));
    del->setGeometry(484, 285, 98, 33);
    besideCodeFrame_.emplace_back(del, del->x());
    del->setFocusPolicy(Qt::TabFocus);
    connect(del, &QPushButton::clicked, this, [this] { compose([this] { editor_.discard(); }); });

    auto *edit = new QPushButton(QStringLiteral("Manual code editor"), area);
    edit->setObjectName(QStringLiteral("comedirectedit"));
    edit->setToolTip(QStringLiteral("Manually edit code"));
    edit->setGeometry(484, 398, 98, 40);
    besideCodeFrame_.emplace_back(edit, edit->x());
    edit->setEnabled(false); // enabled by the manual code editor
    // Connected before the button is handed out through buttons_, so a command bound to it later
    // runs after settle() and finds the waiting notes written.
    connect(edit, &QAbstractButton::clicked, this, [this] { history_.settle(); });
    buttons_.codeEditor = edit;
    // A smaller font than the button's own, since the caption is long for a width of 98 pixels.
    QFont small = edit->font();
    small.setPixelSize(10);
    edit->setFont(small);
}

// Makes the drawn piano and the computer keyboard's commands. A press on either ends in playKey(),
// so both sound and write notes alike. The labels on the piano depend on the octave in use, which
// is why showComputerKeys() runs again on octaveChanged.
void MainWindow::buildKeyboardKeys(QWidget *area) {
    keys_ = buildKeyboard(area, [this](const Key &key) { playKey(key); });
    KeyboardCommands commands;
    // Not a click: a click would let the key up at once, and the key stays lit while held.
    commands.key = [this](const Key &key) { playKey(key); };
    // Told apart from commands.key: this one carries the key's state, down or up, and plays
    // nothing by itself here.
    commands.hold = [this](const Key &key, bool held) { holdKey(key, held); };
    // Calls on the composer, as the matching controls make them.
    commands.rest = [this] { pressRest(); };
    commands.discard = [this] { compose([this] { editor_.discard(); }); };
    // Enter has an editor call of its own; a click on the current line uses manualCommit()
    // instead.
    commands.commit = [this] { compose([this] { editor_.enterCommit(); }); };
    commands.duration = [this](char letter) {
        // A letter outside the six is dropped before it reaches the editor: 'Q' sets a duration,
        // 'Z' does nothing.
        if (std::string_view("TSIQHW").find(letter) != std::string_view::npos)
            compose([this, letter] { editor_.duration(letter); });
    };
    // Tempo and record go through inTurn() and not compose(), just as their buttons do, so key and
    // button keep the same order among waiting notes.
    commands.tempoUp = [this] { inTurn([this] { editor_.tempoUp(); }); };
    commands.tempoDown = [this] { inTurn([this] { editor_.tempoDown(); }); };
    commands.record = [this] { inTurn([this] { editor_.toggleRecord(); }); };
    // The callbacks are moved away here, so they must all be set before this line.
    pianoKeys_ = new PianoKeys(*this, std::move(commands), this);
    connect(pianoKeys_, &PianoKeys::octaveChanged, this, [this](int octave) { showComputerKeys(keys_, octave); });
    // The signal reports later changes; the labels for the starting octave are put on by hand.
    showComputerKeys(keys_, pianoKeys_->octave());
}

void MainWindow::buildStatusLine() {
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusline"));
    // Keeps Qt from guessing rich text in a message that may quote a file name.
    status_->setTextFormat(Qt::PlainText);
    // A long text is cut at the window's edge; it never widens the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stretch 1 gives the label the width of the bar.
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(false);
}

} // namespace cbx
