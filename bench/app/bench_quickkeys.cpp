// Prints, for thirty quick keys typed with Quick entry off (offscreen, each key sound a
// quarter of a second, as the shipped ones are): the longest stretch in which the window's
// thread handled no event (goal: under 100 ms), when the last note was written, and how long
// a written note waited for the recovery copy at most (goal: a second).
// The keys come from another thread, 60 ms apart, as a fast typist's reach the window.

#include "app/ui/application.h"
#include "bench/deafness.h"
#include "editor/ui/songhistory.h"
#include "fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QUndoStack>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

using namespace cbx;

namespace {
// A sound device whose every sound lasts a quarter of a second.
class QuarterSecondSounds : public SoundPlayer {
public:
    static constexpr std::chrono::milliseconds kLength{250};
    void playSync(const std::string &) override { std::this_thread::sleep_for(kLength); }
    std::chrono::milliseconds playAsync(const std::string &) override { return kLength; }
};
} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    QuarterSecondSounds sound;
    test::NoShell shell;
    test::NoDialogs dialogs;
    TimeSeededRandom random;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "cbx-bench-quickkeys";
    std::filesystem::create_directories(folder);
    Application program(Services{sound, shell, dialogs, random, AppPaths(folder)});
    program.setQuickEntry(false);
    MainWindow &w = program.mainWindow();
    w.show();
    QApplication::setActiveWindow(&w);
    w.codeList()->setFocus();
    for (int i = 0; i < 20; ++i) qapp.processEvents(QEventLoop::AllEvents, 5);

    const char keys[] = "QWERTYUIOPZXCVBNMQWERTYUIOPZXC";
    const int count = static_cast<int>(sizeof keys) - 1;
    QUndoStack &steps = program.history().stack();
    bench::Deafness deaf;
    deaf.start();
    QElapsedTimer clock;
    clock.start();
    // A written note waits for the copy from the first step not yet in it.
    const std::filesystem::path copy = program.recovery().file();
    std::filesystem::file_time_type copied{};
    qint64 uncopiedSince = -1, longestUncopied = 0;
    QObject::connect(&program.history(), &SongHistory::songChanged, [&] {
        if (uncopiedSince < 0) uncopiedSince = clock.elapsed();
    });
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(copy, ec);
        if (ec || time == copied) return;
        copied = time;
        if (uncopiedSince >= 0) longestUncopied = std::max(longestUncopied, clock.elapsed() - uncopiedSince);
        uncopiedSince = -1;
    });
    watch.start();
    QWidget *target = w.codeList();
    QInputDevice::primaryKeyboard(); // made here: key events made elsewhere take it
    std::thread typist([&] {
        for (int i = 0; i < count; ++i) {
            const auto key = static_cast<Qt::Key>(keys[i]);
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    });
    while (steps.count() < count && clock.elapsed() < 60000) qapp.processEvents(QEventLoop::AllEvents, 5);
    const qint64 last = clock.elapsed();
    typist.join();
    // Long enough for the last copy.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 1500) qapp.processEvents(QEventLoop::AllEvents, 5);
    if (uncopiedSince >= 0) longestUncopied = std::max(longestUncopied, clock.elapsed() - uncopiedSince);
    std::printf("thirty quick keys, Quick entry off: %d of %d notes written, the last after %lld ms; "
                "longest stretch without events %lld ms (goal: < 100 ms); a written note waited at most "
                "%lld ms for the recovery copy (goal: <= 1000 ms)\n",
                steps.count(), count, static_cast<long long>(last), static_cast<long long>(deaf.longestMs()),
                static_cast<long long>(longestUncopied));
    program.recovery().discard();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
