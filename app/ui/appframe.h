#pragma once
// The application frame around the editor: the load step, Preferences, splash, help,
// About and quit. One object per main window; it owns the frame's top-level windows.

#include "app/ui/aboutwindow.h"
#include "app/ui/eggwindow.h"
#include "app/ui/helpwindow.h"
#include "app/ui/introwindow.h"
#include "app/ui/setupform.h"
#include "platform/services.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;

namespace cbx {

class Editor;
class MainWindow;
class MainWindowHold;

// The controls that run the frame's commands.
struct FrameControls {
    QAction &preferences;
    QAction &quit;
    QAction &help;
    QAction &readme;
    QAction &previewHelp;
    QAction &playHelp;
    QAction &about;
};

inline constexpr const char *kQuitTitle = "Aaaaarhg ! Pain !";
inline constexpr const char *kQuitText =
    "No! I'll feel so alooooone :~( Imagine this poor Varnok who was about to destroy his "
    "computer so many times because he was writing this app, just for YOU ! ... So, you still "
    "wanna leave ?";
inline constexpr const char *kStayTitle = "Thanks a lot !";
inline constexpr const char *kStayText = ":) ! ! You're so goooood ! I almost LOVE you :) !";
inline constexpr const char *kSaveChangesTitle = "Quit";
// Followed by the song's file name and " before quitting?".
inline constexpr const char *kSaveChangesText = "Save changes to ";
inline constexpr const char *kCfgErrorTitle = "Varnok error check";
inline constexpr const char *kCfgErrorText = "Error occured during cfg load";

class AppFrame : public QObject {
    Q_OBJECT
public:
    // Closing the main window asks the quit confirmation from now on.
    AppFrame(Editor &editor, Services services, MainWindow &window, MainWindowHold &hold,
             const FrameControls &controls);
    ~AppFrame() override;

    // The load step: editor defaults, the preferences, the background picture, the splash,
    // and last the name line, so that it carries the object name just read.
    void load();

    // Its parts, in the order load calls them.
    void createSetupForm(); // hidden; reads the file into the state and its controls
    void listBackgrounds();
    void readConfiguration(); // all six fields; a damaged file is reported once
    void applyBackground();   // silent when the picture cannot be loaded
    void selectBackground();
    void showSplashIfWanted(); // shows intro and hides the main window when showSplash is -1

    // Shows the main window unless the splash is up (it shows it on "START !").
    void showAtStartup();
    // Runs `then` once the main window is up: now, or after "START !" when the splash is
    // showing, so that its questions never hide behind the splash.
    void afterSplash(std::function<void()> then);

    // Quit confirmation. With unsaved changes it first asks whether to save them (Save,
    // Discard, Cancel). True when the user chose OK; the quit function has then run.
    bool Fquit();
    // What "Save" in that question runs: Save, or Save as for an untitled song.
    void setSaveFunction(std::function<void()> save) { save_ = std::move(save); }
signals:
    // OK in the quit confirmation, just before the program ends.
    void quitConfirmed();

public:
    // What OK does; the default ends the event loop at once (no close events follow).
    void setQuitFunction(std::function<void()> quit) { quit_ = std::move(quit); }
    // Run first by a quit: stops the work under way (an import), so that the questions are
    // about the song as it was.
    void setStopWork(std::function<void()> stop) { stopWork_ = std::move(stop); }
    // Ends the program without the questions (the system asked it to end).
    void quitWithoutAsking() { quit_(); }

    // Shows one of our documents in the help window; a missing one is said in a message.
    void openDocument(const char *relativeName);
    void showAbout();
    void showEgg();
    void showPreferences();
    // After a song load: Preferences show the song's own title, author and loop.
    void refillPreferences();

    MainWindow *mainWindow() const { return &window_; }
    SetupForm *setupForm() const { return setup_.get(); }
    IntroWindow *intro() const { return intro_.get(); }
    AboutWindow *about() const { return about_; }
    EggWindow *egg() const { return egg_.get(); }
    HelpWindow *helpWindow() const { return help_.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Editor &editor_;
    Services services_;
    MainWindow &window_;
    MainWindowHold &hold_;
    std::unique_ptr<SetupForm> setup_;
    std::unique_ptr<IntroWindow> intro_;
    std::function<void()> afterSplash_;
    QPointer<AboutWindow> about_;
    std::unique_ptr<EggWindow> egg_;
    std::unique_ptr<HelpWindow> help_;
    std::function<void()> quit_;
    std::function<void()> stopWork_;
    std::function<void()> save_;
};

} // namespace cbx
