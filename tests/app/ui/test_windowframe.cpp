// The frameless main window's own frame: moved by a drag of its background (never by a
// quick click), kept on screen, minimized by its control, made taller at its top edge.

#include "songedits.h"
#include "app/ui/application.h"
#include "app/ui/windowframe.h"
#include "controls.h"
#include "program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <map>

using namespace cbx;

namespace {
void send(QWidget *to, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(to->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}
// Press at `from`, move through `path` with the button held, release at the last point.
void drag(QWidget *on, QPoint from, const std::vector<QPoint> &path) {
    send(on, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (const QPoint &p : path) send(on, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    send(on, QEvent::MouseButtonRelease, path.empty() ? from : path.back(), Qt::LeftButton, Qt::NoButton);
}
} // namespace

class TestWindowFrame : public QObject, public test::Program {
    Q_OBJECT

    MainWindow *w = nullptr;

    // The program (again) in the test's folder, its window on the screen; in place of the
    // kit's start(), which shows nothing.
    void start() {
        w = &Program::start().mainWindow();
        QVERIFY(test::shown(*w));
    }
    QRect screen() const { return w->screen()->availableGeometry(); }
    // A point of the content area's own background, in global coordinates.
    QPoint background() const {
        const QPoint at(530, 350);
        if (w->contentArea()->childAt(at)) qWarning("not background");
        return w->contentArea()->mapToGlobal(at);
    }

private slots:
    void init() {
        folder = std::make_unique<test::ProgramFolder>();
        start();
        // Without the roll the window fits the test screen, so its moves are not clamped.
        w->showPianoRoll(false);
        w->move(100, 40);
    }
    void cleanup() { app.reset(); }

    void aQuickClickOrATrembleMovesNothing() {
        const QPoint at = background();
        QWidget *area = w->contentArea();
        drag(area, at, {});
        // The pointer goes on without the button: the window does not follow it.
        send(area, QEvent::MouseMove, at + QPoint(-300, 200), Qt::NoButton, Qt::NoButton);
        QCOMPARE(w->pos(), QPoint(100, 40));
        // Less than the desktop's drag distance with the button held.
        const int d = QApplication::startDragDistance();
        drag(area, at, {at + QPoint(d / 2, 0), at + QPoint(0, d - 1 - d / 2)});
        QCOMPARE(w->pos(), QPoint(100, 40));
    }

    void aDragMovesTheWindowFromItsBackgroundMenuBarAndStatusLine() {
        const QPoint at = background();
        drag(w->contentArea(), at, {at + QPoint(-5, 5), at + QPoint(-50, 30), at + QPoint(-60, 40)});
        QCOMPARE(w->pos(), QPoint(40, 80));
        // The pointer moving on after the release moves nothing.
        send(w->contentArea(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QCOMPARE(w->pos(), QPoint(40, 80));

        QMenuBar *bar = w->menuBar();
        const QPoint free(bar->width() / 2, bar->height() / 2);
        QVERIFY(!bar->actionAt(free));
        drag(bar, bar->mapToGlobal(free), {bar->mapToGlobal(free) + QPoint(30, 0)});
        QCOMPARE(w->pos(), QPoint(70, 80));
        QStatusBar *status = w->statusBar();
        const QPoint foot = status->mapToGlobal(QPoint(status->width() - 3, status->height() / 2));
        drag(status, foot, {foot + QPoint(0, -20)});
        QCOMPARE(w->pos(), QPoint(70, 60));
        // A menu's title is no background: it opens its menu, it moves nothing.
        const QPoint file = bar->actionGeometry(bar->actions().first()).center();
        drag(bar, bar->mapToGlobal(file), {bar->mapToGlobal(file) + QPoint(40, 0)});
        QCOMPARE(w->pos(), QPoint(70, 60));
        if (QWidget *menu = QApplication::activePopupWidget()) menu->close();
    }

    void aDragTowardTheScreensEdgeStopsWithTheWindowOnIt() {
        const QPoint at = background();
        drag(w->contentArea(), at, {at + QPoint(-20, 0), at + QPoint(-2000, -1500)});
        QCOMPARE(w->frameGeometry().topLeft(), screen().topLeft()); // the menus stay in reach
        const QPoint again = background();
        drag(w->contentArea(), again, {again + QPoint(20, 0), again + QPoint(3000, 3000)});
        QCOMPARE(w->frameGeometry().bottomRight(), screen().bottomRight());

        // A window larger than the screen keeps its top-left corner, and so its menus, on it.
        const QRect area(0, 0, 800, 600);
        QCOMPARE(keptOnScreen(QRect(-136, 500, 900, 700), area), QRect(0, 0, 900, 700));
        QCOMPARE(keptOnScreen(QRect(10, 20, 300, 200), area), QRect(10, 20, 300, 200));
    }

    void theMinimizeControlMinimizes() {
        auto *minimize = w->menuBar()->findChild<QToolButton *>(QStringLiteral("minimize"));
        QVERIFY(minimize && minimize->isVisible());
        QCOMPARE(minimize->accessibleName(), QStringLiteral("Minimize"));
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint); // the desktop's shortcut may too
        QTest::mouseClick(minimize, Qt::LeftButton);
        QTRY_VERIFY(w->isMinimized());
    }

    void theTopEdgeAddsCodeLinesAndLeavesThePianoAndButtonsInPlace() {
        w->showPianoRoll(true);
        w->move(100, 300);
        auto *edge = w->findChild<QWidget *>(QStringLiteral("windowTopEdge"));
        QVERIFY(edge && edge->isVisible());
        QCOMPARE(edge->geometry(), QRect(0, 0, w->width(), TopEdge::kThickness));
        std::map<QWidget *, QPoint> places; // every key and button, from the window's top-left
        for (QAbstractButton *b : w->contentArea()->findChildren<QAbstractButton *>())
            places[b] = b->mapTo(w, QPoint(0, 0));
        QVERIFY(places.size() > 60);
        QListWidget *list = w->codeList();
        for (int i = 0; i < 40; ++i) test::change(app->editor(), [&](SongWriter &w) { w.append("#PLAY c"); });
        const int row = list->sizeHintForRow(0);
        const int rowsBefore = list->viewport()->height() / row;
        const QRect before = w->frameGeometry();
        QWidget *roll = w->pianoRoll();
        const int rollHeight = roll->height();

        const QPoint grip = edge->mapToGlobal(QPoint(edge->width() / 2, 2));
        drag(edge, grip, {grip + QPoint(0, -60), grip + QPoint(3, -150)});
        QCOMPARE(w->codeFrameExtra(), 150);
        QCOMPARE(w->frameGeometry().height(), before.height() + 150);
        QCOMPARE(w->frameGeometry().bottom(), before.bottom()); // it grew upward
        QVERIFY(list->viewport()->height() / row >= rowsBefore + 150 / row);
        for (const auto &[b, at] : places) QCOMPARE(b->mapTo(w, QPoint(0, 0)), at);
        QCOMPARE(roll->height(), rollHeight);

        // Dragged far up it stops with the window's top at the screen's top; down, it
        // shrinks back to the drawn size and no further.
        const QPoint top = edge->mapToGlobal(QPoint(20, 2));
        drag(edge, top, {top + QPoint(0, -5000)});
        QCOMPARE(w->frameGeometry().top(), screen().top());
        const QPoint down = edge->mapToGlobal(QPoint(20, 2));
        drag(edge, down, {down + QPoint(0, 5000)});
        QCOMPARE(w->codeFrameExtra(), 0);
        for (const auto &[b, at] : places) QCOMPARE(b->mapTo(w, QPoint(0, 0)), at);

        // The roll's handle still makes the roll, and the window, taller below, as far as
        // the screen's foot.
        auto *handle = w->findChild<QWidget *>(QStringLiteral("rollSplitter"));
        w->move(w->x(), screen().top());
        const int room = screen().bottom() - w->frameGeometry().bottom();
        QVERIFY2(room > 40, qPrintable(QString::number(room)));
        const QPoint h = handle->mapToGlobal(QPoint(handle->width() / 2, 2));
        drag(handle, h, {h + QPoint(0, 40)});
        QCOMPARE(roll->height(), rollHeight + 40);
        QCOMPARE(w->codeFrameExtra(), 0);
        const QPoint further = handle->mapToGlobal(QPoint(handle->width() / 2, 2));
        drag(handle, further, {further + QPoint(0, 3000)});
        QCOMPARE(w->frameGeometry().bottom(), screen().bottom());
        drag(handle, further, {further + QPoint(0, -3000)});
        QCOMPARE(roll->height(), 90); // the roll's least

        // The height chosen is kept for the next start.
        w->move(w->x(), 200);
        const QPoint again = edge->mapToGlobal(QPoint(20, 2));
        drag(edge, again, {again + QPoint(0, -90)});
        QCOMPARE(w->codeFrameExtra(), 90);
        app.reset();
        start();
        QCOMPARE(w->codeFrameExtra(), 90);
        QCOMPARE(w->codeList()->height(), 168 + 90);
    }

    // The width given at the right edge and the maximized state are kept for the next start;
    // a width kept on a larger screen is brought within this one.
    void theWidthAndTheMaximizedStateAreKept() {
        w->move(0, 40);
        auto *edge = w->findChild<QWidget *>(QStringLiteral("windowRightEdge"));
        QVERIFY(edge);
        const QPoint grip = edge->mapToGlobal(QPoint(2, 20));
        drag(edge, grip, {grip + QPoint(60, 0), grip + QPoint(150, 0)});
        QCOMPARE(w->widthExtra(), 150);
        const int narrowest = w->frameGeometry().width() - 150;
        app.reset();
        start();
        QCOMPARE(w->widthExtra(), 150);
        QVERIFY(!w->maximized());

        w->findChild<QAction *>(QStringLiteral("mnumaximize"))->trigger();
        app.reset();
        start();
        QVERIFY(w->maximized());
        QCOMPARE(w->frameGeometry(), screen());
        w->findChild<QToolButton *>(QStringLiteral("maximize"))->click();
        QCOMPARE(w->widthExtra(), 150); // back to the width kept
        app.reset();
        start();
        QVERIFY(!w->maximized());

        // Kept on a wider screen, or typed by hand.
        app.reset();
        std::ofstream(*folder / kSettingsFileName, std::ios::app) << "window/widthExtra = 6000\n";
        start();
        QCOMPARE(w->frameGeometry().width(), screen().width());
        QCOMPARE(w->widthExtra(), screen().width() - narrowest);

        // The roll's zoom is kept once the wheel rests, or at the end of the run.
        app->pianoRoll().view().setZoom(7.5);
        app->pianoRoll().view().setZoom(9);
        app.reset();
        start();
        QCOMPARE(app->pianoRoll().view().zoom(), 9.0);
    }

    // Kept on a taller screen: the roll and the code frame give up their growth as far as
    // this one needs (not below the defaults), and keep it for the taller screen.
    void heightKeptOnATallerScreenIsGivenUpForThisOne() {
        app.reset();
        std::filesystem::remove(*folder / kSettingsFileName);
        start();
        const int defaults = w->frameGeometry().height(); // roll 230 high, code frame as drawn
        app.reset();
        std::ofstream(*folder / kSettingsFileName) << "roll/height = 900\nwindow/codeFrameExtra = 600\n";
        start();
        QCOMPARE(w->frameGeometry().height(), std::max(defaults, screen().height()));
        QVERIFY(w->pianoRoll()->height() >= 230);
        QVERIFY(w->codeFrameExtra() < 600);
        // Given up for this screen only.
        SettingsStore kept(*folder / kSettingsFileName);
        QVERIFY(kept.load());
        QCOMPARE(kept.whole(setting::rollHeight), 900);
        QCOMPARE(kept.whole(setting::codeFrameExtra), 600);
    }

    void aSettingThatCannotBeUsedIsNamedAtStartAndTakesItsDefault() {
        app.reset();
        std::ofstream(*folder / kSettingsFileName) << "window/codeFrameExtra = tall\nwindow/widthExtra = 20\n";
        dialogs.messages.clear();
        start();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY2(dialogs.messages[0].text.find("window/codeFrameExtra") != std::string::npos,
                 dialogs.messages[0].text.c_str());
        QCOMPARE(w->codeFrameExtra(), 0);
        QCOMPARE(w->widthExtra(), 20);
    }
};

QTEST_MAIN(TestWindowFrame)
#include "test_windowframe.moc"
