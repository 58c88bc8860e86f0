// The piano roll in the main window: it follows the song, and is driven by keyboard alone.
#include "app/ui/application.h"
#include "editor/ui/songhistory.h"
#include "fakes.h"

#include <QAction>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

using namespace cbx;

class TestRollWindow : public QObject {
    Q_OBJECT

    test::FakeSound sound;
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    test::FixedRandom random;
    std::unique_ptr<Application> app;
    MainWindow *w = nullptr;

    roll::PianoRoll &view() { return app->pianoRoll().view(); }
    void song(std::vector<std::string> lines, std::string current = "#PLAY ") {
        app->history().record(QStringLiteral("Load song"), [&] {
            app->editor().codeList.assign(std::move(lines));
            app->editor().setCurrentLine(std::move(current));
        });
    }
    QString description() { return view().accessibleDescription(); }
    QString text() {
        QString t;
        for (const auto &l : app->editor().codeList.lines()) t += QString::fromStdString(l) + QLatin1Char('\n');
        return t + QString::fromStdString(app->editor().currentLine());
    }

private slots:
    void init() {
        sound = {};
        dialogs = {};
        app = std::make_unique<Application>(Services{sound, shell, dialogs, random, AppPaths("/app")});
        w = &app->mainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanup() { app.reset(); }

    void followsTheSong() {
        QCOMPARE(view().accessibleName(), QString("Piano roll"));
        QVERIFY(view().song().bars.empty());
        song({"@Music", "#PLAY CDE", "/i"});
        QCOMPARE(view().song().bars.size(), std::size_t(3));
        // A key press writes into the current line: its note shows at once.
        QTest::keyClick(w, Qt::Key_Z);
        QCOMPARE(view().song().bars.size(), std::size_t(4));
        QCOMPARE(view().song().bars.back().ref.line, roll::kCurrentLine);
        app->history().undo();
        QCOMPARE(view().song().bars.size(), std::size_t(3));
        // The start box draws the song for another start of the game clock.
        app->pianoRoll().startBox().setValue(40);
        QCOMPARE(view().song().start, 40);
        // The selected code line's notes are drawn highlighted.
        app->editor().codeList.select(1);
        QCOMPARE(view().render(QSize(10, 10)).isNull(), false);
    }
};

QTEST_MAIN(TestRollWindow)
#include "test_rollwindow.moc"
