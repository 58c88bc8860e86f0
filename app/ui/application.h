#pragma once
// The composition root: the one place where the program is put together. It makes the
// editor, the main window over it, the file commands, the tool windows and the frame, and
// hands each the controls it carries out; then it runs the load step.

#include "app/ui/appframe.h"
#include "app/ui/mainwindow.h"
#include "editor/editor.h"
#include "editor/ui/songhistory.h"
#include "files/ui/filecommands.h"
#include "playback/ui/listening.h"
#include "files/ui/recoverykeeper.h"
#include "game/ui/gamecommands.h"
#include "platform/jobs.h"
#include "platform/quitsignals.h"
#include "midiin/ui/midikeyboard.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "roll/ui/rollpanel.h"
#include "convert/ui/convertcommands.h"
#include "tools/ui/toolwindows.h"
#include "tools/ui/windowkit.h"

#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace cbx {

// The file given on the command line, when the arguments (after Qt took its own) are a
// single name that is no option.
std::optional<std::string> startupFile(int argc, const char *const *argv);

class Application {
public:
    // The services stay the caller's; tests pass fakes. Long work (imports, fitting) runs
    // through `jobs`; without one it runs at once on the window's thread.
    explicit Application(Services services, JobRunner *jobs = nullptr);

    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Shows the main window unless the splash is up (it shows it on "START !").
    void showAtStartup() { frame_.showAtStartup(); }
    // Runs `then` once the window the start shows (the splash or the main window) has been
    // drawn: what the first frame need not wait for.
    void afterFirstFrame(std::function<void()> then);
    // A file handed over by the desktop or typed after the program's name ("cantobox
    // SONG.cbx"), opened once the start-up steps are done. One that cannot be read gets
    // Load's message, and the program goes on with its empty song.
    void openAtStartup(const std::string &path);
    // A recovery copy left by a crash or a kill is offered back; true when it was restored.
    bool offerRecovery() { return recovery_.offerAtStartup(); }
    // The start-up questions once the main window is up (after the splash): the recovery
    // copy, else the file asked for.
    void greet(std::optional<std::string> file) {
        frame_.afterSplash([this, file = std::move(file)] {
            if (!offerRecovery() && file) openAtStartup(*file);
        });
    }
    // From now on SIGTERM, SIGINT and SIGHUP end the program as a quit does, without its
    // questions: an unsaved song's recovery copy is written at once and kept, so the next
    // start offers it back.
    void endOnQuitSignals();
    // Opens the MIDI input: the composer's port "Cantobox" and the ports chosen in
    // Preferences (every keyboard by default); the status line says when there is none.
    // `only` one system (the tests' JACK server).
    void startMidi(const midiin::MidiSystem *only = nullptr);
    midiin::MidiKeyboard &midiKeyboard() { return midi_; }
    // Keeps the choice of MIDI ports in our settings file, and uses it.
    void setMidiPortChoice(const midiin::MidiPortChoice &choice);

    Editor &editor() { return editor_; }
    MainWindow &mainWindow() { return window_; }
    FileCommands &files() { return files_; }
    RecoveryKeeper &recovery() { return recovery_; }
    SongHistory &history() { return history_; }
    // Quick entry: each note is written as its key sound starts. Kept in our own settings file.
    bool quickEntry() { return window_.keyEntry().quickEntry(); }
    void setQuickEntry(bool on);
    Listening &listening() { return listening_; }
    ToolWindows &tools() { return tools_; }
    ConvertCommands &convert() { return convert_; }
    JobRunner &jobs() { return jobs_; }
    GameCommands &game() { return game_; }
    AppFrame &frame() { return frame_; }
    roll::RollPanel &pianoRoll() { return *roll_; }
    SettingsStore &settings() { return settings_; }

private:
    void buildPianoRoll();
    void keepWindow();
    // Kept at once; `later` for what changes while a drag or the wheel goes on.
    void keep(const Setting &s, SettingValue value, bool later = false);
    void saveSettings();
    QTimer *keepLater_ = nullptr;
    // In order of making; the commands go before the window they were given.
    Services services_;
    SettingsStore settings_;
    std::unique_ptr<JobRunner> ownJobs_; // when the caller gave none
    JobRunner &jobs_;
    Editor editor_;
    SongHistory history_;
    MainWindow window_;
    MainWindowHold hold_;
    FileCommands files_;
    RecoveryKeeper recovery_;
    Listening listening_;
    ToolWindows tools_;
    ConvertCommands convert_;
    GameCommands game_;
    AppFrame frame_;
    roll::RollPanel *roll_ = nullptr; // the main window's child
    std::unique_ptr<QuitSignals> quitSignals_;
    midiin::MidiKeyboard midi_;
};

} // namespace cbx
