/*
 * Owns the editor, the main window and the command objects, and wires them together. Where one
 * area needs another, it is given a reference or joined to it by a signal or function hook here.
 * The constructor makes these connections, runs the frame's load step, then puts the stored
 * settings in place and builds the piano roll. Later changes of window sizes, zoom or quick entry
 * come back through keep(), which stores them and has them written at once or after a short wait.
 * MIDI input, opening a file at start-up and ending on a system signal are separate calls.
 */
#include "app/ui/application.h"

#include "app/ui/mainwindowparts.h"
#include "common/ui/qtcodec.h"
#include "convert/formats.h"
#include "game/ui/zztpage.h"
#include "platform/ui/firstframe.h"
#include "platform/ui/oldsettings.h"

#include <QSocketNotifier>
#include <QTimer>

namespace cbx {

namespace {
// The group is filled by position, so the order here must match the members of FileControls. The
// pointers are dereferenced, so the window has to have made its entries first. The functions below
// follow the same pattern.
FileControls fileControls(const MainWindow &w) {
    const MainWindow::MenuEntries &m = w.menu();
    const MainWindow::Buttons &b = w.buttons();
    return {*m.newSong,  *b.newSong,  *m.saveAs,    *b.saveSong,  *m.save,    *m.load,   *b.load,
            *m.saveText, *b.saveText, *m.saveBoard, *b.saveBoard, *b.preview, *m.preview};
}

ToolControls toolControls(const MainWindow &w) {
    return {*w.menu().codeEditor, *w.buttons().codeEditor, *w.menu().generator, *w.menu().ripper};
}

ConvertControls convertControls(const MainWindow &w) {
    const MainWindow::MenuEntries &m = w.menu();
    return {*m.importZzt, *m.importMidi, *m.exportWav, *m.exportMidi,
            *m.fitTiming, *m.importZzm,  *m.saveZzm,   *m.importRecording};
}

GameControls gameControls(const MainWindow &w) { return {*w.menu().putWorld, *w.menu().playZzt}; }

FrameControls frameControls(const MainWindow &w) {
    const MainWindow::MenuEntries &m = w.menu();
    return {*m.preferences, *m.quit, *m.help, *m.readme, *m.previewHelp, *m.playHelp, *m.about};
}

// Limit on notes waiting in the key entry before MIDI input is refused: with 15 waiting one more
// is taken, with 16 it is not until the queue shrinks.
constexpr std::size_t kMidiNotesWaiting = 16;

std::filesystem::path settingsFile(const AppPaths &paths) {
    return paths.configFile().parent_path() / kSettingsFileName;
}

// The store's bounds are the window's own.
using namespace mainsizes;
static_assert(setting::rollHeight.least == kRollLeast && setting::rollHeight.most == kRollMost);
static_assert(setting::rollZoom.byDefault == roll::kDefaultZoom && setting::rollZoom.least == roll::kMinZoom &&
              setting::rollZoom.most == roll::kMaxZoom);
static_assert(setting::codeFrameExtra.most == kCodeExtraMost && setting::widthExtra.most == kWidthExtraMost);
} // namespace

// Without a job runner from the caller an inline one is made and owned here; a given one stays the
// caller's and must outlive this object. ownJobs_ has to be initialised before jobs_, which may
// refer to it, and window_ before the command objects, which take its controls. Members are built
// in the order the class declares them, so moving a declaration can break this. Many handlers
// capture `this`, so the object must stay at its address.
Application::Application(Services services, JobRunner *jobs)
    : services_(services), settings_(openSettings(settingsFile(services.paths))),
      ownJobs_(jobs ? nullptr : std::make_unique<InlineJobRunner>()), jobs_(jobs ? *jobs : *ownJobs_),
      editor_(services.sound, services.paths), history_(editor_.document()),
      window_(editor_, services.dialogs, history_), hold_(window_),
      files_(editor_, services, window_, fileControls(window_),
             {saveFilter(FileKind::Cbx), saveFilter(FileKind::Txt), saveFilter(FileKind::Brd)}),
      recovery_(editor_, window_, services),
      listening_(editor_, window_, *window_.codeList(),
                 {*window_.menu().play, *window_.menu().playLine, *window_.menu().stop}),
      tools_(editor_, services, window_, hold_, toolControls(window_), openFilter(FileKind::Zzt)),
      convert_(editor_, services, window_, files_, convertControls(window_), jobs_),
      game_(editor_, services, window_, gameControls(window_), jobs_),
      frame_(editor_, services, window_, hold_, frameControls(window_)),
      // A note played while a job runs would be lost when it ends: it is refused like a key.
      // Notes still waiting for their sounds (Quick entry off) are few when a person plays.
      midi_({[this](const Key &key) {
                 // The two cases differ: with a full queue the answer is false, but during a job
                 // it is true and the note is dropped.
                 if (window_.keyEntry().waitingCount() >= kMidiNotesWaiting) return false;
                 if (!jobs_.busy()) window_.pressPianoKey(key);
                 return true;
             },
             [this] {
                 if (window_.keyEntry().waitingCount() >= kMidiNotesWaiting) return false;
                 if (!jobs_.busy()) window_.pressRest();
                 return true;
             },
             [this](const Key &key, bool held) { window_.showPianoKeyHeld(key, held); },
             [this](const QString &text) { window_.showStatus(text); }}) {
    QObject::connect(&listening_, &Listening::currentLineSounding, &window_, &MainWindow::showCurrentLineSounding);
    QObject::connect(&files_, &FileCommands::songLoaded, &frame_, &AppFrame::refillPreferences);
    QObject::connect(&convert_, &ConvertCommands::songImported, &frame_, &AppFrame::refillPreferences);
    convert_.listen = [this](std::vector<std::string> program) { listening_.playProgram(std::move(program)); };
    convert_.stopListening = [this] { listening_.stop(); };
    game_.settings = [this] { return ZztPage::load(toQtPath(settingsFile(services_.paths))); };
    frame_.setSaveFunction([this] { files_.save(); });
    frame_.setStopWork([this] { jobs_.cancelAndWait(); });
    // Reached once the song is saved, holds nothing, or the user chose to discard it.
    QObject::connect(&frame_, &AppFrame::quitConfirmed, &recovery_, &RecoveryKeeper::discard);
    // The Preferences form exists from here on; startMidi() needs it to hand over the port
    // functions.
    frame_.load();
    if (!settings_.problems().empty()) {
        std::string text = "Some settings could not be used:";
        for (const std::string &problem : settings_.problems()) text += "\n" + problem;
        services_.dialogs.message(kAppName, text);
    }
    window_.keyEntry().setQuickEntry(settings_.flag(setting::quickEntry));
    QAction &quick = *window_.menu().quickEntry;
    quick.setChecked(window_.keyEntry().quickEntry());
    bindCommand(quick, window_, [this, &quick] { setQuickEntry(quick.isChecked()); });
    buildPianoRoll();
}

// The stored sizes and zoom are set before the signals that report them are connected, so setting
// them does not come back through keep() as a change by the user. The rebuild comes last, once the
// panel has its place and size.
void Application::buildPianoRoll() {
    roll_ = new roll::RollPanel(editor_, history_, *window_.codeList());
    window_.setPianoRoll(roll_, settings_.whole(setting::rollHeight), settings_.flag(setting::rollShown));
    roll_->view().setZoom(settings_.real(setting::rollZoom));
    roll_->setListenSource([this]() -> std::optional<roll::ListenPosition> {
        const auto at = listening_.position();
        if (!at) return std::nullopt;
        return roll::ListenPosition{at->firstLine, at->tick};
    });
    // A song opened at start-up is no undo step: it comes through this. An import is one,
    // and the roll follows its step (drawing a long song twice would hold the window).
    QObject::connect(&files_, &FileCommands::songLoaded, roll_, &roll::RollPanel::rebuild);
    QObject::connect(roll_, &roll::RollPanel::playFromTick, &listening_, &Listening::playFromTick);
    // A song read from a recording is there to be corrected note by note: the roll shows it.
    QObject::connect(&convert_, &ConvertCommands::recordingImported, &window_, [this] { window_.showPianoRoll(true); });
    window_.takeKey = [this](const Key &key) { return roll_->takeKey(key); };
    bindCommand(*window_.menu().savePicture, *roll_, [this] { roll_->savePicture(services_.dialogs); });
    QObject::connect(&window_, &MainWindow::pianoRollResized, roll_, [this](int h) { keep(setting::rollHeight, h); });
    QObject::connect(&window_, &MainWindow::pianoRollShown, roll_, [this](bool on) { keep(setting::rollShown, on); });
    QObject::connect(&roll_->view(), &roll::PianoRoll::zoomChanged, roll_,
                     [this](double z) { keep(setting::rollZoom, z, true); });
    // How much taller the user made the code frame (the window's top edge), kept likewise.
    window_.setCodeFrameExtra(settings_.whole(setting::codeFrameExtra));
    QObject::connect(&window_, &MainWindow::codeFrameResized, roll_,
                     [this](int extra) { keep(setting::codeFrameExtra, extra); });
    keepWindow();
    roll_->rebuild();
}

namespace {
std::vector<std::string> listOf(const std::set<std::string> &names) { return {names.begin(), names.end()}; }
// The store holds lists, the port choice holds sets. Duplicates fall away here and the names end
// up sorted: b, a, b becomes a, b.
std::set<std::string> setOf(const std::vector<std::string> &list) { return {list.begin(), list.end()}; }
} // namespace

// The form gets functions instead of values, so it sees the ports and the choice of the moment it
// asks. The stored choice is handed over before start(), so that it is in force when the input
// begins.
void Application::startMidi(const midiin::MidiSystem *only) {
    if (SetupForm *setup = frame_.setupForm()) {
        setup->setMidiPorts({[this] { return midi_.running(); }, [this] { return midi_.ports(); },
                             [this] { return midi_.choice(); },
                             [this](const midiin::MidiPortChoice &c) { setMidiPortChoice(c); }});
    }
    midiin::MidiPortChoice choice;
    choice.checked = setOf(settings_.texts(setting::midiChecked));
    choice.unchecked = setOf(settings_.texts(setting::midiUnchecked));
    midi_.setChoice(std::move(choice));
    midi_.start(only);
}

// Both lists go into the store before the single save. If that save fails, the status line says so
// and the choice still takes effect for this run.
void Application::setMidiPortChoice(const midiin::MidiPortChoice &choice) {
    settings_.set(setting::midiChecked, listOf(choice.checked));
    settings_.set(setting::midiUnchecked, listOf(choice.unchecked));
    saveSettings();
    midi_.setChoice(choice);
}

void Application::keepWindow() {
    // The width the user gave the window, within the screen it opens on this time.
    window_.setWidthExtraWithinScreen(settings_.whole(setting::widthExtra));
    // Height kept from a taller screen is given up as far as this one needs, down to the
    // defaults; the settings keep it for the taller screen.
    window_.giveUpHeightForScreen(static_cast<int>(setting::rollHeight.byDefault),
                                  static_cast<int>(setting::codeFrameExtra.byDefault));
    // Maximising comes after the normal sizes are set. The two signals below are connected last,
    // so restoring the width and this state is not stored again as a change.
    if (settings_.flag(setting::maximized)) window_.setMaximized(true);
    QObject::connect(&window_, &MainWindow::widthResized, &window_,
                     [this](int extra) { keep(setting::widthExtra, extra); });
    QObject::connect(&window_, &MainWindow::maximizedChanged, &window_,
                     [this](bool on) { keep(setting::maximized, on); });
}

// Keeps the key entry, the menu's check mark and the setting in step. From the menu the mark is
// already right and setting it again does nothing; a call from elsewhere needs it.
void Application::setQuickEntry(bool on) {
    window_.keyEntry().setQuickEntry(on);
    window_.menu().quickEntry->setChecked(on);
    keep(setting::quickEntry, on);
}

// With `later` the write waits until 500 ms pass without another such change, because start() on a
// running timer begins the wait anew: zoom steps at 0, 200 and 400 ms give one write at 900 ms. A
// call without `later` in between saves the waiting value along with its own, and saveSettings()
// stops the timer.
void Application::keep(const Setting &s, SettingValue value, bool later) {
    settings_.set(s, std::move(value));
    if (!settings_.unsaved()) return;
    if (later) {
        if (!keepLater_) {
            keepLater_ = new QTimer(&window_);
            keepLater_->setSingleShot(true);
            keepLater_->setInterval(500);
            QObject::connect(keepLater_, &QTimer::timeout, &window_, [this] { saveSettings(); });
        }
        keepLater_->start();
        return;
    }
    saveSettings();
}

void Application::saveSettings() {
    if (keepLater_) keepLater_->stop();
    // Said on the status line: a setting not kept is only missed at the next start.
    if (const Status saved = settings_.save(); !saved) window_.showStatus(QString::fromStdString(saved.message()));
}

// Writes a value still waiting for the timer, such as a zoom changed 300 ms before the end. A
// failure here is not reported.
Application::~Application() {
    if (settings_.unsaved()) (void)settings_.save();
}

void Application::afterFirstFrame(std::function<void()> then) {
    QWidget *intro = frame_.intro();
    // Waits on the splash if it is up, otherwise on the main window. `cbx::` is needed because
    // inside the class the bare name means this member.
    cbx::afterFirstFrame(intro && intro->isVisible() ? *intro : static_cast<QWidget &>(window_), std::move(then));
}

void Application::openAtStartup(const std::string &path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string file = ec ? path : absolute.string();
    // Whatever else the table of formats reads opens the import with the file chosen.
    const FileKind kind = kindOfPath(file);
    // Kinds that cannot be read go to openSong() too, along with our own songs. The path is
    // absolute by now, unless the system could not work it out; then it is used as given.
    if (kind != FileKind::Cbx && canRead(kind))
        convert_.importFile(file);
    else
        files_.openSong(file);
}

void Application::endOnQuitSignals() {
    quitSignals_ = std::make_unique<QuitSignals>();
    if (quitSignals_->fd() < 0) return;
    auto *notifier = new QSocketNotifier(quitSignals_->fd(), QSocketNotifier::Read, &window_);
    // Runs from the event loop, where Qt calls are allowed, unlike in a signal handler. The job is
    // stopped first and the sounding notes settled next, so that the copy made after them holds
    // the finished song. This way out does not emit quitConfirmed, which would discard that copy.
    QObject::connect(notifier, &QSocketNotifier::activated, &window_, [this] {
        quitSignals_->take();
        jobs_.cancelAndWait();
        window_.history().settle(); // the notes still sounding go into the copy
        recovery_.keepNow();
        frame_.quitWithoutAsking();
    });
}

std::optional<std::string> startupFile(int argc, const char *const *argv) {
    // Accepts exactly one argument: `song.cbx` gives that path, while two paths, an empty argument
    // or one starting with a dash, such as `-x`, give nothing. The null test has to precede the
    // tests that read the first character.
    if (argc != 2 || !argv[1] || argv[1][0] == '\0' || argv[1][0] == '-') return std::nullopt;
    return std::string(argv[1]);
}

} // namespace cbx
