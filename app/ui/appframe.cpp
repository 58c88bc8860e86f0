/*
 * Runs what surrounds the editor: the start-up sequence, the commands bound to the frame's menu
 * entries, and the way out. load() has to come first, because it creates the Preferences form that
 * several of its steps use. The help, About and egg windows are made when first needed. The menu's
 * quit entry and the main window's close box, which the event filter catches, both end in Fquit(),
 * so the same questions are asked.
 */
#include "app/ui/appframe.h"

#include "app/configfile.h"
#include "app/links.h"
#include "app/ui/mainwindow.h"
#include "common/ui/qtcodec.h"
#include "editor/ui/songhistory.h"
#include "editor/editor.h"
#include "tools/ui/windowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QVariant>

namespace cbx {

AppFrame::AppFrame(Editor &editor, Services services, MainWindow &window, MainWindowHold &hold, const FrameControls &c)
    : editor_(editor), services_(services), window_(window), hold_(hold), quit_([] { QCoreApplication::exit(0); }) {
    bindCommand(c.preferences, *this, [this] { showPreferences(); });
    bindCommand(c.quit, *this, [this] { Fquit(); });
    bindCommand(c.help, *this, [this] { openDocument("\\help\\help.html"); });
    bindCommand(c.readme, *this, [this] { openDocument("\\readme.txt"); });
    bindCommand(c.previewHelp, *this, [this] { openDocument("\\preview.txt"); });
    bindCommand(c.playHelp, *this, [this] { openDocument("\\play.txt"); });
    bindCommand(c.about, *this, [this] { showAbout(); });
    window_.installEventFilter(this);
}

// The About window has no parent and a QPointer does not own it, so it is deleted by hand. After
// its close box has destroyed it the pointer is null and the delete does nothing.
AppFrame::~AppFrame() {
    window_.removeEventFilter(this);
    delete about_.data();
}

// Returning true stops the event before the window sees it. After OK the quit function has already
// run and the event goes on to the window.
bool AppFrame::eventFilter(QObject *watched, QEvent *event) {
    // Closing the main window asks the quit confirmation; Cancel keeps the window.
    if (watched == &window_ && event->type() == QEvent::Close && !Fquit()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppFrame::load() {
    // Editor defaults.
    editor_.state = EditorState{};
    editor_.resetCurrentLine();
    editor_.setIdlesText("4");
    createSetupForm();
    listBackgrounds();
    readConfiguration();
    applyBackground();
    selectBackground();
    showSplashIfWanted();
    // Last, so that the name line carries the object name just read.
    editor_.appendNameLine();
    window_.refresh();
}

// A repeated load() keeps the form and refills it from the state. listBackgrounds() and
// selectBackground() use setup_ untested, so this step has to come before them.
void AppFrame::createSetupForm() {
    if (!setup_)
        setup_ = std::make_unique<SetupForm>(editor_, services_, window_);
    else
        setup_->fillFromState();
}

void AppFrame::refillPreferences() {
    if (setup_) setup_->refillSong();
}

void AppFrame::listBackgrounds() { setup_->listBackgrounds(); }

// A failed read is reported, and the steps after it go on with what the state then holds. The form
// is refilled last, once the title and author are in the document.
void AppFrame::readConfiguration() {
    const Status read = loadConfigFile(services_.paths.configFile(), editor_.state);
    if (!read) services_.dialogs.message(kCfgErrorTitle, kCfgErrorText);
    // The song starts with the title and author the preferences keep: no change to save.
    const EditorState &state = editor_.state;
    editor_.document().edit(
        "",
        [&](SongWriter &w) {
            w.setTitle(state.songTitle);
            w.setAuthor(state.songAuthor);
            w.setFileName(kUntitledFileName);
        },
        SongDocument::Record::NoStep);
    refillPreferences();
}

void AppFrame::applyBackground() {
    const std::string &name = editor_.state.backgroundImage;
    if (name != kNoBackground) applyBackgroundPicture(window_, services_.paths, name);
}

void AppFrame::selectBackground() { setup_->selectBackground(); }

void AppFrame::showSplashIfWanted() {
    if (editor_.state.showSplash != kTrue) return;
    if (!intro_) {
        const auto picture = services_.paths.file("\\help\\title.jpg");
        // The callback shows the main window before it hides the splash, so one of the two stays
        // visible. std::exchange empties afterSplash_ as it hands it over, so the waiting function
        // runs once even if the splash is shown again.
        intro_ = std::make_unique<IntroWindow>(toQtPath(picture), [this] {
            window_.show();
            intro_->hide();
            // Once the window is drawn.
            if (afterSplash_) QTimer::singleShot(0, &window_, std::exchange(afterSplash_, {}));
        });
    }
    intro_->show();
    window_.hide();
}

void AppFrame::showAtStartup() {
    if (intro_ && intro_->isVisible()) return;
    window_.show();
}

void AppFrame::afterSplash(std::function<void()> then) {
    if (intro_ && intro_->isVisible())
        afterSplash_ = std::move(then);
    else
        then();
}

bool AppFrame::Fquit() {
    if (stopWork_) stopWork_();
    window_.history().settle(); // the notes still sounding belong to the song asked about
    Dialogs &dialogs = services_.dialogs;
    if (!window_.history().isClean() && !editor_.holdsNothing()) {
        const std::string name = std::filesystem::path(editor_.document().fileName()).filename().string();
        const int answer = dialogs.choose(kSaveChangesTitle, kSaveChangesText + name + " before quitting?",
                                          {"Save", "Discard", "Cancel"});
        // Answers count from 0 in the order of the list, so 2 is Cancel; a number outside the list
        // is treated the same way.
        if (answer != 0 && answer != 1) return false;
        if (answer == 0) {
            // save_ returns nothing, so the history has to tell whether the song was written.
            // Without a save function the song stays unsaved and the quit stops here.
            if (save_) save_();
            // Not saved (its dialog cancelled, or the write failed): the song stays open.
            if (!window_.history().isClean()) return false;
        }
    }
    if (dialogs.question(kQuitTitle, kQuitText) == 1) {
        // Emitted first, so that receivers connected directly have finished before the quit
        // function runs.
        emit quitConfirmed();
        quit_();
        return true;
    }
    dialogs.message(kStayTitle, kStayText);
    return false;
}

void AppFrame::openDocument(const char *relativeName) {
    const std::string path = services_.paths.file(relativeName).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return services_.dialogs.message(kAppName, documentMissingText(path));
    if (!help_)
        help_ = std::make_unique<HelpWindow>([this](const std::string &address) {
            // No dead end: when nothing on the system opens it, the user learns what it is.
            if (!services_.shell.open(address)) services_.dialogs.message(kAppName, cannotOpenText(address));
        });
    help_->showDocument(path);
}

void AppFrame::showAbout() {
    if (!about_) {
        about_ = new AboutWindow([this](const char *document) { openDocument(document); },
                                 [this] { hold_.release(Holder::About); }, [this] { showEgg(); });
    }
    // The hold taken here is given back by the done function above, which About runs on OK, Esc
    // and its close box. A new way to close About must run it too, or the hold stays taken.
    hold_.take(Holder::About);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void AppFrame::showEgg() {
    if (!egg_) egg_ = std::make_unique<EggWindow>();
    egg_->show();
    egg_->raise();
}

void AppFrame::showPreferences() {
    SetupForm *form = setup_.get();
    if (!form) return;
    makeToolWindowOf(*form, window_);
    if (!form->property("placed").toBool()) {
        // First opening: over the middle of the main window.
        form->adjustSize();
        // Subtracting the form's own centre gives its top-left corner: with the main window
        // centred on (600, 400) and a form of 300 by 200, whose centre is (149, 99), that is (451,
        // 301). adjustSize() runs first because the form's size enters the sum.
        form->move(window_.geometry().center() - form->rect().center());
        form->setProperty("placed", true);
    }
    form->show();
    form->raise();
    form->activateWindow();
}

} // namespace cbx
