// Prints, for thirty quick keys typed with Quick entry off (offscreen, each key sound a
// quarter of a second, as the shipped ones are): the longest stretch in which the window's
// thread handled no event (goal: under 100 ms), and when the last note was written.
// The keys come from another thread, 60 ms apart, as a fast typist's reach the window.

#include "app/ui/application.h"
#include "bench/deafness.h"
#include "fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QKeyEvent>
#include <QListWidget>
#include <QUndoStack>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace cbx;

namespace {
// A sound device whose every sound lasts a quarter of a second.
class QuarterSecondSounds : public SoundPlayer {
public:
    static constexpr std::chrono::milliseconds kLength{250};
    void playSync(const std::string &) override { std::this_thread::sleep_for(kLength); }
    void playAsync(const std::string &) override {}
};
} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    QuarterSecondSounds sound;
    test::NoShell shell;
    test::NoDialogs dialogs;
    TimeSeededRandom random;
    Application program(Services{sound, shell, dialogs, random, AppPaths("/nonexistent")});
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
    for (int i = 0; i < 20; ++i) qapp.processEvents(QEventLoop::AllEvents, 5);
    std::printf("thirty quick keys, Quick entry off: %d of %d notes written, the last after %lld ms; "
                "longest stretch without events %lld ms (goal: < 100 ms)\n",
                steps.count(), count, static_cast<long long>(last), static_cast<long long>(deaf.longestMs()));
    return 0;
}
