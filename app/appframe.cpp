/*
 * Ties the main window's menu actions to the setup form, the help documents, the splash, About and
 * quitting. installAppFrame makes an AppFrame as a child of the window, and AppFrame::of finds it
 * again through the object tree. The secondary windows are built on first use and then kept, while
 * the settings live in the editor's state, which readConfiguration fills. createSetupForm has to
 * run before listBackgrounds and selectBackground, which need the form to exist.
 */
#include "app/appframe.h"

#include "app/configfile.h"
#include "app/framewindows.h"
#include "app/links.h"
#include "app/mainwindow.h"
#include "app/setupform.h"

#include <QAction>
#include <QVariant>
#include <QCoreApplication>

namespace cbx {

AppFrame::AppFrame(MainWindow &window)
    : QObject(&window), window_(window), quit_([] { QCoreApplication::exit(0); }) {
    setObjectName(QStringLiteral("appFrame"));
}

// showAbout allocates the About window with plain new, so it is deleted by hand here. If it was
// never opened the pointer is null and the delete does nothing.
AppFrame::~AppFrame() { delete about_.data(); }

AppFrame *AppFrame::of(const MainWindow &window) {
    return window.findChild<AppFrame *>(QString(), Qt::FindDirectChildrenOnly);
}

void AppFrame::createSetupForm() {
    if (!setup_) {
        setup_ = std::make_unique<SetupForm>(window_);
        // Connected only in the branch that builds the form, so later calls don't add connections
        // that would refill it several times per song.
        connect(&window_, &MainWindow::songLoaded, setup_.get(), &SetupForm::refillSong);
    } else {
        setup_->fillFromState();
    }
}

void AppFrame::listBackgrounds() { setup_->listBackgrounds(); }

void AppFrame::readConfiguration() {
    const Status read =
        loadConfigFile(window_.services().paths.file(kConfigFileName), window_.editor().state);
    if (!read) window_.services().dialogs.message(kCfgErrorTitle, kCfgErrorText);
}

void AppFrame::applyBackground() {
    const std::string &name = window_.editor().state.backgroundImage;
    if (name != kNoBackground) applyBackgroundPicture(window_, name);
}

void AppFrame::selectBackground() { setup_->selectBackground(); }

void AppFrame::showSplashIfWanted() {
    if (window_.editor().state.showSplash != kTrue) return;
    if (!intro_) {
        const auto picture = window_.services().paths.file("\\help\\title.jpg");
        // The main window is shown before the splash hides, and below the splash is shown before
        // the main window hides, so neither switch passes through a moment with both hidden.
        intro_ = std::make_unique<IntroWindow>(QString::fromStdString(picture.string()), [this] {
            window_.show();
            intro_->hide();
        });
    }
    intro_->show();
    window_.hide();
}

void AppFrame::showAtStartup() {
    if (intro_ && intro_->isVisible()) return;
    window_.show();
}

bool AppFrame::Fquit() {
    Dialogs &dialogs = window_.services().dialogs;
    // An answer of 1 means yes. quit_ only asks the event loop to end, so control returns here and
    // the caller gets true.
    if (dialogs.question(kQuitTitle, kQuitText) == 1) {
        quit_();
        return true;
    }
    dialogs.message(kStayTitle, kStayText);
    return false;
}

void AppFrame::openDocument(const char *relativeName) {
    window_.services().shell.open(window_.services().paths.file(relativeName).string());
}

void AppFrame::openAddress(const char *address) { window_.services().shell.open(address); }

void AppFrame::showAbout() {
    if (!about_) {
        about_ = new AboutWindow([this](const char *address) { openAddress(address); },
                                 [this] { window_.setEnabled(true); },
                                 [this] { showEgg(); });
    }
    // The main window takes no input while About is up; the second callback given to AboutWindow
    // enables it again.
    window_.setEnabled(false);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void AppFrame::showEgg() {
    if (!egg_) egg_ = std::make_unique<EggWindow>();
    egg_->show();
    egg_->raise();
}

// Preferences, splash, help, About and quit connect here.
void installAppFrame(MainWindow &window) {
    auto *frame = new AppFrame(window);
    auto connectAction = [&](const char *name, auto slot) {
        QAction *a = window.action(QLatin1String(name));
        if (!a) return;
        QObject::connect(a, &QAction::triggered, frame, slot);
        a->setEnabled(true);
    };
    connectAction("mnusetup", [frame] {
        SetupForm *form = frame->setupForm();
        if (!form) return;
        if (!form->property("placed").toBool()) {
            // First opening: over the middle of the main window.
            form->adjustSize();
            const QWidget *main = frame->mainWindow();
            // Lines up the two centres: with the main window centred on (500, 400) and a form of
            // 200 by 100, whose own centre is (99, 49), the form moves to (401, 351).
            if (main) form->move(main->geometry().center() - form->rect().center());
            form->setProperty("placed", true);
        }
        form->show();
        form->raise();
        form->activateWindow();
    });
    connectAction("mnuleave", [frame] { frame->Fquit(); });
    connectAction("mnukrbs", [frame] { frame->openAddress(links::kMusicArchive.address); });
    connectAction("mnuhow", [frame] { frame->openDocument("\\help\\help.html"); });
    connectAction("mnulismoi", [frame] { frame->openDocument("\\readme.txt"); });
    connectAction("mnuhelppreview", [frame] { frame->openDocument("\\preview.txt"); });
    connectAction("mnuhelpplay", [frame] { frame->openDocument("\\play.txt"); });
    connectAction("mnuabout", [frame] { frame->showAbout(); });
}

} // namespace cbx
