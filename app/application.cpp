/*
 * Builds the application from a set of services and opens a song named at start. The helpers pick
 * menu entries and buttons out of the main window, and the constructor hands them to the objects
 * that act on them. A song loaded through files_ refills the preferences in frame_ by way of a
 * signal.
 */
#include "app/application.h"

namespace cbx {

namespace {
FileControls fileControls(const MainWindow &w) {
    const MainWindow::MenuEntries &m = w.menu();
    const MainWindow::Buttons &b = w.buttons();
    return {*m.saveAs, *b.saveSong, *m.save, *m.load, *b.load,
            *m.saveText, *b.saveText, *m.saveBoard, *b.saveBoard, *b.preview};
}

ToolControls toolControls(const MainWindow &w) {
    return {*w.menu().codeEditor, *w.buttons().codeEditor, *w.menu().generator, *w.menu().ripper};
}

FrameControls frameControls(const MainWindow &w) {
    const MainWindow::MenuEntries &m = w.menu();
    return {*m.preferences, *m.quit, *m.krbs, *m.help, *m.readme, *m.previewHelp, *m.playHelp, *m.about};
}
} // namespace

// The control sets are read out of window_, so it has to be constructed before files_, listening_,
// tools_ and frame_.
Application::Application(Services services)
    : services_(services),
      editor_(services.sound, services.paths),
      history_(editor_),
      window_(editor_, services.dialogs, history_),
      files_(editor_, services, window_, fileControls(window_)),
      listening_(editor_, window_, *window_.codeList(),
                 {*window_.menu().play, *window_.menu().playLine, *window_.menu().stop}),
      tools_(editor_, services, window_, toolControls(window_)),
      frame_(editor_, services, window_, frameControls(window_)) {
    QObject::connect(&files_, &FileCommands::songLoaded, &frame_, &AppFrame::refillPreferences);
    frame_.load();
}

void Application::openAtStartup(const std::string &path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If the path can't be made absolute, the text is passed on as it was given.
    files_.openSong(ec ? path : absolute.string());
}

std::optional<std::string> startupFile(int argc, const char *const *argv) {
    if (argc != 2 || !argv[1] || argv[1][0] == '\0' || argv[1][0] == '-') return std::nullopt;
    return std::string(argv[1]);
}

} // namespace cbx
