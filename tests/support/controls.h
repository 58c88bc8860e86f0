#pragma once
// For window tests: windows, controls and menu entries found by their fixed objectName and
// worked as a user works them, keys typed, pictures taken, the window's thread watched.

#include "common/bytes.h"
#include "common/fileio.h"
#include "filetext.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace cbx::test {

// A control (or window, or menu entry) inside `in` by its objectName, the names the tests
// are to know them by. A missing one fails the test with its name, rather than a crash
// that names nothing.
template <class T = QWidget> T *find(const QObject *in, const char *name) {
    T *found = in ? in->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!found) QTest::qFail((std::string("no control ") + name).c_str(), __FILE__, __LINE__);
    return found;
}

// A window of its own (the tool windows, the dialogs) by its objectName; nullptr when none
// is open, which is for the test to judge.
template <class T = QWidget> T *topLevel(const char *name) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return qobject_cast<T *>(w);
    return nullptr;
}

// Carries out a menu entry of `window`. It must be there and enabled: a disabled one does
// nothing, and the test would go on as if it had done its work.
inline void trigger(const QWidget *window, const char *name) {
    auto *a = window ? window->findChild<QAction *>(QLatin1String(name)) : nullptr;
    QVERIFY2(a && a->isEnabled(), name);
    a->trigger();
}

// Clicks a button of `window` with the mouse, as a user does; it must be there and enabled.
inline void click(const QWidget *window, const char *name) {
    auto *b = window ? window->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Presses a button of a window that need not be on the screen (the button's own click(),
// which needs no place on it); it must be there and enabled.
inline void press(const QWidget *window, const char *name) {
    auto *b = window ? window->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
    QVERIFY2(b && b->isEnabled(), name);
    b->click();
}

// Types each character as a key of its own (pressed and let go), the way the piano's
// letters are played.
inline void typeKeys(QWidget *to, const char *keys) {
    for (const char *k = keys; *k; ++k) QTest::keyClick(to, *k);
}
inline void typeKeys(QWidget *to, std::initializer_list<Qt::Key> keys) {
    for (Qt::Key k : keys) QTest::keyClick(to, k);
}

// The lines a list shows, top to bottom: what the user sees of the song, not what the
// editor holds.
inline QStringList shownLines(const QListWidget &list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines;
}

// Shows `window` and waits until the system has put it on the screen, so that clicks and
// geometry mean what they say.
[[nodiscard]] inline bool shown(QWidget &window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}
// The same, and with the keyboard: keys go where its focus is.
[[nodiscard]] inline bool active(QWidget &window) {
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// Counts the turns of the window's event loop (a timer every 10 ms) while the test waits: a
// job that held the window's thread would stop the count.
class LoopTurns {
public:
    LoopTurns() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++turns_; });
        timer_.start(10);
    }
    int count() const { return turns_; }
    void restart() { turns_ = 0; }

private:
    QTimer timer_;
    int turns_ = 0;
};

// Saves a picture of the widget when CBX_SHOTS names a folder, to look at the dialogs by eye.
inline void shoot(QWidget &w, const char *name) {
    const QByteArray folder = qgetenv("CBX_SHOTS");
    if (folder.isEmpty()) return;
    w.show();
    QTest::qWait(50);
    w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace cbx::test
