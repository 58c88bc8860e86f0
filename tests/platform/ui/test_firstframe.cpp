// Work put off until a window is first drawn: it runs once, after that window's first
// paint (not at show, not for another window's paint), and never for a window gone first.

#include "platform/ui/firstframe.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace cbx;

namespace {
// An event filter that writes "paint" into the caller's log for each paint event of the object it
// is installed on. It returns false, so the event still reaches the widget and painting goes on as
// usual.
class PaintLog : public QObject {
public:
    explicit PaintLog(std::vector<std::string> &log) : log_(log) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) log_.push_back("paint");
        return false;
    }

private:
    // Held by reference, so the log must outlive the filter; the test declares it first.
    std::vector<std::string> &log_;
};
} // namespace

class TestFirstFrame : public QObject {
    Q_OBJECT

private slots:
    void runsOnceAfterTheFirstPaint() {
        QWidget other;
        QWidget window;
        window.resize(120, 80);
        std::vector<std::string> log;
        PaintLog paints(log);
        window.installEventFilter(&paints);
        afterFirstFrame(window, [&] { log.push_back("then"); });
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // Gives work wrongly tied to the other window's paint time to show itself.
        QTest::qWait(20);
        QVERIFY(log.empty());
        window.show();
        QVERIFY(log.empty());
        QTRY_VERIFY(!log.empty() && log.back() == "then");
        // If the work had run before the paint, "then" would stand first.
        QCOMPARE(log.front(), std::string("paint"));
        // Asks for another paint, which must not run the work again.
        window.update();
        QTest::qWait(50);
        QCOMPARE(std::count(log.begin(), log.end(), std::string("then")), 1);
    }

    void neverForAWindowGoneFirst() {
        int runs = 0;
        {
            auto window = std::make_unique<QWidget>();
            // The window is destroyed unshown at the end of this block, while `runs` lives on to
            // be checked.
            afterFirstFrame(*window, [&] { ++runs; });
        }
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::qWait(50);
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestFirstFrame)
#include "test_firstframe.moc"
