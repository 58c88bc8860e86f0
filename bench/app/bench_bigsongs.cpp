// Prints, for songs of 1,000, 10,000 and 32,767 lines opened in the main window (offscreen,
// through File > Open's own path): the time until every line is listed, and the longest
// stretch in which the window handled no event (goal: the list within 1 s, no stretch
// over 100 ms).

#include "app/ui/application.h"
#include "bench/deafness.h"
#include "fakes.h"
#include "files/songfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace cbx;
using test::NoDialogs;
using test::NoShell;

using bench::Deafness;

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    SilentSoundPlayer sound;
    NoShell shell;
    NoDialogs dialogs;
    TimeSeededRandom random;
    Application program(Services{sound, shell, dialogs, random, AppPaths("/nonexistent")});
    MainWindow &w = program.mainWindow();
    w.show();
    qapp.processEvents();
    QListWidget *list = w.codeList();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "cbx-bench-bigsongs";
    std::filesystem::create_directories(folder);
    for (int lines : {1000, 10000, 32767}) {
        Song song;
        song.title = "Big";
        song.lines = {"@Music"};
        for (int i = 1; i < lines; ++i) song.lines.push_back(i % 2 ? "#play icdefgab+c" : "/i");
        const std::filesystem::path file = folder / ("big" + std::to_string(lines) + ".cbx");
        if (const auto written = writeSongFile(file, song); !written) {
            std::printf("%d lines: cannot write the song: %s\n", lines, written.message().c_str());
            continue;
        }
        w.Fnew();
        qapp.processEvents();
        Deafness deaf;
        deaf.start();
        QElapsedTimer t;
        t.start();
        bool opened = false;
        QTimer::singleShot(0, [&] {
            program.files().openSong(file.string());
            opened = true;
        });
        while (!opened || (list && list->count() < lines)) qapp.processEvents(QEventLoop::AllEvents, 5);
        const qint64 listed = t.elapsed();
        // What the window does once the lines are in (layout, painting) counts too.
        for (int i = 0; i < 20; ++i) qapp.processEvents(QEventLoop::AllEvents, 5);
        std::printf("open a %5d-line song: every line listed in %lld ms, longest stretch without events %lld ms"
                    " (goal: <= 1000 ms, <= 100 ms)\n",
                    lines, static_cast<long long>(listed), static_cast<long long>(deaf.longestMs()));
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
