#include "app/ui/mainwindow.h"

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

namespace {
constexpr int kContentWidth = 8865, kContentHeight = 6690;
constexpr int kRollLeast = 90, kRollMost = 900; // pixels
constexpr int kCodeFrameHeight = 228, kCodeListHeight = 168, kCodeExtraMost = 2000;
constexpr int kCodeFrameWidth = 372, kCodeLineWidth = 356, kSongFileWidth = 254, kWidthExtraMost = 6000;

// Paints the background picture behind the controls.
class ContentArea : public QWidget {
public:
    using QWidget::QWidget;
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (!picture.isNull()) p.drawPixmap(0, 0, picture);
    }
};

// Above the piano roll: dragged, it makes the roll (and the window) taller or shorter.
class RollHandle : public QWidget {
public:
    RollHandle(QWidget *parent, std::function<int()> height, std::function<void(int, bool)> resize)
        : QWidget(parent), height_(std::move(height)), resize_(std::move(resize)) {
        setObjectName(QStringLiteral("rollSplitter"));
        setAccessibleName(QStringLiteral("Piano roll height"));
        setCursor(Qt::SplitVCursor);
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xc8, 0xc8, 0xd0));
        p.setPen(QColor(0x80, 0x80, 0x90));
        const int mid = width() / 2;
        for (int dx = -12; dx <= 12; dx += 6) p.drawPoint(mid + dx, height() / 2);
    }
    void mousePressEvent(QMouseEvent *e) override {
        from_ = e->globalPosition().y();
        start_ = height_();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (e->buttons() & Qt::LeftButton) resize_(start_ + static_cast<int>(e->globalPosition().y() - from_), false);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        resize_(start_ + static_cast<int>(e->globalPosition().y() - from_), true);
    }

private:
    std::function<int()> height_;
    std::function<void(int, bool)> resize_;
    double from_ = 0;
    int start_ = 0;
};

// A double click on the current line is one click, not two commits: the system's
// second press comes as a double click, and its release is dropped with it.
class OneClickPerDoubleClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: swallowRelease_ = false; break;
        case QEvent::MouseButtonDblClick: swallowRelease_ = true; return true;
        case QEvent::MouseButtonRelease:
            if (swallowRelease_) {
                swallowRelease_ = false;
                return true;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    bool swallowRelease_ = false;
};
} // namespace

// Every code line is one row of the same monospace font, so all rows take the size the
// longest line needs: the list never lays out each line's text, which makes a long song's
// every insertion slow.
class CodeLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setColumns(int columns, QAbstractItemModel *model) {
        if (columns == columns_) return;
        columns_ = columns;
        if (model && model->rowCount() > 0) emit sizeHintChanged(model->index(0, 0));
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics fm(option.font);
        const int room = fm.horizontalAdvance(QLatin1Char('M')) * (columns_ + 1) + kMarkRoom;
        return {std::max(s.width(), room), std::max(s.height(), kMarkRoom)};
    }

private:
    static constexpr int kMarkRoom = 18; // a mark's icon
    int columns_ = 0;
};

MainWindow::MainWindow(Editor &editor, Dialogs &dialogs, SongHistory &history, QWidget *parent)
    : QMainWindow(parent), editor_(editor), dialogs_(dialogs), history_(history), keyEntry_(editor.sound()) {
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
    rightEdge_ = new RightEdge(
        *this, [this] { return widthExtra_; }, [this](int extra) { return setWidthExtra(extra); });

    topEdge_ = new TopEdge(
        *this, [this] { return codeExtra_; }, [this](int extra) { return setCodeFrameExtra(extra); },
        [this] { emit codeFrameResized(codeExtra_); });
}

void MainWindow::placeOnScreen() {
    if (QScreen *screen = this->screen()) {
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
    codeFrame_->resize(codeFrame_->width(), kCodeFrameHeight + codeExtra_);
    codetext_->resize(codetext_->width(), kCodeListHeight + codeExtra_);
    fitWindow();
    return codeExtra_;
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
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
    for (const auto &[widget, x] : besideCodeFrame_) widget->move(x + widthExtra_, widget->y());
    if (roll_) roll_->setFixedWidth(content_->width());
    showSongFile(); // elided to its new room
    fitWindow();
    return widthExtra_;
}

void MainWindow::setMaximized(bool on) {
    if (on == maximized()) return;
    if (!on) {
        const Restore was = *maximized_;
        maximized_.reset();
        setWidthExtra(was.widthExtra);
        setCodeFrameExtra(was.codeExtra);
        if (roll_) roll_->setFixedHeight(was.rollHeight);
        fitWindow();
        move(was.at);
    } else {
        maximized_ = Restore{widthExtra_, codeExtra_, roll_ ? roll_->height() : 0, pos()};
        const QRect area = screenAreaAt(*this, frameGeometry().center());
        if (!area.isEmpty()) {
            setWidthExtra(widthExtra_ + area.width() - frameGeometry().width());
            // The height goes to the piano roll when it is shown, else to the code list.
            const int spare = area.height() - frameGeometry().height();
            if (roll_ && roll_->isVisible()) {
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
}

void MainWindow::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // A window manager's maximize (a key of its own, say): the window does it its own way.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized)) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setMaximized(true);
    }
}

MainWindow::~MainWindow() {
    disconnect(focusFollow_);
    editor_.document().forget(observer_);
    history_.setSettle(nullptr);
}

void MainWindow::buildMenus() {
    auto add = [this](QMenu *menu, const char *name, const char *caption, QKeySequence keys = {}) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        a->setEnabled(false); // enabled by the command that carries it out
        // Before the command: it sees every key pressed before it.
        connect(a, &QAction::triggered, this, [this] { history_.settle(); });
        return a;
    };
    auto menu = [this](const char *name, const char *caption) {
        QMenu *m = menuBar()->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    QMenu *file = menu("mnufile", "&File");
    menu_.newSong = add(file, "mnunew", "New", QKeySequence(Qt::CTRL | Qt::Key_N));
    menu_.load = add(file, "mnuload", "Load", QKeySequence(Qt::CTRL | Qt::Key_L));
    file->addSeparator();
    menu_.save = add(file, "mnudirectsave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    menu_.saveAs = add(file, "mnusave", "Save as...");
    QMenu *exportMenu = file->addMenu(QStringLiteral("Export"));
    exportMenu->setObjectName(QStringLiteral("mnuexport"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("mnuexport"));
    menu_.saveBoard = add(exportMenu, "mnusavebrd", "Save as *.brd");
    menu_.saveText = add(exportMenu, "mnusavetxt", "Save as *.txt");
    menu_.savePicture = add(exportMenu, "mnusavepng", "Picture of the song\u2026");
    menu_.savePicture->setText(QStringLiteral("Picture of the song\u2026"));
    menu_.saveZzm = add(exportMenu, "mnusavezzm", "Save as *.zzm");
    file->addSeparator();
    auto ellipsis = [](QAction *a, const char *caption) {
        a->setText(QString::fromLatin1(caption) + QChar(0x2026));
        return a;
    };
    menu_.importZzt =
        ellipsis(add(file, "mnuimportzzt", "Import from ZZT", QKeySequence(Qt::CTRL | Qt::Key_I)), "Import from ZZT");
    menu_.importMidi = ellipsis(add(file, "mnuimportmidi", "Import MIDI"), "Import MIDI");
    menu_.importZzm = ellipsis(add(file, "mnuimportzzm", "Import ZZM"), "Import ZZM");
    menu_.importRecording = ellipsis(add(file, "mnuimportrecording", "Import recording"), "Import recording");
    menu_.exportWav = ellipsis(add(file, "mnuexportwav", "Export WAV"), "Export WAV");
    menu_.exportMidi = ellipsis(add(file, "mnuexportmidi", "Export MIDI"), "Export MIDI");
    file->addSeparator();
    menu_.putWorld = ellipsis(add(file, "mnuputworld", "Put into a world"), "Put into a world");
    file->addSeparator();
    menu_.quit = add(file, "mnuleave", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *edit = menu("mnuedit", "&Edit");
    menu_.undo = history_.stack().createUndoAction(this, QStringLiteral("Undo"));
    menu_.undo->setObjectName(QStringLiteral("mnuundo"));
    menu_.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    menu_.redo = history_.stack().createRedoAction(this, QStringLiteral("Redo"));
    menu_.redo->setObjectName(QStringLiteral("mnuredo"));
    menu_.redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The notes still sounding are written before an undo takes a step back: Undo can be
    // used while they wait, even when the history held nothing before them.
    disconnect(menu_.undo, &QAction::triggered, &history_.stack(), nullptr);
    disconnect(menu_.redo, &QAction::triggered, &history_.stack(), nullptr);
    connect(menu_.undo, &QAction::triggered, this, [this] { history_.undo(); });
    connect(menu_.redo, &QAction::triggered, this, [this] { history_.redo(); });
    disconnect(&history_.stack(), &QUndoStack::canUndoChanged, menu_.undo, nullptr);
    auto enableUndo = [this] { menu_.undo->setEnabled(history_.stack().canUndo() || keyEntry_.waiting()); };
    connect(&history_.stack(), &QUndoStack::canUndoChanged, this, enableUndo);
    connect(&keyEntry_, &KeyEntry::waitingChanged, this, enableUndo);
    edit->addAction(menu_.undo);
    edit->addAction(menu_.redo);
    edit->addSeparator();
    menu_.deleteLine = add(edit, "mnudelline", "Delete code line", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    menu_.insertLine = add(edit, "mnuinsertline", "Insert code line", QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    edit->addSeparator();
    menu_.transpose = add(edit, "mnutranspose", "Transpose\u2026");
    menu_.transpose->setText(QStringLiteral("Transpose\u2026"));
    menu_.transposeUp =
        add(edit, "mnutransposeup", "Transpose up a semitone", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    menu_.transposeDown =
        add(edit, "mnutransposedown", "Transpose down a semitone", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    edit->addSeparator();
    menu_.quickEntry = add(edit, "mnuquickentry", "Quick entry");
    menu_.quickEntry->setCheckable(true);
    menu_.quickEntry->setToolTip(QStringLiteral("Each note is written as its key is pressed, not when its sound ends"));
    menu_.showRoll = add(edit, "mnushowroll", "Show piano roll");
    menu_.showRoll->setCheckable(true);
    menu_.maximize = add(edit, "mnumaximize", "Maximize window");
    menu_.maximize->setCheckable(true);
    menu_.maximize->setEnabled(true); // the window's own
    menu_.preferences = add(edit, "mnusetup", "Preferences");

    QMenu *tools = menu("mnutool", "&Tools");
    menu_.ripper = add(tools, "mnurip", "Zzt music ripper");
    menu_.codeEditor = add(tools, "mnudedit", "Manual code editor", QKeySequence(Qt::CTRL | Qt::Key_E));
    tools->setToolTipsVisible(true);
    menu_.generator = add(tools, "mnugenerate", "Music line generator");
    menu_.fitTiming = add(tools, "mnufit", "Fit timing");
    tools->addSeparator();
    menu_.play = add(tools, "mnuplay", "Play", QKeySequence(Qt::Key_F5));
    menu_.playLine = add(tools, "mnuplayline", "Play current line", QKeySequence(Qt::Key_F6));
    menu_.stop = add(tools, "mnustop", "Stop", QKeySequence(Qt::Key_F8));
    menu_.stop->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_Escape)});
    menu_.playZzt = add(tools, "mnuplayzzt", "Play in ZZT", QKeySequence(Qt::CTRL | Qt::Key_F5));
    menu_.preview = add(tools, "mnupreview", "Preview song", QKeySequence(Qt::Key_F7));
    menu_.preview->setToolTip(QStringLiteral("The song in the previewer, as ZZT's object would play it (F7)"));

    QMenu *help = menu("mnuhelp", "&Help");
    menu_.help = add(help, "mnuhow", "How does it work?", QKeySequence(Qt::Key_F1));
    menu_.keyboardHelp = add(help, "mnukeyboard", "Keyboard");
    menu_.readme = add(help, "mnulismoi", "Readme.txt");
    menu_.previewHelp = add(help, "mnuhelppreview", "Preview.txt");
    menu_.playHelp = add(help, "mnuhelpplay", "#Play description");
    help->addSeparator();
    menu_.about = add(help, "mnuabout", "About...");

    bindCommand(*menu_.deleteLine, *this, [this] { fsuprime(); });
    bindCommand(*menu_.insertLine, *this, [this] { finsert(); });
    bindCommand(*menu_.transpose, *this, [this] { ftranspose(); });
    connect(menu_.maximize, &QAction::triggered, this, [this](bool on) { setMaximized(on); });
    bindCommand(*menu_.keyboardHelp, *this, [this] {
        std::string text;
        for (const std::string &line : keyboardBindings()) text += line + "\n";
        text += "\nIn the piano roll (Edit > Show piano roll), once Tab has brought the focus there:\n";
        for (const std::string &line : roll::rollKeyBindings()) text += line + "\n";
        text += "\nQuick entry (Edit menu, on at first): each note is written as soon as its key is\n"
                "pressed, while its sound plays on. Off, each note is written when its sound has\n"
                "ended, and keys pressed meanwhile wait their turn, in order.\n";
        dialogs_.fixedWidthMessage("Keyboard", text);
    });
    bindCommand(*menu_.transposeUp, *this, [this] { transposeBy(1); });
    bindCommand(*menu_.transposeDown, *this, [this] { transposeBy(-1); });
}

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
    rule->setGeometry(0, px(840) - 1, px(kContentWidth), 3);

    // Before the command: it sees every key pressed before it.
    for (QAbstractButton *b : {buttons_.newSong, buttons_.load, buttons_.saveSong, buttons_.saveText,
                               buttons_.saveBoard, buttons_.insert, buttons_.deleteLine, buttons_.preview})
        connect(b, &QAbstractButton::clicked, this, [this] { history_.settle(); });
    // No undo steps, but in turn with the keys: a note still sounding keeps the tempo and
    // the record switch it was pressed with.
    bindCommand(*buttons_.record, *this, [this] { inTurn([this] { editor_.toggleRecord(); }); });
    buttons_.record->setToolTip(QStringLiteral("Record ON/OFF (Ctrl+R)"));
    buttons_.tempoDown->setToolTip(QStringLiteral("Dec tempo by 1 (Ctrl+Down)"));
    buttons_.tempoUp->setToolTip(QStringLiteral("Inc tempo by 1 (Ctrl+Up)"));
    bindCommand(*buttons_.tempoDown, *this, [this] { inTurn([this] { editor_.tempoDown(); }); });
    bindCommand(*buttons_.tempoUp, *this, [this] { inTurn([this] { editor_.tempoUp(); }); });
    bindCommand(*buttons_.insert, *this, [this] { finsert(); });
    bindCommand(*buttons_.deleteLine, *this, [this] { fsuprime(); });
}

void MainWindow::buildLowerPart(QWidget *area) {
    // Duration column at the lower left.
    struct Duration {
        const char *name, *caption;
        char letter;
    };
    const Duration durations[] = {{"Command50", "32nd", 'T'},   {"Command51", "Sixteenth", 'S'},
                                  {"Command52", "Eighth", 'I'}, {"Command53", "Quarter", 'Q'},
                                  {"Command54", "Half", 'H'},   {"Command55", "Whole", 'W'}};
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
        const char letter = d.letter;
        connect(b, &QPushButton::clicked, this,
                [this, letter] { compose([this, letter] { editor_.duration(letter); }); });
        y += 37;
    }

    // Code frame: the current line above the code list.
    auto *frame = new QGroupBox(QStringLiteral("Zzt code :"), area);
    frame->setObjectName(QStringLiteral("Frame1"));
    codeFrame_ = frame;
    frame->setGeometry(102, 210, 372, kCodeFrameHeight);
    // The song's file, on the frame's title line: where the eye is while composing.
    songFile_ = new QLabel(frame);
    songFile_->setObjectName(QStringLiteral("songfile"));
    songFile_->setGeometry(110, 0, 254, 18);
    songFile_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    songFile_->setTextFormat(Qt::PlainText);
    nextcode_ = new ClickableLabel(QString::fromLatin1(kFreshLine), frame);
    nextcode_->setObjectName(QStringLiteral("nextcode"));
    nextcode_->setToolTip(QStringLiteral("Click to add this line to the code (Enter)"));
    nextcode_->setAccessibleName(QStringLiteral("Current line"));
    nextcode_->setFrameStyle(QFrame::Box | QFrame::Plain);
    nextcode_->setAutoFillBackground(true);
    nextcode_->setBackgroundRole(QPalette::Base);
    nextcode_->setForegroundRole(QPalette::Text);
    nextcode_->setGeometry(8, 22, 356, 24);
    nextcode_->setCursor(Qt::PointingHandCursor);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    nextcode_->setFont(mono);
    nextcode_->installEventFilter(new OneClickPerDoubleClick(nextcode_));
    connect(nextcode_, &ClickableLabel::clicked, this, [this] { compose([this] { editor_.manualCommit(); }); });

    codetext_ = new QListWidget(frame);
    codetext_->setObjectName(QStringLiteral("codetext"));
    codetext_->setAccessibleName(QStringLiteral("Code lines"));
    codetext_->setGeometry(8, 52, 356, kCodeListHeight);
    codetext_->setSelectionMode(QAbstractItemView::SingleSelection);
    codetext_->setUniformItemSizes(true);
    lineDelegate_ = new CodeLineDelegate(codetext_);
    codetext_->setItemDelegate(lineDelegate_);
    QFont listFont = mono;
    listFont.setBold(true);
    codetext_->setFont(listFont);
    codetext_->setStyleSheet(QStringLiteral("QListWidget { background: #0000a8; color: #ffff55; }"
                                            "QListWidget::item:selected { background: #ffff55; color: #0000a8; }"));
    // Ended before the window goes: its children hand the focus on while they are destroyed.
    focusFollow_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == codetext_) currentRowToSelection();
    });
    // The selection counts, not the current row: a view that gets the focus makes its
    // first row current without the user choosing it.
    connect(codetext_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (syncing_) return;
        const int row = viewSelection();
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
    idles_->setMaxLength(1);
    idles_->setAlignment(Qt::AlignCenter);
    idles_->setGeometry(556, 214, 26, 22);
    besideCodeFrame_.emplace_back(idles_, idles_->x());
    connect(idles_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!syncing_) editor_.setIdlesText(fromQt(t));
    });

    auto *rest = rest_ = new QPushButton(QStringLiteral("X"), area);
    rest->setObjectName(QStringLiteral("Command49"));
    rest->setToolTip(QStringLiteral("add a rest in the current line (Space)"));
    rest->setGeometry(484, 246, 98, 33);
    besideCodeFrame_.emplace_back(rest, rest->x());
    rest->setFocusPolicy(Qt::TabFocus);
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
    connect(edit, &QAbstractButton::clicked, this, [this] { history_.settle(); });
    buttons_.codeEditor = edit;
    QFont small = edit->font();
    small.setPixelSize(10);
    edit->setFont(small);
}

void MainWindow::buildKeyboardKeys(QWidget *area) {
    keys_ = buildKeyboard(area, [this](const Key &key) { playKey(key); });
    KeyboardCommands commands;
    // Not a click: a click would let the key up at once, and the key stays lit while held.
    commands.key = [this](const Key &key) { playKey(key); };
    commands.hold = [this](const Key &key, bool held) { holdKey(key, held); };
    // Calls on the composer, as the matching controls make them.
    commands.rest = [this] { pressRest(); };
    commands.discard = [this] { compose([this] { editor_.discard(); }); };
    commands.commit = [this] { compose([this] { editor_.enterCommit(); }); };
    commands.duration = [this](char letter) {
        if (std::string_view("TSIQHW").find(letter) != std::string_view::npos)
            compose([this, letter] { editor_.duration(letter); });
    };
    commands.tempoUp = [this] { inTurn([this] { editor_.tempoUp(); }); };
    commands.tempoDown = [this] { inTurn([this] { editor_.tempoDown(); }); };
    commands.record = [this] { inTurn([this] { editor_.toggleRecord(); }); };
    pianoKeys_ = new PianoKeys(*this, std::move(commands), this);
    connect(pianoKeys_, &PianoKeys::octaveChanged, this, [this](int octave) { showComputerKeys(keys_, octave); });
    showComputerKeys(keys_, pianoKeys_->octave());
}

QLabel *MainWindow::currentLineLabel() const { return nextcode_; }

void MainWindow::playKey(const Key &key) {
    // The piano roll may take the note when its turn comes, as it is then.
    const Key *k = &key; // the key table's: it outlives the queue
    keyEntry_.key(editor_.paths().soundFile(key.sound).string(), [this, k] {
        if (takeKey && takeKey(*k)) return;
        editor_.writeKey(*k);
    });
}

void MainWindow::compose(std::function<void()> run) { keyEntry_.then(std::move(run)); }

void MainWindow::inTurn(std::function<void()> run) {
    keyEntry_.then([this, run = std::move(run)] {
        run();
        refresh();
    });
}

void MainWindow::holdKey(const Key &key, bool held) {
    const std::size_t at = static_cast<std::size_t>(&key - keyTable().data());
    if (at >= keys_.size()) return;
    keys_[at]->setDown(held);
    keys_[at]->repaint(); // seen at once, even while a key sound holds the window
}

void MainWindow::showSongFile() {
    const QString path = toQtPath(editor_.document().fileName());
    const QString name = QFileInfo(path).fileName();
    const bool unsaved = !history_.isClean() && !editor_.holdsNothing();
    const QString text = unsaved ? name + QStringLiteral(" *") : name;
    songFile_->setText(songFile_->fontMetrics().elidedText(text, Qt::ElideMiddle, songFile_->width()));
    songFile_->setToolTip(unsaved ? path + QStringLiteral("\nUnsaved changes") : path);
    songFile_->setAccessibleName(unsaved ? QStringLiteral("Song file: %1, unsaved changes").arg(name)
                                         : QStringLiteral("Song file: %1").arg(name));
}

void MainWindow::refresh() {
    showCurrentLine();
    showComposer();
    showSongFile();
}

void MainWindow::showCurrentLine() {
    nextcode_->setText(toQt(editor_.currentLine()));
    // Screen readers read the name: it carries the line itself.
    nextcode_->setAccessibleName(QStringLiteral("Current line: ") + nextcode_->text());
}

void MainWindow::showComposer() {
    syncing_ = true;
    tempo_->setText(QString::number(editor_.state.tempo));
    static const std::string letters = "TSIQHW";
    for (std::size_t k = 0; k < durations_.size(); ++k) durations_[k]->setChecked(letters[k] == editor_.state.duration);
    const bool on = editor_.state.recording == kTrue;
    if (record_->property("bordered").toBool() != on || record_->icon().isNull()) {
        record_->setIcon(toolIcon(on ? QStringLiteral("record") : QStringLiteral("recordoff")));
        record_->setAutoRaise(!on);
        record_->setStyleSheet(on ? QStringLiteral("QToolButton { border: 1px solid #000; }")
                                  : QStringLiteral("QToolButton { border: none; }"));
        record_->setProperty("bordered", on);
    }
    const QString idles = toQt(editor_.idlesText());
    if (idles_->text() != idles) idles_->setText(idles);
    syncing_ = false;
}

void MainWindow::songChanged(const SongChange &change) {
    if (change.has(SongChange::Lines)) syncList(change);
    if (change.has(SongChange::Lines | SongChange::Selection)) syncSelection();
    if (change.has(SongChange::CurrentLine)) showCurrentLine();
    if (change.has(SongChange::Entry)) showComposer();
    // What "unsaved" shows depends on the lines and the current line too (an empty song is
    // never unsaved).
    if (change.has(SongChange::FileName | SongChange::Saved | SongChange::Lines | SongChange::CurrentLine))
        showSongFile();
}

void MainWindow::syncList(const SongChange &change) {
    syncing_ = true;
    const SongDocument &doc = editor_.document();
    bool measure = change.reset;
    if (change.reset) {
        // One insertion for the whole song, not one per line.
        QStringList texts;
        texts.reserve(doc.count());
        for (const auto &l : doc.lines()) texts.push_back(toQt(l));
        codetext_->clear();
        codetext_->addItems(texts);
    } else {
        for (const SongChange::Line &l : change.lines) {
            switch (l.kind) {
            case SongChange::Line::Kind::Inserted:
                codetext_->insertItem(l.index, toQt(l.text));
                longest_ = std::max(longest_, l.text.size());
                // The list follows the work: a line added at the end is brought into view.
                if (l.index == codetext_->count() - 1) codetext_->scrollToItem(codetext_->item(l.index));
                break;
            case SongChange::Line::Kind::Removed:
                delete codetext_->takeItem(l.index);
                measure = true;
                break;
            case SongChange::Line::Kind::Replaced:
                codetext_->item(l.index)->setText(toQt(l.text));
                if (l.text.size() >= longest_)
                    longest_ = l.text.size();
                else
                    measure = true;
                break;
            case SongChange::Line::Kind::Reset: break;
            }
        }
    }
    if (measure) {
        longest_ = 0;
        for (const std::string &l : doc.lines()) longest_ = std::max(longest_, l.size());
    }
    lineDelegate_->setColumns(static_cast<int>(longest_), codetext_->model());
    syncing_ = false;
}

void MainWindow::syncSelection() {
    syncing_ = true;
    // The view may move its selection on its own (say after a removal); the core's
    // selection is the one that counts.
    const int selected = editor_.document().selected();
    if (viewSelection() != selected) {
        if (selected < 0) {
            codetext_->clearSelection();
            codetext_->setCurrentRow(-1);
        } else if (codetext_->hasFocus()) {
            codetext_->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
        } else {
            // A list's new current row is told to screen readers as its focus, even while
            // another control (the piano roll) has it: only the selection moves now, the
            // current row when the list takes the focus.
            codetext_->selectionModel()->select(codetext_->model()->index(selected, 0),
                                                QItemSelectionModel::ClearAndSelect);
        }
    }
    syncing_ = false;
}

void MainWindow::currentRowToSelection() {
    const int selected = editor_.document().selected();
    if (selected < 0 || codetext_->currentRow() == selected) return;
    syncing_ = true;
    codetext_->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

int MainWindow::viewSelection() const {
    const QModelIndexList rows = codetext_->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MainWindow::setBackgroundPicture(const QPixmap &picture) {
    static_cast<ContentArea *>(content_)->picture = picture;
    content_->update();
}

QPixmap MainWindow::backgroundPicture() const { return static_cast<ContentArea *>(content_)->picture; }

void MainWindow::playnote(const QString &notename) {
    // A step like a key's: a change outside the history would put later undo steps out of step.
    keyEntry_.key(editor_.paths().soundFile(fromQt(notename)).string(), [this] { editor_.writeNote(); });
}

void MainWindow::finsert() { editor_.finsert(); }

void MainWindow::fsuprime() {
    editor_.deleteCodeLine();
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

void MainWindow::buildStatusLine() {
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusline"));
    status_->setTextFormat(Qt::PlainText);
    // A long text is cut at the window's edge; it never widens the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(status_, 1);
    statusBar()->setSizeGripEnabled(false);
}

void MainWindow::showStatus(const QString &text) {
    status_->setText(text);
    status_->setToolTip(text);
    status_->setAccessibleName(text);
}

QString MainWindow::statusText() const { return status_->toolTip(); }

void MainWindow::showCurrentLineSounding(bool sounding) {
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
    takeCentralWidget();
    layout->addWidget(content_);
    rollHandle_ = new RollHandle(
        column, [panel] { return panel->height(); },
        [this](int h, bool done) {
            // The window grows no further than the screen's foot (a window already past it
            // is not shrunk for that).
            const QRect area = screenAreaAt(*this, frameGeometry().center());
            const int room = area.isEmpty() ? h : area.bottom() - frameGeometry().bottom();
            setPianoRollHeight(std::min(h, roll_->height() + std::max(room, 0)));
            if (done) emit pianoRollResized(roll_->height());
        });
    layout->addWidget(rollHandle_);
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
    emit pianoRollShown(shown);
}

void MainWindow::fitWindow() {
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
    if (const auto request = askTranspose ? askTranspose() : std::nullopt)
        transposeSong(request->scope, request->semitones);
}

std::optional<TransposeRequest> MainWindow::transposeDialog() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("transposeDialog"));
    dialog.setWindowTitle(QStringLiteral("Transpose"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *steps = new QSpinBox(&dialog);
    steps->setObjectName(QStringLiteral("semitones"));
    steps->setRange(-kTransposeRange, kTransposeRange);
    steps->setValue(1);
    steps->setToolTip(QStringLiteral("Ctrl+Shift+Up / Ctrl+Shift+Down move the selection by one"));
    form->addRow(QStringLiteral("Semitones (-24 to +24):"), steps);
    layout->addLayout(form);
    auto *group = new QButtonGroup(&dialog);
    const std::pair<TransposeScope, const char *> scopes[] = {{TransposeScope::Selection, "The selected code line"},
                                                              {TransposeScope::CurrentLine, "The current line"},
                                                              {TransposeScope::Song, "The whole song"}};
    for (const auto &[scope, caption] : scopes) {
        auto *b = new QRadioButton(QLatin1String(caption), &dialog);
        group->addButton(b, static_cast<int>(scope));
        layout->addWidget(b);
    }
    const bool selected = editor_.document().selected() >= 0;
    group->button(static_cast<int>(TransposeScope::Selection))->setEnabled(selected);
    group->button(static_cast<int>(selected ? TransposeScope::Selection : TransposeScope::Song))->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || steps->value() == 0) return std::nullopt;
    return TransposeRequest{static_cast<TransposeScope>(group->checkedId()), steps->value()};
}

} // namespace cbx
