/*
 * Builds and runs the composing window. The constructor makes the content area first, then menus,
 * controls, status line and frame, and registers an observer on the document so that edits come
 * back as redraws. Notes and other composing steps go through keyEntry_, which runs each change in
 * its turn behind the key sounds. The window has a fixed size: width, code list and piano roll
 * each change through a setter that clamps, resizes the widgets and ends in fitWindow. Maximizing
 * uses those same extras and keeps the earlier sizes and position to restore.
 */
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

MainWindow::MainWindow(Editor &editor, Dialogs &dialogs, SongHistory &history, QWidget *parent)
    : QMainWindow(parent), editor_(editor), dialogs_(dialogs), history_(history), keyEntry_(editor.sound()) {
    // The hook captures this window, and the history is only held by reference, so the destructor
    // has to clear it again.
    history_.setSettle([this] { keyEntry_.settle(); });
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral(" Cantobox - by Varnok 1999"));
    setWindowIcon(toolIcon(QStringLiteral("cantobox")));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *area = new ContentArea(this);
    area->setObjectName(QStringLiteral("contentArea"));
    area->setFixedSize(px(kContentWidth), px(kContentHeight));
    content_ = area;
    setCentralWidget(area);

    buildMenus();
    buildToolRow(area);
    buildLowerPart(area);
    buildKeyboardKeys(area);
    askTranspose = [this] { return transposeDialog(); };

    observer_ = editor_.document().observe([this](const SongChange &c) { songChanged(c); });
    buildStatusLine();

    // Needs the content area, menu bar and status line to exist. It also makes the two edge
    // strips, which resizeEvent uses without a null check, so it has to come before the window
    // receives a resize event.
    buildWindowFrame();
    adjustSize();
    setFixedSize(sizeHint());
    placeOnScreen();
    // Composing starts in the code list, though Tab reaches the buttons before it.
    codetext_->setFocus();
}

void MainWindow::buildWindowFrame() {
    // No frame from the window manager: the window's own background, the menu bar's free
    // space and the status line move it.
    auto *mover = new WindowMover(*this);
    mover->watch(*content_);
    // Only a point with no menu title under it starts a move; on a title the press must still open
    // the menu.
    mover->watch(*menuBar(), [this](QPoint at) { return menuBar()->actionAt(at) == nullptr; });
    mover->watch(*statusBar());

    auto *minimize = new QToolButton(menuBar());
    minimize->setObjectName(QStringLiteral("minimize"));
    minimize->setToolTip(QStringLiteral("Minimize"));
    minimize->setAccessibleName(QStringLiteral("Minimize"));
    minimize->setAutoRaise(true);
    minimize->setFocusPolicy(Qt::NoFocus);
    QPixmap bar(12, 12);
    bar.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the icon; a pixmap
        // must not be copied while it is being painted on.
        QPainter p(&bar);
        p.fillRect(2, 8, 8, 2, QColor(0x20, 0x20, 0x30));
    }
    minimize->setIcon(QIcon(bar));
    connect(minimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    maximizeButton_ = new QToolButton(menuBar());
    maximizeButton_->setObjectName(QStringLiteral("maximize"));
    maximizeButton_->setToolTip(QStringLiteral("Maximize"));
    maximizeButton_->setAccessibleName(QStringLiteral("Maximize"));
    maximizeButton_->setAutoRaise(true);
    maximizeButton_->setFocusPolicy(Qt::NoFocus);
    QPixmap box(12, 12);
    box.fill(Qt::transparent);
    {
        QPainter p(&box);
        p.setPen(QColor(0x20, 0x20, 0x30));
        p.drawRect(1, 1, 9, 9);
        p.drawLine(1, 2, 10, 2);
    }
    maximizeButton_->setIcon(QIcon(box));
    connect(maximizeButton_, &QToolButton::clicked, this, [this] { setMaximized(!maximized()); });
    auto *corner = new QWidget(menuBar());
    auto *cornerRow = new QHBoxLayout(corner);
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->setSpacing(0);
    cornerRow->addWidget(minimize);
    cornerRow->addWidget(maximizeButton_);
    menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
    // The edge reads the present extra, asks for a new one and gets back the clamped value. While
    // maximized the end of a drag is not announced, since the width then belongs to the maximized
    // state.
    rightEdge_ = new RightEdge(
        *this, [this] { return widthExtra_; }, [this](int extra) { return setWidthExtra(extra); },
        [this] {
            if (!maximized()) emit widthResized(widthExtra_);
        });

    topEdge_ = new TopEdge(
        *this, [this] { return codeExtra_; }, [this](int extra) { return setCodeFrameExtra(extra); },
        [this] { emit codeFrameResized(codeExtra_); });
}

void MainWindow::placeOnScreen() {
    if (QScreen *screen = this->screen()) {
        // Subtracting the window's own centre from the screen's gives the top-left corner: on a
        // free area of 1920x1040 at 0,0 an 800x600 window gets (959,519) - (399,299) = (560,220).
        const QRect r = screen->availableGeometry();
        const QRect centred(r.center() - rect().center(), frameGeometry().size());
        move(keptOnScreen(centred, r).topLeft());
    }
}

int MainWindow::setCodeFrameExtra(int extra) {
    codeExtra_ = std::clamp(extra, 0, kCodeExtraMost);
    // The piano, the buttons and the columns beside the code frame keep their places; the
    // code frame and its list take the height.
    content_->setFixedHeight(px(kContentHeight) + codeExtra_);
    // The frame and its list grow by the same amount as the content area, each from its drawn
    // height, so repeated calls do not add up.
    codeFrame_->resize(codeFrame_->width(), kCodeFrameHeight + codeExtra_);
    codetext_->resize(codetext_->width(), kCodeListHeight + codeExtra_);
    fitWindow();
    return codeExtra_;
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // The strips belong to no layout, so they are placed by hand at each resize, and raised to lie
    // above the widgets they overlap. The right one starts below the menu bar to leave the corner
    // buttons clickable.
    topEdge_->setGeometry(0, 0, width(), TopEdge::kThickness);
    topEdge_->raise();
    const int top = menuBar()->height();
    rightEdge_->setGeometry(width() - RightEdge::kThickness, top, RightEdge::kThickness, height() - top);
    rightEdge_->raise();
}

int MainWindow::setWidthExtra(int extra) {
    widthExtra_ = std::clamp(extra, 0, kWidthExtraMost);
    content_->setFixedWidth(px(kContentWidth) + widthExtra_);
    rule_->resize(px(kContentWidth) + widthExtra_, rule_->height());
    codeFrame_->resize(kCodeFrameWidth + widthExtra_, codeFrame_->height());
    codetext_->resize(kCodeLineWidth + widthExtra_, codetext_->height());
    nextcode_->resize(kCodeLineWidth + widthExtra_, nextcode_->height());
    songFile_->resize(kSongFileWidth + widthExtra_, songFile_->height());
    // The stored x is the drawn one, not the present one. A widget drawn at 400 goes to 450 for an
    // extra of 50, and to 420 when the extra later becomes 20.
    for (const auto &[widget, x] : besideCodeFrame_) widget->move(x + widthExtra_, widget->y());
    if (roll_) roll_->setFixedWidth(content_->width());
    showSongFile(); // elided to its new room
    fitWindow();
    return widthExtra_;
}

int MainWindow::setWidthExtraWithinScreen(int extra) {
    const QRect area = screenAreaAt(*this, frameGeometry().center());
    // The frame's width less the present extra is the width as drawn. With a free area of 1000 and
    // a frame of 900 that includes an extra of 100, the drawn width is 800 and the most allowed is
    // 200.
    if (!area.isEmpty()) extra = std::min(extra, area.width() - (frameGeometry().width() - widthExtra_));
    return setWidthExtra(std::max(extra, 0));
}

// The overshoot is measured once and then paid off in order. Frame 1100, area 1000: 100 over. A
// roll of 260 with a floor of 200 gives 60, leaving 40; a code extra of 90 with a floor of 30 then
// drops to 50.
void MainWindow::giveUpHeightForScreen(int rollHeight, int codeExtra) {
    const QRect area = screenAreaAt(*this, frameGeometry().center());
    if (area.isEmpty()) return;
    int over = frameGeometry().height() - area.height();
    // Before the window is shown, the roll is visible to it alone.
    if (over > 0 && roll_ && roll_->isVisibleTo(this)) {
        const int give = std::clamp(roll_->height() - rollHeight, 0, over);
        setPianoRollHeight(roll_->height() - give);
        over -= give;
    }
    // The inner min keeps a floor above the present extra from making the code frame taller.
    if (over > 0) setCodeFrameExtra(std::max(codeExtra_ - over, std::min(codeExtra, codeExtra_)));
}

void MainWindow::setMaximized(bool on) {
    // Without this, maximizing twice would overwrite the saved sizes with the maximized ones.
    if (on == maximized()) return;
    if (!on) {
        // Copied out first, because the reset destroys the stored value.
        const Restore was = *maximized_;
        maximized_.reset();
        setWidthExtra(was.widthExtra);
        setCodeFrameExtra(was.codeExtra);
        if (roll_) roll_->setFixedHeight(was.rollHeight);
        fitWindow();
        // Comes last: while the window is hidden, fitWindow places it anew and would undo an
        // earlier move.
        move(was.at);
    } else {
        // Has to be taken before the setters below change the sizes and, perhaps, the position.
        maximized_ = Restore{widthExtra_, codeExtra_, roll_ ? roll_->height() : 0, pos()};
        const QRect area = screenAreaAt(*this, frameGeometry().center());
        if (!area.isEmpty()) {
            // The setter still clamps, so on a very wide screen the window may end up narrower
            // than the free area.
            setWidthExtra(widthExtra_ + area.width() - frameGeometry().width());
            // The height goes to the piano roll when it is shown, else to the code list.
            const int spare = area.height() - frameGeometry().height();
            if (roll_ && roll_->isVisible()) {
                // Set directly rather than through setPianoRollHeight, whose kRollMost limit would
                // stop the roll from filling a tall screen. A negative spare shrinks it, down to
                // kRollLeast. fitWindow then has to be called by hand.
                roll_->setFixedHeight(std::max(kRollLeast, roll_->height() + spare));
                fitWindow();
            } else {
                setCodeFrameExtra(codeExtra_ + spare);
            }
            move(area.topLeft());
        }
    }
    maximizeButton_->setToolTip(on ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
    maximizeButton_->setAccessibleName(maximizeButton_->toolTip());
    menu_.maximize->setChecked(on);
    emit maximizedChanged(on);
}

void MainWindow::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // A window manager's maximize (a key of its own, say): the window does it its own way.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized)) {
        // Clearing the flag causes another state change event, but that one no longer carries the
        // flag, so this does not loop.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setMaximized(true);
    }
}

MainWindow::~MainWindow() {
    // The child widgets are deleted by the base class after this class's members are gone. Ending
    // these links first keeps a late call from reaching a half-destroyed window; the editor and
    // the history must therefore outlive it.
    disconnect(focusFollow_);
    editor_.document().forget(observer_);
    history_.setSettle(nullptr);
}

QLabel *MainWindow::currentLineLabel() const { return nextcode_; }

// `key` must be an element of the key table, not a temporary copy, because its address is kept
// until the queued step runs. If takeKey is unset or declines, the editor writes the note.
void MainWindow::playKey(const Key &key) {
    // The piano roll may take the note when its turn comes, as it is then.
    const Key *k = &key; // the key table's: it outlives the queue
    keyEntry_.key(editor_.paths().soundFile(key.sound).string(), [this, k] {
        if (takeKey && takeKey(*k)) return;
        editor_.writeKey(*k);
    });
}

void MainWindow::compose(std::function<void()> run) { keyEntry_.then(std::move(run)); }

// Unlike compose, this refreshes the window after the change.
void MainWindow::inTurn(std::function<void()> run) {
    keyEntry_.then([this, run = std::move(run)] {
        run();
        refresh();
    });
}

void MainWindow::holdKey(const Key &key, bool held) {
    // The distance from the table's start is the button's index, so the third entry gives 2; the
    // check below drops entries that have no button.
    const std::size_t at = static_cast<std::size_t>(&key - keyTable().data());
    if (at >= keys_.size()) return;
    keys_[at]->setDown(held);
    keys_[at]->update(); // drawn with the next frame: the key sounds play beside the window
}

void MainWindow::setBackgroundPicture(const QPixmap &picture) {
    static_cast<ContentArea *>(content_)->picture = picture;
    content_->update();
}

QPixmap MainWindow::backgroundPicture() const { return static_cast<ContentArea *>(content_)->picture; }

// The name only picks the sound file; writeNote gets no argument and works from the editor's own
// state.
void MainWindow::playnote(const QString &notename) {
    // A step like a key's: a change outside the history would put later undo steps out of step.
    keyEntry_.key(editor_.paths().soundFile(fromQt(notename)).string(), [this] { editor_.writeNote(); });
}

void MainWindow::finsert() { editor_.finsert(); }

void MainWindow::fsuprime() {
    editor_.deleteCodeLine();
    // Read after the deletion, since the selection may have moved; a negative value means no line
    // is selected and there is nothing to scroll to.
    const int selected = editor_.document().selected();
    if (selected >= 0) codetext_->scrollToItem(codetext_->item(selected));
}

void MainWindow::transposeSong(TransposeScope scope, int semitones) {
    const Status refusal = transpose(editor_, scope, semitones);
    if (!refusal) dialogs_.message("Transpose", refusal.message());
}

void MainWindow::pressPianoKey(const Key &key) { playKey(key); }

void MainWindow::pressRest() {
    compose([this] { editor_.rest(); });
}

void MainWindow::showPianoKeyHeld(const Key &key, bool held) {
    keys_[static_cast<std::size_t>(&key - keyTable().data())]->setDown(held);
}

void MainWindow::showStatus(const QString &text) {
    status_->setText(text);
    status_->setToolTip(text);
    status_->setAccessibleName(text);
}

QString MainWindow::statusText() const { return status_->toolTip(); }

void MainWindow::showCurrentLineSounding(bool sounding) {
    // Palette roles rather than fixed colours, so the highlight follows the palette in use.
    nextcode_->setBackgroundRole(sounding ? QPalette::Highlight : QPalette::Base);
    nextcode_->setForegroundRole(sounding ? QPalette::HighlightedText : QPalette::Text);
    nextcode_->setProperty("sounding", sounding);
}

void MainWindow::setPianoRoll(QWidget *panel, int height, bool shown) {
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("windowColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Releases the content area without deleting it; setCentralWidget alone would delete the old
    // central widget, which is needed in the new column.
    takeCentralWidget();
    layout->addWidget(content_);
    rollHandle_ = new RollHandle(
        column, [panel] { return panel->height(); },
        [this](int h, bool done) {
            // The window grows no further than the screen's foot (a window already past it
            // is not shrunk for that).
            const QRect area = screenAreaAt(*this, frameGeometry().center());
            const int room = area.isEmpty() ? h : area.bottom() - frameGeometry().bottom();
            // Growth stops at the room left below the window: with 40 pixels free, a roll of 200
            // dragged to 300 gets 240. Shrinking is not held back, and with no known screen area
            // the asked height passes.
            setPianoRollHeight(std::min(h, roll_->height() + std::max(room, 0)));
            if (done) emit pianoRollResized(roll_->height());
        });
    layout->addWidget(rollHandle_);
    // Must be set before the height and visibility calls below, which do nothing while it is null.
    roll_ = panel;
    panel->setParent(column);
    panel->setFixedWidth(content_->width()); // the window's width, wider with it
    layout->addWidget(panel);
    setCentralWidget(column);
    setPianoRollHeight(height);
    bindCommand(*menu_.showRoll, *this, [this] { showPianoRoll(menu_.showRoll->isChecked()); });
    showPianoRoll(shown);
    codetext_->setFocus(); // the move above took it away
}

void MainWindow::setPianoRollHeight(int height) {
    if (!roll_) return;
    roll_->setFixedHeight(std::clamp(height, kRollLeast, kRollMost));
    fitWindow();
}

void MainWindow::showPianoRoll(bool shown) {
    if (!roll_) return;
    menu_.showRoll->setChecked(shown);
    roll_->setVisible(shown);
    rollHandle_->setVisible(shown);
    fitWindow();
    // Sent after the fit, so listeners find the window at its new size.
    emit pianoRollShown(shown);
}

void MainWindow::fitWindow() {
    // Inner layout first, then the window's, as the outer size hint is built on the inner one.
    // Layout changes are otherwise only applied later from the event loop, and sizeHint would
    // still give the old size.
    if (QLayout *l = centralWidget()->layout()) l->activate();
    if (QLayout *l = layout()) l->activate();
    setFixedSize(sizeHint());
    // Before it is shown the window is placed anew, on screen; once shown, it stays put.
    if (!isVisible()) placeOnScreen();
}

void MainWindow::transposeBy(int semitones) {
    transposeSong(editor_.document().selected() >= 0 ? TransposeScope::Selection : TransposeScope::CurrentLine,
                  semitones);
}

void MainWindow::ftranspose() {
    // An empty answer means there is nothing to transpose, and the song stays as it is.
    if (const auto request = askTranspose ? askTranspose() : std::nullopt)
        transposeSong(request->scope, request->semitones);
}

} // namespace cbx
