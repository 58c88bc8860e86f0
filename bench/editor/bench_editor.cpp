// Prints: the time from a key click to the note in the current line (silent player,
// 1,000 clicks: median and 99th percentile), and the time from process start to the
// main window shown and to its first frame (offscreen, 40 starts), the program started as
// it starts itself (its sound, the quit signals, then after the first frame its sound
// system, MIDI input opened on its thread, the start-up questions), beside a bare Qt
// window's in the same run: once with no JACK server, once with one of its own.

#include "app/configfile.h"
#include "app/ui/application.h"
#include "app/version.h"
#include "bench/bestof.h"
#include "common/safewrite.h"
#include "fakes.h"
#include "jackserver.h"
#include "platform/sdlaudiooutput.h"
#include "platform/sdlsoundplayer.h"
#include "platform/ui/qtdialogs.h"
#include "platform/ui/qtjobrunner.h"
#include "platform/ui/qtshell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace cbx;
using bench::percentile;
using test::NoDialogs;
using test::NoShell;
using Clock = std::chrono::steady_clock;

namespace {
// Times clicks within this process, and program starts by running this same executable again. For
// a start, the parent passes its clock reading to a child on the command line; the child subtracts
// it from its own reading when the main window gets its show event, and sends the difference back
// through a pipe on its standard output. This works because the steady clock of the platform
// counts from the same origin in both processes.
double nowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// Notes when the window is shown and when it is first drawn (a widget of it painted);
// prints them with the time the work after the first frame was done, and ends the run.
class ShowWatcher : public QObject {
public:
    ShowWatcher(double startedAt, QWidget *window, bool readyWhenDrawn)
        : startedAt_(startedAt), window_(window), readyWhenDrawn_(readyWhenDrawn) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && o == window_ && shown_ < 0) shown_ = nowMs() - startedAt_;
        if (e->type() == QEvent::Paint && shown_ >= 0 && drawn_ < 0 && o->isWidgetType() &&
            static_cast<QWidget *>(o)->window() == window_) {
            drawn_ = nowMs() - startedAt_;
            if (readyWhenDrawn_) ready();
        }
        return QObject::eventFilter(o, e);
    }
    void ready() {
        std::printf("%.3f %.3f %.3f\n", shown_, drawn_, nowMs() - startedAt_);
        std::fflush(stdout);
        // Measured: no quit confirmation, no clean-up.
        _exit(0);
    }

private:
    double startedAt_;
    QWidget *window_;
    bool readyWhenDrawn_;
    double shown_ = -1, drawn_ = -1;
};

// The program started as app/main.cpp starts it, its command line aside.
int child(int argc, char **argv, double startedAt) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersionText));
    QApplication::setDesktopFileName(QStringLiteral("cantobox"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Installed, with the data of the application folder the build makes: the user's files in
    // the folders the parent named.
    const AppPaths paths = AppPaths::installed(CBX_APP_DIR, CBX_APP_DIR, false, PathEnvironment::ofProcess());
    SdlSoundPlayer sound;
    QtDialogs dialogs(paths.configFile().parent_path() / kSettingsFileName);
    for (const std::filesystem::path &folder :
         {paths.configFile().parent_path(), paths.dataFolder(), dialogs.lastFolder()})
        if (!folder.empty()) removeStaleTemporariesIn(folder);
    QtShell shell;
    TimeSeededRandom random;
    QtJobRunner jobs;
    Application program(Services{sound, shell, dialogs, random, paths}, &jobs);
    program.endOnQuitSignals();
    program.listening().setOutputFactory([] { return std::make_unique<SdlAudioOutput>(); });
    ShowWatcher watcher(startedAt, &program.mainWindow(), false);
    program.showAtStartup();
    program.afterFirstFrame([&] {
        sound.prepare();
        program.startMidi();
        program.greet(std::nullopt);
        watcher.ready();
    });
    return app.exec();
}

// A bare Qt window of the main window's size, for the measure to compare with.
int bareChild(int argc, char **argv, double startedAt) {
    QApplication app(argc, argv);
    QWidget w;
    w.resize(600, 700);
    ShowWatcher watcher(startedAt, &w, true);
    w.show();
    return app.exec();
}

void clicks(int argc, char **argv) {
    QApplication app(argc, argv);
    SilentSoundPlayer sound;
    NoShell shell;
    NoDialogs dialogs;
    TimeSeededRandom random;
    Application program(Services{sound, shell, dialogs, random, AppPaths("/nonexistent")});
    MainWindow &w = program.mainWindow();
    w.show();
    const char *keys[] = {"Command31", "touche3", "Command9", "Command47", "Command37", "diese2"};
    std::vector<double> times;
    for (int i = 0; i < 1000; ++i) {
        auto *b = w.findChild<QAbstractButton *>(QLatin1String(keys[i % 6]));
        const auto t0 = Clock::now();
        b->click();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (i % 50 == 0) app.processEvents();
    }
    std::printf("key click to note (1000 clicks, silent player): median %.1f us, p99 %.1f us, max %.1f us"
                " (goal: p99 <= 1000 us); %d code lines at the end\n",
                percentile(times, 0.5), percentile(times, 0.99), percentile(times, 1.0), w.editor().document().count());
}

struct Start {
    double shown = 0, drawn = 0, ready = 0;
};

std::vector<Start> startTimes(const char *self, const char *mode) {
    std::vector<Start> times;
    for (int run = 0; run < 10; ++run) {
        int fds[2];
        if (pipe(fds) != 0) return times;
        const double t0 = nowMs();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            const std::string t = std::to_string(t0);
            execl(self, self, mode, t.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[96] = {};
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        Start s;
        if (n > 0 && std::sscanf(buf, "%lf %lf %lf", &s.shown, &s.drawn, &s.ready) == 3) times.push_back(s);
    }
    return times;
}

void starts(const char *self, const char *what) {
    // Taken in turns, so that both see the same load.
    std::vector<double> shown, drawn, ready, bareShown, bareDrawn;
    for (int round = 0; round < 4; ++round) {
        for (const Start &s : startTimes(self, "--child")) {
            shown.push_back(s.shown);
            drawn.push_back(s.drawn);
            ready.push_back(s.ready);
        }
        for (const Start &s : startTimes(self, "--bare")) {
            bareShown.push_back(s.shown);
            bareDrawn.push_back(s.drawn);
        }
    }
    if (shown.empty() || bareShown.empty()) {
        std::printf("process start to main window, %s: could not measure\n", what);
        return;
    }
    std::printf("process start to main window, %s (offscreen, %zu starts): shown median %.1f ms, first frame median "
                "%.1f ms (max %.1f ms; goal: <= 300 ms); sound, MIDI input and the start-up questions done after it: "
                "median %.1f ms\n",
                what, shown.size(), percentile(shown, 0.5), percentile(drawn, 0.5), percentile(drawn, 1.0),
                percentile(ready, 0.5));
    std::printf("  a bare Qt window in the same run: shown median %.1f ms, first frame %.1f ms; the main window "
                "takes %.2fx as long to be shown, %.2fx to its first frame (goal: <= 1.5x)\n",
                percentile(bareShown, 0.5), percentile(bareDrawn, 0.5),
                percentile(shown, 0.5) / percentile(bareShown, 0.5),
                percentile(drawn, 0.5) / percentile(bareDrawn, 0.5));
}

double loadAverage() {
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}
} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(1, argv, std::atof(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0) return bareChild(1, argv, std::atof(argv[2]));
    std::printf("load average %.2f\n", loadAverage());
    clicks(1, argv);
    // The starts are a returning user's: preferences kept (no splash), in folders of this run.
    char folder[] = "/tmp/cbx-bench-editor-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string config = std::string(folder) + "/config", data = std::string(folder) + "/data";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::filesystem::create_directories(config + "/cantobox");
    EditorState returning;
    returning.showSplash = kFalse;
    if (!saveConfigFile(config + "/cantobox/cantobox.cfg", returning)) return 1;
    // No server by the name the program asks for: MIDI input finds none and looks again later.
    const std::string none = "cbx-bench-none-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", none.c_str(), 1);
    starts(argv[0], "no JACK server");
    test::JackServer jackd; // sets JACK_DEFAULT_SERVER, for the starts to find it
    if (jackd.start())
        starts(argv[0], "a JACK server running");
    else
        std::printf("process start with a JACK server: jackd did not start: %s\n", jackd.log().c_str());
    std::printf("load average %.2f\n", loadAverage());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
