// The piano roll in the main window: it follows the song, and is driven by keyboard alone.
#include "songedits.h"
#include "app/ui/application.h"
#include "editor/ui/songhistory.h"
#include "fakes.h"
#include "tempdir.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QTest>

using namespace cbx;

class TestRollWindow : public QObject {
    Q_OBJECT

    test::FakeSound sound;
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    test::FixedRandom random;
    // The window's settings (the roll's zoom among them) go into a folder of this test's own.
    std::unique_ptr<test::TempDir> folder;
    std::unique_ptr<Application> app;
    MainWindow *w = nullptr;

    roll::PianoRoll &view() { return app->pianoRoll().view(); }
    void song(std::vector<std::string> lines, std::string current = "#PLAY ") {
        test::step(app->editor(), "Load song", [&] {
            test::change(app->editor(), [&](SongWriter &w) { w.assign(std::move(lines)); });
            test::change(app->editor(), [&](SongWriter &w) { w.setCurrentLine(std::move(current)); });
        });
    }
    QString description() { return view().accessibleDescription(); }
    QString text() {
        QString t;
        for (const auto &l : app->editor().document().lines()) t += QString::fromStdString(l) + QLatin1Char('\n');
        return t + QString::fromStdString(app->editor().currentLine());
    }

private slots:
    void init() {
        sound = {};
        dialogs = {};
        folder = std::make_unique<test::TempDir>();
        app = std::make_unique<Application>(Services{sound, shell, dialogs, random, AppPaths(folder->path().string())});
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
        test::change(app->editor(), [&](SongWriter &w) { w.select(1); });
        QCOMPARE(view().render(QSize(10, 10)).isNull(), false);
    }

    // A long song's roll is worked out off the window's thread: it comes in later, an older
    // one never overtakes a newer one, and an edit or a picture waits for the newest.
    void aLongSongIsDrawnAwayFromTheWindowsThread() {
        std::vector<std::string> longSong{"@Music"};
        for (std::size_t i = 1; i < roll::RollPanel::kDrawnAwayFrom; i += 2)
            longSong.insert(longSong.end(), {"#PLAY C", "/i"});
        song(longSong);
        QTRY_COMPARE(view().song().bars.size(), roll::RollPanel::kDrawnAwayFrom / 2);
        song(longSong); // nothing changes: no step
        longSong.push_back("#PLAY D");
        song(longSong);                      // worked out away...
        song({"@Music", "#PLAY CDE", "/i"}); // ...and overtaken by a short song, drawn at once
        QCOMPARE(view().song().bars.size(), std::size_t(3));
        QTest::qWait(100);
        QCOMPARE(view().song().bars.size(), std::size_t(3));
        song(longSong);
        app->pianoRoll().copyNotes(); // an edit: the roll is the song's first
        QCOMPARE(view().song().bars.size(), roll::RollPanel::kDrawnAwayFrom / 2 + 1);
    }

    // Tab reaches the view; every step is read back from its accessible description.
    void drivenByKeyboardAlone() {
        song({"@Music", "#PLAY CxxxDxxx", "/i", "#PLAY IE"});
        w->activateWindow();
        w->codeList()->setFocus();
        for (int i = 0; i < 12 && !view().hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(view().hasFocus());
        QCOMPARE(description(), QString("no note selected"));
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            const char *description;
            const char *line1, *line3;
        };
        const Step steps[] = {
            {Qt::Key_Home, {}, "C octave 3, 32nd, line 1", "#PLAY CxxxDxxx", "#PLAY IE"},
            {Qt::Key_Up, {}, "C# octave 3, 32nd, line 1", "#PLAY C#xxxDxxx", "#PLAY IE"},
            {Qt::Key_Right, {}, "D octave 3, 32nd, line 1", "#PLAY C#xxxDxxx", "#PLAY IE"},
            // The next note is selected after Delete.
            {Qt::Key_Delete, {}, "E octave 3, eighth, line 3", "#PLAY C#xxx", "#PLAY IE"},
            {Qt::Key_End, {}, "E octave 3, eighth, line 3", "#PLAY C#xxx", "#PLAY IE"},
            {Qt::Key_5, Qt::AltModifier, "E octave 3, half, line 3", "#PLAY C#xxx", "#PLAY HE"},
            {Qt::Key_Z, Qt::ControlModifier, "E octave 3, eighth, line 3", "#PLAY C#xxx", "#PLAY IE"},
        };
        for (const Step &s : steps) {
            QTest::keyClick(&view(), s.key, s.mods);
            QCOMPARE(description(), QString(s.description));
            QCOMPARE(QString::fromStdString(app->editor().document().line(1)), QString(s.line1));
            QCOMPARE(QString::fromStdString(app->editor().document().line(3)), QString(s.line3));
            QVERIFY(view().hasFocus());
        }
        // The selected note's line is selected in the list; the keys never reached the piano.
        QCOMPARE(app->editor().document().selected(), 3);
        QCOMPARE(QString::fromStdString(app->editor().currentLine()), QString("#PLAY "));
        QVERIFY(sound.played.empty() && sound.started.empty());
    }

    // With a note selected and the view focused, a piano key inserts after it; a refused
    // edit says why in the status line and changes nothing.
    void keysInsertAndRefusalsSayWhy() {
        song({"@Music", "#PLAY C", "/i", "#if not alligned #play D"}, "#PLAY +++B");
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        view().setFocus();
        QTest::keyClick(&view(), Qt::Key_Home);
        QTest::keyClick(&view(), Qt::Key_Z); // C of the keyboard's lower row
        QCOMPARE(QString::fromStdString(app->editor().document().line(1)), QString("#PLAY C-Cxxx"));
        QCOMPARE(description(), QString("C octave 2, 32nd, line 1"));
        QCOMPARE(sound.played.size() + sound.started.size(), std::size_t(1)); // the key sounds
        QTest::keyClick(&view(), Qt::Key_End);
        QCOMPARE(description(), QString("B octave 6, 32nd, current line"));
        const QString before = text();
        QTest::keyClick(&view(), Qt::Key_Up);
        QCOMPARE(text(), before);
        QVERIFY(app->pianoRoll().status().text().contains("outside ZZT's octaves"));
        // Without a selection the keys write into the current line as always.
        view().selection().clear();
        view().selectionUpdated();
        QTest::keyClick(&view(), Qt::Key_Z);
        QVERIFY(QString::fromStdString(app->editor().currentLine()).endsWith("Cxxx"));
    }

    void showAndHideKeepTheHeight() {
        QAction *show = w->menu().showRoll;
        QVERIFY(show->isChecked());
        const int tall = w->height();
        show->trigger();
        QVERIFY(!w->pianoRoll()->isVisible());
        QVERIFY(w->height() < tall);
        show->trigger();
        QCOMPARE(w->height(), tall);
        w->setPianoRollHeight(300);
        QCOMPARE(w->pianoRoll()->height(), 300);
    }

    // The picture the view paints shows the bars, the ghosts and the gaps where the layout
    // puts them.
    void paintedPixels() {
        const std::string wide = "#PLAY " + std::string(50, 'C');
        const roll::RollSong r =
            roll::buildRoll({"@Music", "#PLAY QC", "/i/i/i/i/i/i/i/i/i/i", wide, "#PLAY " + std::string(50, 'D'),
                             "#PLAY " + std::string(50, 'E'), "/i"},
                            "#PLAY ", 1);
        QVERIFY(!r.gaps.empty());
        roll::RollLayout l;
        l.fit(r);
        l.zoom = 2;
        l.scrollY = (l.highRow - 52) * l.rowHeight;
        roll::RollSelection selection;
        selection.select({3, 0});
        const QImage image = [&] {
            QImage i(1600, 300, QImage::Format_ARGB32);
            QPainter p(&i);
            roll::paintRoll(p, r, l, {&selection, 1, 4.0, 0}, i.size());
            return i;
        }();
        auto at = [&](const roll::Box &b, double fx = 0.5) {
            return image.pixel(static_cast<int>(b.x + b.w * fx), static_cast<int>(b.y + b.h / 2)) | 0xff000000u;
        };
        int ghosts = 0;
        for (const roll::Bar &b : r.bars) {
            const roll::Box box = l.barBox(b);
            if (box.x + box.w >= 1600) continue;
            if (b.ghost) {
                // Hatched: the ghost colour on its edge, the background shows between the lines.
                QCOMPARE(image.pixel(static_cast<int>(box.x), static_cast<int>(box.y + 2)) | 0xff000000u,
                         roll::colours::kGhost);
                ++ghosts;
            } else if (b.ref == roll::NoteRef{3, 0}) {
                QCOMPARE(at(box), roll::colours::kSelected);
            } else if (b.ref.line == 1) {
                QCOMPARE(at(box, 0.75), roll::colours::kHighlighted);
            } else {
                QCOMPARE(at(box), roll::colours::kNote);
            }
        }
        QVERIFY(ghosts > 0);
        const roll::Gap &g = r.gaps.front();
        const double gx = l.xOfTick(static_cast<double>(g.tick) + static_cast<double>(g.ticks) / 2);
        QCOMPARE(image.pixel(static_cast<int>(gx), 290) | 0xff000000u, roll::colours::kGap);
        QCOMPARE(image.pixel(static_cast<int>(l.xOfTick(4)), 200) | 0xff000000u, roll::colours::kPlayhead);
    }

    // During F5 the playhead runs on the listening clock; a click on the ruler plays from there.
    void playheadAndRuler() {
        song({"@Music", "#PLAY WCDEFGAB", "/i"});
        app->pianoRoll().updatePlayhead();
        QVERIFY(!view().playhead());
        app->listening().playFromSelection();
        QTest::qWait(150);
        app->pianoRoll().updatePlayhead();
        QVERIFY(view().playhead());
        QVERIFY(*view().playhead() > 0);
        app->listening().stop();
        app->pianoRoll().updatePlayhead();
        QVERIFY(!view().playhead());
        const auto &l = view().layout();
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(static_cast<int>(l.xOfTick(100)), 4));
        QVERIFY(app->listening().isPlaying());
        QVERIFY(app->listening().position()->tick >= 99);
        app->listening().stop();
    }
};

QTEST_MAIN(TestRollWindow)
#include "test_rollwindow.moc"
