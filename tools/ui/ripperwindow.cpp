/*
 * Lets the user name a ZZT world and a game, then runs the ripper on them and shows how it went.
 * Choosing or typing a world path ends in worldNamed, which enables the grab button and may fill
 * in the game name. A grab gathers the fields into a request and calls runRip, whose callbacks
 * come back here to update the status line and process events. Because events are handled in
 * mid-run, running_ guards against a second grab and against closing. Cancel and the close box
 * both release the hold on the main window.
 */
#include "tools/ui/ripperwindow.h"

#include "common/ui/qtcodec.h"
#include "editor/ui/editorview.h"
#include "tools/ripper.h"
#include "tools/ui/windowkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cbx {

RipperWindow::RipperWindow(Services services, EditorView &view, MainWindowHold &hold, FileFilter worldFilter)
    : services_(services), view_(view), hold_(hold), worldFilter_(std::move(worldFilter)) {
    setObjectName(QStringLiteral("frmripper"));
    setWindowTitle(QStringLiteral("Cantobox - Music Ripper"));
    setWindowFlags(kFixedWindow);
    // The close box destroys the window with its fields, while Cancel only hides it, so the typed
    // texts and nameTyped_ survive a Cancel.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *fileLabel = new QLabel(QStringLiteral("ZZT File :"), this);
    Text1_ = new QLineEdit(QStringLiteral("None selected"), this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setAccessibleName(QStringLiteral("ZZT file"));
    Text1_->setMinimumWidth(260);
    fileLabel->setBuddy(Text1_);
    Command1_ = toolButton("Command1", QStringLiteral("..."), this);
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
    // Radio buttons with the same parent exclude each other, so with one checked from the start
    // grab() finds exactly one kind.
    Option1_->setChecked(true);
    auto *options = new QHBoxLayout(Frame1_);
    for (QRadioButton *o : {Option1_, Option2_, Option3_}) options->addWidget(o);

    Command2_ = toolButton("Command2", QStringLiteral("GRAB !"), this);
    Command2_->setEnabled(false);
    Command3_ = toolButton("Command3", QStringLiteral("Cancel"), this);
    connect(Command1_, &QPushButton::clicked, this, &RipperWindow::chooseWorld);
    // A typed path counts like a chosen one.
    connect(Text1_, &QLineEdit::textEdited, this, [this](const QString &path) { worldNamed(path); });
    // textEdited reports only the user's typing, not setText, so a name filled in by the program
    // leaves nameTyped_ false.
    connect(Text2_, &QLineEdit::textEdited, this, [this] { nameTyped_ = true; });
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
    // Measured last, when the layout holds every row; a longer status text later does not make the
    // window grow.
    setFixedHeight(sizeHint().height() + 12);
}

void RipperWindow::setStatus(const std::string &text) {
    const QString t = toQtPath(text);
    if (lblstat_->text() != t) lblstat_->setText(t);
}

void RipperWindow::chooseWorld() {
    FileDialogRequest request;
    request.dialogName = "frmripper.CommonDialog1";
    request.title = "Load a zzt file";
    request.filter(worldFilter_);
    const auto chosen = services_.dialogs.chooseFile(request);
    if (!chosen) return;
    Text1_->setText(toQtPath(*chosen));
    // setText does not emit textEdited, so the chosen path has to be announced by hand.
    worldNamed(Text1_->text());
}

void RipperWindow::worldNamed(const QString &path) {
    const QString world = path.trimmed();
    // A path of nothing but spaces counts as empty: the button goes off, and the name and status
    // stay as they were.
    Command2_->setEnabled(!world.isEmpty());
    if (world.isEmpty()) return;
    // The world's own name, unless the user has typed one.
    const std::string stem = fromQtPath(world).stem().string();
    // For example "games/town.zzt" gives "town". A path ending in a slash has no stem and leaves
    // the name alone.
    if (!nameTyped_ && !stem.empty()) Text2_->setText(toQtPath(stem));
    setStatus("Please choose the name of the game & press GRAB!");
}

void RipperWindow::grab() {
    if (running_) return;
    running_ = true;
    // The window stays responsive while the dumper runs; nothing may start a second run.
    const QList<QWidget *> controls = {Command1_, Command2_, Command3_, Text1_, Text2_, Frame1_};
    // Disabling Frame1_ disables the three options inside it too, and with Command3_ off the
    // window cannot be dismissed during a run.
    for (QWidget *w : controls) w->setEnabled(false);

    RipRequest request;
    request.worldPath = fromQtPath(Text1_->text()).string();
    request.gameName = fromQtPath(Text2_->text()).string();
    request.kind = Option1_->isChecked() ? FileKind::Cbx : Option2_->isChecked() ? FileKind::Brd : FileKind::Txt;
    // Both callbacks run inside runRip, while this function is still on the stack. Each event call
    // works for at most about 20 ms; the dumper's limit starts at 60000 ms, one minute.
    RipEnvironment env{services_.paths, services_.shell, [this](const std::string &s) { setStatus(s); },
                       [] { QApplication::processEvents(QEventLoop::AllEvents, 20); },
                       // Nothing to confirm: the status line says the run waits for the dumper.
                       nullptr, dumperTimeoutMs_};
    const std::string game = request.gameName; // names the game folder; the text may grow
    const Result<RipOutcome> outcome = runRip(request, env);
    Text2_->setText(toQtPath(request.gameName));
    if (!outcome) {
        services_.dialogs.message(kRipperTitle, outcome.message());
    } else {
        // A run can succeed and still have trouble to tell, so the message does not keep the tool
        // tip from being set.
        if (const std::string trouble = outcome->trouble(); !trouble.empty())
            services_.dialogs.message(kRipperTitle, trouble);
        // Where the songs went (in an installed copy, far from the program): the status
        // line's tool tip says it. The file dialogs stay where the user last chose a file.
        if (!outcome->report.saved.empty()) lblstat_->setToolTip(toQtPath(services_.paths.rippedFolder() / game));
    }

    // The path could not be edited meanwhile, so the grab button may come back without checking it
    // again.
    for (QWidget *w : controls) w->setEnabled(true);
    running_ = false;
}

void RipperWindow::dismiss() {
    // Released before hiding, so that the main window can already take the focus when this one
    // disappears.
    hold_.release(Holder::Ripper);
    hide();
}

void RipperWindow::closeEvent(QCloseEvent *event) {
    // Closing now would enable the main window and mark this one for deletion while grab() still
    // uses its members.
    if (running_) {
        event->ignore();
        return;
    }
    event->accept();
    hold_.release(Holder::Ripper);
}

} // namespace cbx
