// Takes the pictures of the help page from the real windows, drawn offscreen: the main
// window with a short tune, its code frame, and the Preferences window.
//
//   helpshots FOLDER

#include "app/ui/application.h"
#include "app/configfile.h"
#include "editor/keytable.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class NoDialogs : public cbx::Dialogs {
public:
    std::optional<std::string> chooseFile(const cbx::FileDialogRequest &) override { return {}; }
    int question(const std::string &, const std::string &) override { return 2; }
    void message(const std::string &, const std::string &) override {}
};

class NoShell : public cbx::Shell {
public:
    bool open(const std::string &) override { return false; }
    bool startDetached(const std::string &, const std::vector<std::string> &, const std::string &) override {
        return false;
    }
    std::unique_ptr<cbx::Process> start(const std::string &, const std::vector<std::string> &,
                                        const std::string &) override {
        return nullptr;
    }
};

bool save(QWidget *w, const QString &path) {
    if (w->grab().save(path, "PNG")) return true;
    std::fprintf(stderr, "helpshots: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: helpshots FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // A folder of its own, with the splash off, so that nothing of the user's is read.
    QTemporaryDir folder;
    cbx::EditorState prefs;
    prefs.showSplash = cbx::kFalse;
    prefs.songTitle = "Morning in Town";
    // Without it the pictures only lose the title; they are still taken.
    (void)cbx::saveConfigFile(cbx::AppPaths(folder.path().toStdString()).file(cbx::kConfigFileName), prefs);

    cbx::SilentSoundPlayer sound;
    NoShell shell;
    NoDialogs dialogs;
    cbx::TimeSeededRandom random;
    cbx::Application program(cbx::Services{sound, shell, dialogs, random, cbx::AppPaths(folder.path().toStdString())});
    cbx::MainWindow &window = program.mainWindow();
    window.show();

    // A little tune over two octaves: enough for two committed lines and a current one.
    const auto &keys = cbx::keyTable();
    auto key = [&](const char *note, int octave) -> const cbx::Key * {
        for (const auto &k : keys)
            if (std::string(k.note) == note && k.octave == octave) return &k;
        return nullptr;
    };
    window.editor().duration('Q');
    const std::pair<const char *, int> tune[] = {{"C", 3}, {"E", 3}, {"G", 3}, {"C", 4}, {"G", 3},
                                                 {"E", 3}, {"F", 3}, {"A", 3}, {"C", 4}, {"F", 4},
                                                 {"D", 3}, {"G", 3}, {"B", 3}, {"D", 4}, {"C", 4}};
    for (const auto &[note, octave] : tune)
        if (const cbx::Key *k = key(note, octave)) window.editor().pressKey(*k);
    window.refresh();
    QApplication::processEvents();
    program.pianoRoll().view().fitSong(); // the whole tune in the picture

    bool ok = save(&window, QDir(out).filePath(QStringLiteral("main.png")));
    ok &= save(window.codeFrame(), QDir(out).filePath(QStringLiteral("code.png")));
    cbx::SetupForm *setup = program.frame().setupForm();
    setup->show();
    QApplication::processEvents();
    ok &= save(setup, QDir(out).filePath(QStringLiteral("setup.png")));
    return ok ? 0 : 1;
}
