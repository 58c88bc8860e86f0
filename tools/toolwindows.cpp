/*
 * Builds the three tool windows and carries their results back to the main window: the code editor
 * and the generator change the code list and then call refresh, while the ripper hands its form to
 * runRip. ToolWindows creates a window when it is first asked for and tracks it with a QPointer,
 * so a hidden window returns with its contents and one destroyed by its close box is built anew.
 * The generator and the ripper disable the main window as they open, so both of their ways out,
 * dismiss and closeEvent, have to enable it again.
 */
#include "tools/toolwindows.h"

#include "app/mainwindow.h"
#include "common/qtcodec.h"
#include "tools/codelinerules.h"
#include "tools/linegenerator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cbx {

namespace {
// CustomizeWindowHint drops the default decorations, which leaves just the title and the close
// button: no minimize or maximize. The editor and the ripper share this set.
constexpr Qt::WindowFlags kFixedWindow = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                         Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;

QPushButton *button(const char *name, const QString &caption, QWidget *parent) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Paths and names from the file system are in the system's 8-bit encoding.
std::string local(const QString &s) { return s.toLocal8Bit().toStdString(); }
// The length is passed along, so the conversion does not depend on a terminating null.
QString fromLocal(const std::string &s) { return QString::fromLocal8Bit(s.c_str(), static_cast<int>(s.size())); }

// Shown the first time over the main window, as a dialog would be: in its middle. The
// code editor goes beside it where the screen has room, else over the piano, so that the
// menus, the tool row and the code list stay in sight. Later showings keep wherever the
// user moved it.
enum class Place { Middle, Beside };
// The "cbxPlaced" mark sits on the widget itself. A window that was only hidden keeps its
// position, while one that was destroyed and rebuilt starts without the mark and is placed again.
void bringUp(QWidget *w, QWidget *main, Place place = Place::Middle) {
    if (!w->property("cbxPlaced").toBool()) {
        // A window that was never shown has no useful size yet, and the arithmetic below needs the
        // real one.
        w->adjustSize();
        const QRect over = main->frameGeometry();
        const QRect screen = main->screen() ? main->screen()->availableGeometry() : over;
        // With a main frame 800 wide at x = 100, the centre is 499, so a window 340 wide starts at
        // 499 - 170 = 329. This point also stands when Beside finds no other place.
        QPoint at(over.center().x() - w->width() / 2, over.center().y() - w->height() / 2);
        if (place == Place::Beside) {
            const int width = w->frameGeometry().width();
            // right() is the last pixel inside the frame, hence the + 1. A main frame from 100 to
            // 899 and an editor 500 wide need 900 + 500 = 1400: that fits a screen ending at 1919.
            // On one from 0 to 1279 it does not, and the left side would start at -400, so the
            // last branch keeps the centred x and changes only y.
            if (over.right() + 1 + width <= screen.right())
                at = {over.right() + 1, over.top()};
            else if (over.left() - width >= screen.left())
                at = {over.left() - width, over.top()};
            else if (auto *mw = qobject_cast<QMainWindow *>(main); mw && mw->centralWidget())
                at.setY(mw->centralWidget()->mapToGlobal(QPoint(0, 58)).y());  // below the tool row
        }
        w->move(at);
        w->setProperty("cbxPlaced", true);
    }
    // All three calls are needed for a window that is already open: show alone would leave it
    // behind others and without focus.
    w->show();
    w->raise();
    w->activateWindow();
}
// The generator, the ripper and About keep the main window disabled while they show.
bool mainHeldDisabled() {
    // The windows are recognised by object name, so the names set in the constructors of the
    // generator and the ripper must stay equal to these. A hidden window does not count, since
    // dismiss has already enabled the main window.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const QString name = w->objectName();
        if (w->isVisible() && (name == QLatin1String("Frmgen") || name == QLatin1String("frmripper") ||
                               name == QLatin1String("frmAbout")))
            return true;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------- manual code editor

ModifyWindow::ModifyWindow(MainWindow &main) : main_(main) {
    setObjectName(QStringLiteral("modify"));
    setWindowTitle(QStringLiteral("Manual  code editor"));
    setWindowFlags(kFixedWindow);
    // Closing destroys the object, which clears the QPointer in ToolWindows. Hiding does not.
    setAttribute(Qt::WA_DeleteOnClose);

    Texttomod_ = new QLineEdit(this);
    Texttomod_->setObjectName(QStringLiteral("Texttomod"));
    Texttomod_->setAccessibleName(QStringLiteral("Code line"));
    Texttomod_->setMaxLength(kEditBoxLength);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    mono.setBold(true);
    Texttomod_->setFont(mono);
    Texttomod_->setStyleSheet(QStringLiteral("QLineEdit { background: #0000a8; color: #ffff55;"
                                              " selection-background-color: #ffff55; selection-color: #0000a8; }"));
    // Wide enough for a full line of the widest letter, so a line within the normal limit shows
    // without scrolling.
    Texttomod_->setMinimumWidth(QFontMetrics(mono).horizontalAdvance(QString(kEditBoxLength, QLatin1Char('M'))) + 12);
    // textEdited reports typing but not setText, so the limit follows only what the user does.
    // With a limit of 42, a line of 50 cut to 45 lowers the maximum to 45, and one cut to 40
    // leaves it at 42.
    connect(Texttomod_, &QLineEdit::textEdited, this, [this](const QString &t) {
        Texttomod_->setMaxLength(std::max<int>(kEditBoxLength, static_cast<int>(t.size())));
    });
    auto *del = button("Command20", QStringLiteral("del"), this);
    del->setToolTip(QStringLiteral("Empty the line"));
    del->setFixedWidth(40);
    connect(del, &QPushButton::clicked, this, [this] { setBoxText(QString()); });

    auto *tools = new QGroupBox(QStringLiteral("Tools :"), this);
    tools->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(tools);
    // The index is captured by value and picks the same kToolButtons entry again in tool(). Rows
    // hold five buttons: index 7 lands in row 1, column 2.
    for (int i = 0; i < static_cast<int>(kToolButtons.size()); ++i) {
        const ToolButton &tb = kToolButtons[static_cast<std::size_t>(i)];
        auto *b = button(tb.name, QLatin1String(tb.caption), tools);
        b->setToolTip(QStringLiteral("Puts \"%1\" %2 the line")
                          .arg(QLatin1String(tb.text), tb.before ? QStringLiteral("before")
                                                                      : QStringLiteral("after")));
        grid->addWidget(b, i / 5, i % 5);
        connect(b, &QPushButton::clicked, this, [this, i] { tool(i); });
    }

    auto *close = button("Command4", QStringLiteral("Close"), this);
    auto *remove = button("Command3", QStringLiteral("Delete this line"), this);
    auto *add = button("Command2", QStringLiteral("Add to the code"), this);
    auto *modify = button("Command1", QStringLiteral("Modify "), this);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(remove, &QPushButton::clicked, this, [this] { setBoxText(QString()); });
    // Appending needs no selection and does not check for an empty box, so an empty line can be
    // added as well.
    connect(add, &QPushButton::clicked, this, [this] {
        main_.editor().codeList.append(fromQt(Texttomod_->text()));
        main_.refresh();
    });
    connect(modify, &QPushButton::clicked, this, [this] {
        CodeList &list = main_.editor().codeList;
        // A negative index means that no line is selected, and there is then nothing to replace.
        if (list.selected() < 0) return;
        list.replace(list.selected(), fromQt(Texttomod_->text()));
        main_.refresh();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(Texttomod_, 1);
    top->addWidget(del);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {close, remove, add, modify}) bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tools);
    layout->addLayout(bottom);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ModifyWindow::setBoxText(const QString &text) {
    // The limit has to be raised before the text is set, because QLineEdit cuts text that exceeds
    // its maximum length. A line of 50 characters would otherwise lose its last 8.
    Texttomod_->setMaxLength(std::max<int>(kEditBoxLength, static_cast<int>(text.size())));
    Texttomod_->setText(text);
}

// Without a selection the box keeps the text it had, so reopening a hidden editor can bring back
// an unfinished line.
void ModifyWindow::takeSelectedLine() {
    const CodeList &list = main_.editor().codeList;
    if (list.selected() >= 0) setBoxText(toQt(list.line(list.selected())));
}

// The rule works on a copy of the text. A refusal shows its message and leaves the box as it was;
// otherwise the result replaces the whole line through setBoxText, which also lets it grow past
// the typing limit.
void ModifyWindow::tool(int index) {
    const ToolOutcome o = applyToolButton(kToolButtons[static_cast<std::size_t>(index)], fromQt(Texttomod_->text()));
    if (o.refusal) {
        main_.services().dialogs.message(kImpossibleTitle, *o.refusal);
        return;
    }
    setBoxText(toQt(o.text));
}

// This window is still visible here, but its name is not among those mainHeldDisabled looks for,
// so it never counts itself.
void ModifyWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    // Modeless: the main window was never disabled by it, but closing gives it back,
    // unless a window that holds it disabled is still up.
    if (!mainHeldDisabled()) main_.setEnabled(true);
}

// ---------------------------------------------------------------- music line generator

GeneratorWindow::GeneratorWindow(MainWindow &main) : main_(main) {
    setObjectName(QStringLiteral("Frmgen"));
    setWindowTitle(QStringLiteral("Code generator"));
    // A tool window stays out of the task bar.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *label = new QLabel(
        QStringLiteral("Enter a sentence, and this strange box will transform it into random music."), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    Txtsent_ = new QLineEdit(this);
    Txtsent_->setObjectName(QStringLiteral("Txtsent"));
    Txtsent_->setAccessibleName(QStringLiteral("Sentence"));
    auto *ok = button("Command1", QStringLiteral("OK"), this);
    auto *cancel = button("Command2", QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &GeneratorWindow::generate);
    connect(cancel, &QPushButton::clicked, this, &GeneratorWindow::dismiss);
    // Enter goes through the OK button, so both take the same path into generate.
    connect(Txtsent_, &QLineEdit::returnPressed, ok, &QPushButton::click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Txtsent_);
    layout->addLayout(buttons);
    setFixedWidth(340);
    // The height is read from the layout, so this must come after all the widgets have been added.
    setFixedHeight(sizeHint().height());
}

// The sentence goes to generateLine unchecked, even when empty, together with the shared random
// source. The new line is put at the end of the list, whatever is selected.
void GeneratorWindow::generate() {
    const std::string line = generateLine(fromQt(Txtsent_->text()), main_.services().random);
    main_.editor().codeList.append(line);
    main_.refresh();
    dismiss();
}

// Hiding sends no close event, so the object survives and the sentence is still there next time.
// The main window is enabled first, so that it can take the focus once this one is gone.
void GeneratorWindow::dismiss() {
    main_.setEnabled(true);
    hide();
}

// The close box bypasses dismiss, so the main window must be enabled here too, or it would stay
// blocked after this object is destroyed.
void GeneratorWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    main_.setEnabled(true);
}

// ---------------------------------------------------------------- music ripper

RipperWindow::RipperWindow(MainWindow &main) : main_(main) {
    setObjectName(QStringLiteral("frmripper"));
    setWindowTitle(QStringLiteral("Cantobox - Music Ripper"));
    setWindowFlags(kFixedWindow);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *fileLabel = new QLabel(QStringLiteral("ZZT File :"), this);
    Text1_ = new QLineEdit(QStringLiteral("None selected"), this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setAccessibleName(QStringLiteral("ZZT file"));
    Text1_->setMinimumWidth(260);
    fileLabel->setBuddy(Text1_);
    Command1_ = button("Command1", QStringLiteral("..."), this);
    Command1_->setToolTip(QStringLiteral("Choose a ZZT world"));
    Command1_->setFixedWidth(32);
    auto *nameLabel = new QLabel(QStringLiteral("Name :"), this);
    Text2_ = new QLineEdit(QStringLiteral("game"), this);
    Text2_->setObjectName(QStringLiteral("Text2"));
    Text2_->setAccessibleName(QStringLiteral("Name of the game"));
    nameLabel->setBuddy(Text2_);

    lblstat_ = new QLabel(QStringLiteral("Waiting for a zzt file to examine."), this);
    lblstat_->setObjectName(QStringLiteral("lblstat"));
    lblstat_->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint its highlight background role.
    lblstat_->setAutoFillBackground(true);
    lblstat_->setBackgroundRole(QPalette::Highlight);
    lblstat_->setForegroundRole(QPalette::HighlightedText);
    lblstat_->setMinimumHeight(24);
    lblstat_->setWordWrap(true);

    Frame1_ = new QGroupBox(QStringLiteral("Options :"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Option1_ = new QRadioButton(QStringLiteral("Save as cbx"), Frame1_);
    Option1_->setObjectName(QStringLiteral("Option1"));
    Option2_ = new QRadioButton(QStringLiteral("Save as brd"), Frame1_);
    Option2_->setObjectName(QStringLiteral("Option2"));
    Option3_ = new QRadioButton(QStringLiteral("Save as txt"), Frame1_);
    Option3_->setObjectName(QStringLiteral("Option3"));
    // Radio buttons with the same parent exclude one another, so starting with one checked means
    // that grab finds a choice made.
    Option1_->setChecked(true);
    auto *options = new QHBoxLayout(Frame1_);
    for (QRadioButton *o : {Option1_, Option2_, Option3_}) options->addWidget(o);

    Command2_ = button("Command2", QStringLiteral("GRAB !"), this);
    // Stays off until chooseWorld has a file, which keeps the "None selected" text from being
    // taken for a path.
    Command2_->setEnabled(false);
    Command3_ = button("Command3", QStringLiteral("Cancel"), this);
    connect(Command1_, &QPushButton::clicked, this, &RipperWindow::chooseWorld);
    connect(Command2_, &QPushButton::clicked, this, &RipperWindow::grab);
    connect(Command3_, &QPushButton::clicked, this, &RipperWindow::dismiss);

    auto *grid = new QGridLayout;
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(Text1_, 0, 1);
    grid->addWidget(Command1_, 0, 2);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(Text2_, 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command2_);
    buttons->addWidget(Command3_);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblstat_);
    layout->addWidget(Frame1_);
    layout->addLayout(buttons);
    setFixedWidth(400);
    setFixedHeight(sizeHint().height() + 12);
}

void RipperWindow::setStatus(const std::string &text) {
    const QString t = fromLocal(text);
    // Repeated reports of the same status leave the label untouched.
    if (lblstat_->text() != t) lblstat_->setText(t);
}

void RipperWindow::chooseWorld() {
    FileDialogRequest request;
    request.dialogName = "frmripper.CommonDialog1";
    request.title = "Load a zzt file";
    request.filterDescription = "Zzt files(*.zzt) ";
    request.filterPattern = "*.zzt";
    const auto chosen = main_.services().dialogs.chooseFile(request);
    // A cancelled dialog changes nothing: an earlier choice, its status and the GRAB button stay
    // as they were.
    if (!chosen) return;
    Text1_->setText(fromLocal(*chosen));
    Command2_->setEnabled(true);
    setStatus("Please choose the name of the game & press GRAB!");
}

void RipperWindow::grab() {
    // Events are processed while runRip is at work, so a call could arrive before the first has
    // returned.
    if (running_) return;
    running_ = true;
    // The window stays responsive while the dumper runs; nothing may start a second run.
    const QList<QWidget *> controls = {Command1_, Command2_, Command3_, Text1_, Text2_, Frame1_};
    // Cancel is disabled too, since dismiss would enable the main window in the middle of a run.
    for (QWidget *w : controls) w->setEnabled(false);

    RipRequest request;
    // The path is read from the box, not remembered from the dialog, so later typing in it counts.
    request.worldPath = local(Text1_->text());
    request.gameName = local(Text2_->text());
    request.kind = Option1_->isChecked() ? RipKind::Cbx : Option2_->isChecked() ? RipKind::Brd : RipKind::Txt;
    Services &services = main_.services();
    // The first callback shows progress in the label. The second handles waiting events for at
    // most 20 ms a call, which lets the window repaint during the run. Both are used while this
    // window exists, because closeEvent refuses to close it until running_ is cleared.
    RipEnvironment env{services.paths,
                       services.shell,
                       services.dialogs,
                       [this](const std::string &s) { setStatus(s); },
                       [] { QApplication::processEvents(QEventLoop::AllEvents, 20); },
                       dumperTimeoutMs_};
    runRip(request, env);
    // The name is read back from the request, so the box shows what it holds after the run.
    Text2_->setText(fromLocal(request.gameName));

    for (QWidget *w : controls) w->setEnabled(true);
    running_ = false;
}

// Path, name and option survive in the hidden window and are there at the next showing.
void RipperWindow::dismiss() {
    main_.setEnabled(true);
    hide();
}

void RipperWindow::closeEvent(QCloseEvent *event) {
    // An accepted close would destroy the window and enable the main one while grab is still on
    // the stack.
    if (running_) {
        event->ignore();
        return;
    }
    event->accept();
    main_.setEnabled(true);
}

// ---------------------------------------------------------------- owner

ToolWindows::ToolWindows(MainWindow &main) : QObject(&main), main_(main) {
    // of() finds this object by the same name, so the two must change together.
    setObjectName(QStringLiteral("toolWindows"));
}

// The windows have no Qt parent to delete them. A QPointer is null for one that its close box has
// destroyed, and deleting null does nothing.
ToolWindows::~ToolWindows() {
    delete modify_.data();
    delete generator_.data();
    delete ripper_.data();
}

// Gives null when the main window has no such direct child.
ToolWindows *ToolWindows::of(const MainWindow &main) {
    return main.findChild<ToolWindows *>(QStringLiteral("toolWindows"), Qt::FindDirectChildrenOnly);
}

void ToolWindows::fdirectedit() {
    if (!modify_) modify_ = new ModifyWindow(main_);
    // Done at each opening, even when the editor is already visible, so a selected line overwrites
    // whatever was being edited.
    modify_->takeSelectedLine();
    bringUp(modify_, &main_, Place::Beside);
}

void ToolWindows::showGenerator() {
    if (!generator_) generator_ = new GeneratorWindow(main_);
    bringUp(generator_, &main_);
    // The generator has no parent, so disabling the main window leaves it usable.
    main_.setEnabled(false);
}

void ToolWindows::showRipper() {
    if (!ripper_) ripper_ = new RipperWindow(main_);
    main_.setEnabled(false);
    bringUp(ripper_, &main_);
}

} // namespace cbx
