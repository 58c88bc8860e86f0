/*
 * Lays out the main window and keeps it in step with the editor, whose state the widgets only
 * copy. A click or menu entry calls the editor, then refresh() copies the current line, tempo,
 * record state and idles back. The code list takes another path: the editor's list reports its
 * changes to an observer, which updates the view row by row. One flag, syncing_, marks updates
 * that come from the editor, so that the widget signals they cause are not sent back as user
 * input.
 */
#include "app/mainwindow.h"

#include "app/clickablelabel.h"
#include "app/icons.h"
#include "common/qtcodec.h"
#include "editor/keyboard.h"
#include "platform/dialogs.h"

#include <QAction>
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
#include <QToolButton>

namespace cbx {

namespace {
// Given in the units that px() converts, like the tool row. The lower part of the window passes
// plain pixels to setGeometry instead, so the two must not be mixed.
constexpr int kContentWidth = 8865, kContentHeight = 6690;

// Paints the background picture behind the controls.
class ContentArea : public QWidget {
public:
    using QWidget::QWidget;
    QPixmap picture;

protected:
    // The picture is drawn unscaled from the top left corner: a larger one is cut off, a smaller
    // one leaves the rest plain.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (!picture.isNull()) p.drawPixmap(0, 0, picture);
    }
};

// A double click on the current line is one click, not two commits: the system's
// second press comes as a double click, and its release is dropped with it.
class OneClickPerDoubleClick : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true keeps the event from the label. A double click arrives as press, release,
    // double click, release: the first two pass and make the one click, the last two are stopped.
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A fresh press clears a mark left by a double click whose release never came; the
            // mark would otherwise swallow this press's release.
            swallowRelease_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            swallowRelease_ = true;
            return true;
        case QEvent::MouseButtonRelease:
            if (swallowRelease_) {
                swallowRelease_ = false;
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool swallowRelease_ = false;
};
} // namespace

// The editor and the dialogs are held by reference and must outlive the window. The parts are
// built before the observer is set, because syncList() works on the list widget made in
// buildLowerPart().
MainWindow::MainWindow(Editor &editor, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), editor_(editor), dialogs_(dialogs) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral(" Cantobox - by Varnok 1999"));
    setWindowIcon(toolIcon(QStringLiteral("cantobox")));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *area = new ContentArea(this);
    area->setObjectName(QStringLiteral("contentArea"));
    area->setFixedSize(px(kContentWidth), px(kContentHeight));
    content_ = area;
    setCentralWidget(area);

    buildMenus();
    buildToolRow(area);
    buildKeyboard(area, [this](const Key &key) {
        editor_.pressKey(key);
        refresh();
    });
    buildLowerPart(area);

    editor_.codeList.setObserver([this](CodeList::Change c, int i) { syncList(c, i); });

    adjustSize();
    setFixedSize(sizeHint());
    if (QScreen *screen = this->screen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
}

// The observer holds a pointer to this window; left in place, the next change to the editor's list
// would call into a destroyed object.
MainWindow::~MainWindow() { editor_.codeList.setObserver(nullptr); }

void MainWindow::buildMenus() {
    auto add = [this](QMenu *menu, const char *name, const char *caption,
                      QKeySequence keys = {}) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) a->setShortcut(keys);
        a->setEnabled(false);  // enabled by the command that carries it out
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
    file->addSeparator();
    menu_.quit = add(file, "mnuleave", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *edit = menu("mnuedit", "&Edit");
    menu_.deleteLine = add(edit, "mnudelline", "Delete code line", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    menu_.insertLine = add(edit, "mnuinsertline", "Insert code line", QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    menu_.preferences = add(edit, "mnusetup", "Preferences");

    QMenu *tools = menu("mnutool", "&Tools");
    menu_.ripper = add(tools, "mnurip", "Zzt music ripper");
    menu_.codeEditor = add(tools, "mnudedit", "Manual code editor", QKeySequence(Qt::CTRL | Qt::Key_E));
    menu_.krbs = add(tools, "mnukrbs", "Search the KRBS");
    menu_.generator = add(tools, "mnugenerate", "Music line generator");

    QMenu *help = menu("mnuhelp", "&Help");
    menu_.help = add(help, "mnuhow", "How does it works ?", QKeySequence(Qt::Key_F1));
    menu_.readme = add(help, "mnulismoi", "Readme.txt");
    menu_.previewHelp = add(help, "mnuhelppreview", "Preview.txt");
    menu_.playHelp = add(help, "mnuhelpplay", "#Play description");
    help->addSeparator();
    menu_.about = add(help, "mnuabout", "About...");

    // These three are carried out by the window itself, through the same methods as their tool
    // buttons. The other entries stay disabled until a command is bound to the pointers kept in
    // menu_.
    bindCommand(*menu_.newSong, *this, [this] { Fnew(); });
    bindCommand(*menu_.deleteLine, *this, [this] { fsuprime(); });
    bindCommand(*menu_.insertLine, *this, [this] { finsert(); });
}

// The name serves both as object name and as icon name, so renaming a button changes its picture
// as well. The left edge is in px() units: neighbours are 720 apart and 655 wide, which leaves 65
// between them.
QToolButton *MainWindow::pictureButton(QWidget *area, const QString &name, const QString &tip,
                                       int left) {
    auto *b = new QToolButton(area);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(toolIcon(name));
    b->setIconSize(QSize(32, 32));
    b->setGeometry(px(left), px(120), px(655), px(650));
    // A click leaves the keyboard focus where it was, for instance in the idles box.
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(false);  // enabled by the command that carries it out
    return b;
}

void MainWindow::buildToolRow(QWidget *area) {
    buttons_.newSong = pictureButton(area, QStringLiteral("newsong"), QStringLiteral("New project"), 120);
    buttons_.load = pictureButton(area, QStringLiteral("Loadsong"), QStringLiteral("Open a Cantobox file"), 840);
    buttons_.saveSong = pictureButton(area, QStringLiteral("saveascbx"), QStringLiteral("Save as a Cantobox file"), 1560);
    buttons_.saveText = pictureButton(area, QStringLiteral("saveastextfile"), QStringLiteral("Export as text file"), 2280);
    buttons_.saveBoard = pictureButton(area, QStringLiteral("saveasbrd"), QStringLiteral("Export as zzt board file"), 3000);
    record_ = pictureButton(area, QStringLiteral("record"), QStringLiteral("Record ON/OFF"), 3720);
    buttons_.record = record_;
    buttons_.tempoDown = pictureButton(area, QStringLiteral("tempodown"), QStringLiteral("Dec tempo by 1"), 4440);
    // The tempo takes the eighth slot of the row: 120 + 7 * 720 = 5160. Its text is only a start
    // value, which refresh() overwrites with the editor's tempo.
    tempo_ = new QLabel(QStringLiteral("3"), area);
    tempo_->setObjectName(QStringLiteral("Tempo"));
    tempo_->setToolTip(QStringLiteral("Tempo : number of rest between each notes"));
    tempo_->setAccessibleDescription(tempo_->toolTip());
    tempo_->setGeometry(px(5160), px(120), px(660), px(645));
    tempo_->setAlignment(Qt::AlignCenter);
    tempo_->setStyleSheet(QStringLiteral(
        "QLabel { font-size: 28px; font-weight: bold; color: #202060; background: #e8e8f4;"
        " border: 1px solid #9090b0; }"));
    buttons_.tempoUp = pictureButton(area, QStringLiteral("tempoup"), QStringLiteral("Inc tempo by 1"), 5880);
    buttons_.insert = pictureButton(area, QStringLiteral("Insert"), QStringLiteral("Insert line of code"), 6600);
    buttons_.deleteLine = pictureButton(area, QStringLiteral("delline"), QStringLiteral("Delete selected line of code"), 7320);
    buttons_.preview = pictureButton(area, QStringLiteral("preview"), QStringLiteral("Preview song"), 8040);

    auto *rule = new QFrame(area);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(0, px(840) - 1, px(kContentWidth), 3);

    bindCommand(*buttons_.newSong, *this, [this] { Fnew(); });
    bindCommand(*buttons_.record, *this, [this] { editor_.toggleRecord(); refresh(); });
    bindCommand(*buttons_.tempoDown, *this, [this] { editor_.tempoDown(); refresh(); });
    bindCommand(*buttons_.tempoUp, *this, [this] { editor_.tempoUp(); refresh(); });
    bindCommand(*buttons_.insert, *this, [this] { finsert(); });
    bindCommand(*buttons_.deleteLine, *this, [this] { fsuprime(); });
}

void MainWindow::buildLowerPart(QWidget *area) {
    // Duration column at the lower left.
    struct Duration { const char *name, *caption; char letter; };
    // The letter is what the editor receives; caption and object name matter to the window alone.
    // The order of the table is the order on screen, from top to bottom.
    const Duration durations[] = {{"Command50", "32nd", 'T'},    {"Command51", "Sixteenth", 'S'},
                                  {"Command52", "Eighth", 'I'},  {"Command53", "Quarter", 'Q'},
                                  {"Command54", "Half", 'H'},    {"Command55", "Whole", 'W'}};
    // The buttons are 33 high on a pitch of 37, so the first starts at 218 and the sixth runs from
    // 403 to 436, just above the code frame's lower edge at 438.
    int y = 218;
    for (const Duration &d : durations) {
        auto *b = new QPushButton(QLatin1String(d.caption), area);
        b->setObjectName(QLatin1String(d.name));
        b->setGeometry(8, y, 84, 33);
        b->setFocusPolicy(Qt::NoFocus);
        const char letter = d.letter;
        connect(b, &QPushButton::clicked, this, [this, letter] { editor_.duration(letter); refresh(); });
        y += 37;
    }

    // Code frame: the current line above the code list.
    auto *frame = new QGroupBox(QStringLiteral("Zzt code :"), area);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(102, 210, 372, 228);
    nextcode_ = new ClickableLabel(QString::fromLatin1(kFreshLine), frame);
    nextcode_->setObjectName(QStringLiteral("nextcode"));
    nextcode_->setToolTip(QStringLiteral("Click to add this line to the code"));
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
    // A line added to the code list shows up through the observer; refresh() is needed for the
    // current line itself.
    connect(nextcode_, &ClickableLabel::clicked, this, [this] { editor_.manualCommit(); refresh(); });

    codetext_ = new QListWidget(frame);
    codetext_->setObjectName(QStringLiteral("codetext"));
    codetext_->setAccessibleName(QStringLiteral("Code lines"));
    codetext_->setGeometry(8, 52, 356, 168);
    codetext_->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont listFont = mono;
    listFont.setBold(true);
    codetext_->setFont(listFont);
    codetext_->setStyleSheet(QStringLiteral(
        "QListWidget { background: #0000a8; color: #ffff55; }"
        "QListWidget::item:selected { background: #ffff55; color: #0000a8; }"));
    // The selection counts, not the current row: a view that gets the focus makes its
    // first row current without the user choosing it.
    connect(codetext_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Passes the user's choice on to the editor, -1 when nothing is selected. Changes made
        // during syncList() are skipped: a row that the view selects for a moment during a removal
        // would otherwise overwrite the editor's own selection.
        if (!syncing_) editor_.codeList.select(viewSelection());
    });

    // Right column: idles, rest, discard, manual editor.
    auto *idlesLabel = new QLabel(QStringLiteral("# of idles :"), area);
    idlesLabel->setGeometry(484, 214, 70, 22);
    idles_ = new QLineEdit(QStringLiteral("4"), area);
    idles_->setObjectName(QStringLiteral("idles"));
    idles_->setAccessibleName(QStringLiteral("Number of idles"));
    idles_->setMaxLength(1);
    idles_->setAlignment(Qt::AlignCenter);
    idles_->setGeometry(556, 214, 26, 22);
    // Each edit goes to the editor at once, including the empty text left while the user replaces
    // the single character. The signal also fires when refresh() sets the text, hence the check.
    connect(idles_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!syncing_) editor_.setIdlesText(fromQt(t));
    });

    auto *rest = new QPushButton(QStringLiteral("X"), area);
    rest->setObjectName(QStringLiteral("Command49"));
    rest->setToolTip(QStringLiteral("add a rest in the current line"));
    rest->setGeometry(484, 246, 98, 33);
    rest->setFocusPolicy(Qt::NoFocus);
    connect(rest, &QPushButton::clicked, this, [this] { editor_.rest(); refresh(); });

    auto *del = new QPushButton(QStringLiteral("DEL"), area);
    del->setObjectName(QStringLiteral("delnext"));
    del->setToolTip(QStringLiteral("deletes the current edited line"));
    del->setGeometry(484, 285, 98, 33);
    del->setFocusPolicy(Qt::NoFocus);
    connect(del, &QPushButton::clicked, this, [this] { editor_.discard(); refresh(); });

    auto *edit = new QPushButton(QStringLiteral("Manual code editor"), area);
    edit->setObjectName(QStringLiteral("comedirectedit"));
    edit->setToolTip(QStringLiteral("Manually edit code"));
    edit->setGeometry(484, 398, 98, 40);
    edit->setEnabled(false);  // enabled by the manual code editor
    buttons_.codeEditor = edit;
    QFont small = edit->font();
    small.setPixelSize(10);
    edit->setFont(small);
}

// Copies everything but the code list. These widgets do not follow the editor by themselves, so a
// call that may change its state has to be followed by this one.
void MainWindow::refresh() {
    syncing_ = true;
    nextcode_->setText(toQt(editor_.currentLine()));
    tempo_->setText(QString::number(editor_.state.tempo));
    const bool on = editor_.state.recording == kTrue;
    record_->setIcon(toolIcon(on ? QStringLiteral("record") : QStringLiteral("recordoff")));
    record_->setAutoRaise(!on);
    record_->setStyleSheet(on ? QStringLiteral("QToolButton { border: 1px solid #000; }")
                              : QStringLiteral("QToolButton { border: none; }"));
    record_->setProperty("bordered", on);
    const QString idles = toQt(editor_.idlesText());
    // Setting an equal text would still move the cursor to the end while the user is typing, so
    // only a real difference is written.
    if (idles_->text() != idles) idles_->setText(idles);
    syncing_ = false;
}

// Runs after the editor's list has changed: for an inserted or replaced line the index is its
// place in the new list, for a removed one the row that went. The view's rows must match the
// list's lines one to one, as a missed change would shift the later ones.
void MainWindow::syncList(CodeList::Change change, int index) {
    syncing_ = true;
    const CodeList &list = editor_.codeList;
    switch (change) {
    case CodeList::Change::Inserted:
        codetext_->insertItem(index, toQt(list.line(index)));
        break;
    case CodeList::Change::Removed:
        // takeItem() gives up ownership of the item, so it has to be deleted here.
        delete codetext_->takeItem(index);
        break;
    case CodeList::Change::Replaced:
        codetext_->item(index)->setText(toQt(list.line(index)));
        break;
    case CodeList::Change::Reset:
        codetext_->clear();
        for (const auto &l : list.lines()) codetext_->addItem(toQt(l));
        break;
    case CodeList::Change::Selection:
        break;
    }
    // The view may move its selection on its own (say after a removal); the core's
    // selection is the one that counts.
    if (viewSelection() != list.selected()) {
        if (list.selected() < 0) {
            codetext_->clearSelection();
            // Clearing the selection leaves the current row in place, so that is reset as well.
            codetext_->setCurrentRow(-1);
        } else {
            // The row may already be the current one without being selected; ClearAndSelect
            // selects it in that case too. If the view slid to row 1 after a removal while the
            // editor's list holds 2, row 2 wins.
            codetext_->setCurrentRow(list.selected(), QItemSelectionModel::ClearAndSelect);
        }
    }
    syncing_ = false;
}

// Uses the same numbers as the editor's list, with -1 for no selection, so that the two can be
// compared directly.
int MainWindow::viewSelection() const {
    const QModelIndexList rows = codetext_->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MainWindow::setBackgroundPicture(const QPixmap &picture) {
    // The cast holds because the constructor sets content_ to a ContentArea. That class has no
    // Q_OBJECT, so qobject_cast is no alternative.
    static_cast<ContentArea *>(content_)->picture = picture;
    // Changing the member repaints nothing by itself; update() queues the repaint.
    content_->update();
}

QPixmap MainWindow::backgroundPicture() const {
    return static_cast<ContentArea *>(content_)->picture;
}

void MainWindow::playnote(const QString &notename) {
    editor_.playnote(fromQt(notename));
    refresh();
}

// The dialogs go along for whatever the editor has to ask or tell the user. The refresh follows
// whatever the outcome, and changes nothing visible if the song stayed as it was.
void MainWindow::Fnew() {
    editor_.Fnew(dialogs_);
    refresh();
}

void MainWindow::finsert() {
    editor_.finsert();
    refresh();
}

void MainWindow::fsuprime() {
    editor_.fsuprime();
    refresh();
}

} // namespace cbx

