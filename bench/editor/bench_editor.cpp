// Prints: the time from a key click to the note in the current line (silent player,
// 1,000 clicks: median and 99th percentile), and the time from process start to the
// main window shown (offscreen, 20 starts).

#include "app/ui/application.h"
#include "bench/bestof.h"
#include "fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
double nowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

class ShowWatcher : public QObject {
public:
    double startedAt;
    explicit ShowWatcher(double t) : startedAt(t) {}
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show) {
            std::printf("%.3f\n", nowMs() - startedAt);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return QObject::eventFilter(o, e);
    }
};

int child(int argc, char **argv, double startedAt) {
    QApplication app(argc, argv);
    SilentSoundPlayer sound;
    NoShell shell;
    NoDialogs dialogs;
    TimeSeededRandom random;
    Application program(Services{sound, shell, dialogs, random, AppPaths::ofExecutable(argv[0])});
    MainWindow &w = program.mainWindow();
    ShowWatcher watcher(startedAt);
    w.installEventFilter(&watcher);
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

void starts(const char *self) {
    std::vector<double> times;
    for (int run = 0; run < 20; ++run) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const double t0 = nowMs();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            const std::string t = std::to_string(t0);
            execl(self, self, "--child", t.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[64] = {};
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (n > 0) times.push_back(std::atof(buf));
    }
    if (times.empty()) {
        std::printf("process start to main window shown: could not measure\n");
        return;
    }
    std::printf("process start to main window shown (offscreen, %zu starts): median %.1f ms, max %.1f ms"
                " (goal: <= 300 ms)\n",
                times.size(), percentile(times, 0.5), percentile(times, 1.0));
}
} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(1, argv, std::atof(argv[2]));
    clicks(1, argv);
    starts(argv[0]);
    return 0;
}
