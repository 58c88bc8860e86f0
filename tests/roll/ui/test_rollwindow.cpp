// The piano roll in the main window: it follows the song, and is driven by keyboard alone.
#include "songedits.h"
#include "app/ui/application.h"
#include "editor/ui/songhistory.h"
#include "roll/rollhelp.h"
#include "controls.h"
#include "program.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace cbx;

// The window's settings (the roll's zoom among them) go into the program's folder, this
// test's own.
class TestRollWindow : public QObject, public test::Program {
    Q_OBJECT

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

    // The roll as text: every bar, the notes' order, the lines' marks and the end.
    static std::string rollText(const roll::RollSong &r) {
        std::string t = "end " + std::to_string(r.endTick) + "\n";
        for (const roll::Bar &b : r.bars)
            t += std::to_string(b.tick) + " " + std::to_string(b.ticks) + " " + std::to_string(b.ref.line) + ":" +
                 std::to_string(b.ref.sound) + (b.ghost ? " ghost" : "") + (b.drum ? " drum " : " row ") +
                 std::to_string(b.row) + "\n";
        for (const roll::NoteRef &n : r.order) t += std::to_string(n.line) + ":" + std::to_string(n.sound) + " ";
        for (const roll::LineMark &m : r.marks) t += "\n@" + std::to_string(m.tick) + " " + std::to_string(m.line);
        return t;
    }
    // What the roll shows is the whole song worked out afresh.
    void rollIsTheWholeSong(const char *after) {
        const roll::RollSong fresh = roll::buildRoll(app->editor().document().lines(), app->editor().currentLine(),
                                                     app->pianoRoll().startBox().value());
        QVERIFY2(rollText(view().song()) == rollText(fresh), after);
        for (std::size_t i = 0; i < view().song().order.size(); ++i)
            QVERIFY2(view().song().sound(view().song().order[i]), after);
    }

private slots:
    void init() {
        w = &startAfresh().mainWindow();
        QVERIFY(test::shown(*w));
    }
    void cleanup() { app.reset(); }

    // The roll is worked out again only from the first line changed on (or not at all past
    // what the engine read), and shows what a whole new working out shows.
    void followsEveryChangeFromTheLineThatChanged() {
        std::vector<std::string> heardWhole = {"@Music"}, cutOff = {"@Music"};
        for (int i = 0; i < 40; ++i) heardWhole.insert(heardWhole.end(), {"#PLAY icdefg", "/i/i/i"});
        for (int i = 0; cutOff.size() < 1000; ++i)
            cutOff.push_back(i % 3 == 2 ? "/i/i/i/i" : "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxxGxxx");
        for (const auto &lines : {heardWhole, cutOff}) {
            song(lines);
            rollIsTheWholeSong("loaded");
            test::typeKeys(w, {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_Space, Qt::Key_V, Qt::Key_Return, Qt::Key_B});
            rollIsTheWholeSong("keys and a commit");
            w->menu().undo->trigger();
            w->menu().undo->trigger();
            rollIsTheWholeSong("undo");
            w->menu().redo->trigger();
            rollIsTheWholeSong("redo");
            // A note in the middle of the song a semitone up, and back.
            const auto &order = view().song().order;
            view().selection().set(view().song(), {order[order.size() / 2]});
            app->pianoRoll().shiftPitch(1);
            rollIsTheWholeSong("a roll edit");
            w->menu().undo->trigger();
            rollIsTheWholeSong("its undo");
            // A line inserted near the top.
            app->editor().select(3);
            w->menu().insertLine->trigger();
            rollIsTheWholeSong("a line inserted");
        }
    }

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

    // The view follows the work: a song put in whole (a load, an import) and a note typed
    // come into sight, up and down as well as across; "Show the whole song" fits both ways.
    void theViewFollowsTheSong() {
        auto inSight = [&](const roll::Bar &b) {
            const roll::Box box = view().layout().barBox(b);
            const QRect area = view().viewport()->rect();
            return box.y >= view().layout().rulerHeight && box.y + box.h <= area.height() &&
                   box.x >= view().layout().keysWidth && box.x < area.width();
        };
        for (const char *high : {"#PLAY +++CDEFGAB", "#PLAY ---C+C+C+C+C+B"}) {
            song({"@Music", high, "/i"});
            QVERIFY2(inSight(view().song().bars.front()), high);
        }
        song({"@Music", "#PLAY +++C"});
        w->activateWindow();
        for (int i = 0; i < 40; ++i) QTest::keyClick(w, Qt::Key_Z);
        QVERIFY(inSight(view().song().bars.back()));

        QPushButton *fit = app->pianoRoll().findChild<QPushButton *>(QStringLiteral("rollFit"));
        QCOMPARE(fit->text(), QString("Show the whole song"));
        fit->click();
        for (const roll::Bar &b : view().song().bars) QVERIFY(inSight(b));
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
            // Shift widens the selection from where it began, and narrows it again.
            {Qt::Key_Right, Qt::ShiftModifier, "D octave 3, 32nd, line 1 (2 notes selected)", "#PLAY CxxxDxxx",
             "#PLAY IE"},
            {Qt::Key_End, Qt::ShiftModifier, "E octave 3, eighth, line 3 (3 notes selected)", "#PLAY CxxxDxxx",
             "#PLAY IE"},
            {Qt::Key_Left, Qt::ShiftModifier, "D octave 3, 32nd, line 1 (2 notes selected)", "#PLAY CxxxDxxx",
             "#PLAY IE"},
            {Qt::Key_Left, Qt::ShiftModifier, "C octave 3, 32nd, line 1", "#PLAY CxxxDxxx", "#PLAY IE"},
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

    // A click on empty space puts a note of that pitch there; a double click puts one only.
    void aClickOnEmptySpaceAddsANote() {
        song({"@Music", "#PLAY CDE", "/i"});
        const auto &l = view().layout();
        const int g3 = 3 * 12 + 7;
        view().ensureVisible(0, g3);
        const QPoint at(static_cast<int>(l.xOfTick(static_cast<double>(view().song().endTick) + 2)),
                        static_cast<int>(l.yOfRow(g3) + l.rowHeight / 2.0));
        const int steps = app->history().stack().count();
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(app->history().stack().count(), steps + 1);
        QCOMPARE(app->history().stack().undoText(), QString("Insert note"));
        auto rows = [&] {
            QList<int> r;
            for (const roll::Bar &b : view().song().bars) r << b.row;
            return r;
        };
        QCOMPARE(rows(), QList<int>({36, 38, 40, g3}));
        QCOMPARE(description(), QString("G octave 3, 32nd, line 1"));
        // The events of a double click as the system gives them.
        app->history().undo();
        QWidget *space = view().viewport();
        QTest::mousePress(space, Qt::LeftButton, {}, at);
        QTest::mouseRelease(space, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, space->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(space, &twice);
        QTest::mouseRelease(space, Qt::LeftButton, {}, at);
        QCOMPARE(rows(), QList<int>({36, 38, 40, g3}));
    }

    // For a screen reader: the roll is a list named "Piano roll" whose one item is the
    // selected note, in words, and has the focus while the roll has it (each move tells it
    // by a focus event of that item; the offscreen platform sends no events, so the bridge
    // is tried by hand).
    void aScreenReaderHearsTheNoteNotTheCodeLine() {
        song({"@Music", "#PLAY CxxxDxxx", "/i", "#PLAY IE"});
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        view().setFocus();
        const int current = w->codeList()->currentRow();
        QTest::keyClick(&view(), Qt::Key_Home);
        QTest::keyClick(&view(), Qt::Key_Right);
        QTest::keyClick(&view(), Qt::Key_End);
        // The list's line is selected, but its current row, which Qt tells readers as the
        // list's focus, stays until the list has the focus itself.
        QCOMPARE(w->codeList()->selectedItems().value(0), w->codeList()->item(3));
        QCOMPARE(w->codeList()->currentRow(), current);
        w->codeList()->setFocus();
        QCOMPARE(w->codeList()->currentRow(), 3);
        view().setFocus();
        QAccessibleInterface *roll = QAccessible::queryAccessibleInterface(&view());
        QCOMPARE(roll->role(), QAccessible::List);
        QCOMPARE(roll->text(QAccessible::Name), QString("Piano roll"));
        QCOMPARE(roll->childCount(), 1);
        QCOMPARE(roll->child(0)->role(), QAccessible::ListItem);
        QCOMPARE(roll->child(0)->text(QAccessible::Name), QString("E octave 3, eighth, line 3"));
        QVERIFY(roll->child(0)->state().focused);
        QCOMPARE(roll->focusChild()->text(QAccessible::Name), QString("E octave 3, eighth, line 3"));
        QCOMPARE(app->editor().document().selected(), 3); // the line followed
    }

    // Help > Keyboard lists the roll's keys, and a legend under the roll names its colours.
    void itsKeysAndColoursAreTold() {
        w->findChild<QAction *>(QStringLiteral("mnukeyboard"))->trigger();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        for (const std::string &line : roll::rollKeyBindings())
            QVERIFY2(dialogs.messages[0].text.find(line + "\n") != std::string::npos, line.c_str());
        auto *legend = app->pianoRoll().findChild<QLabel *>(QStringLiteral("rollLegend"));
        QVERIFY(legend && legend->isVisible());
        for (const roll::LegendEntry &e : roll::rollLegend()) {
            QVERIFY(legend->text().contains(QLatin1String(e.name)));
            QVERIFY(
                legend->text().contains(QString::number(e.colour & 0xffffffu, 16).rightJustified(6, QLatin1Char('0'))));
        }
    }

    // Alt+A, Alt+L and Alt+H on the selected notes, or on the selected code line; each one
    // undo step; with nothing chosen the status line says what to do.
    void chordKeys() {
        song({"@Music", "#PLAY QCEG", "/i"});
        w->activateWindow();
        view().setFocus();
        QTest::keyClick(&view(), Qt::Key_A, Qt::AltModifier);
        QVERIFY(app->pianoRoll().status().text().contains("Select notes"));
        QCOMPARE(QString::fromStdString(app->editor().document().line(1)), QString("#PLAY QCEG"));
        view().selection().all(view().song());
        view().selectionUpdated();
        QTest::keyClick(&view(), Qt::Key_A, Qt::AltModifier);
        QVERIFY2(app->pianoRoll().status().text().isEmpty(), qPrintable(app->pianoRoll().status().text()));
        QCOMPARE(view().song().order.size(), std::size_t(24)); // 24 one-tick notes
        QCOMPARE(view().selection().notes().size(), std::size_t(24));
        // Hold as one note takes them back to one note of the chord's time.
        QTest::keyClick(&view(), Qt::Key_H, Qt::AltModifier);
        QCOMPARE(QString::fromStdString(app->editor().document().line(1)), QString("#PLAY H.C"));
        app->history().undo();
        QCOMPARE(view().song().order.size(), std::size_t(24));
        app->history().undo();
        QCOMPARE(QString::fromStdString(app->editor().document().line(1)), QString("#PLAY QCEG"));
        // A code line chosen in the list, no note in the roll: the line's notes.
        view().selection().clear();
        view().selectionUpdated();
        test::change(app->editor(), [&](SongWriter &w) { w.select(1); });
        view().setFocus();
        QTest::keyClick(&view(), Qt::Key_L, Qt::AltModifier);
        QCOMPARE(int{view().song().bars.front().row}, 3 * 12 + 7); // G first, then C
        QCOMPARE(int{view().song().bars[1].row}, 3 * 12);
        QCOMPARE(view().song().order.size(), std::size_t(24));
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
        // At the default zoom, whatever zoom an earlier run kept in the settings, and in the
        // middle of tick 100, so that the pixel's rounding cannot move it.
        view().setZoom(roll::kDefaultZoom);
        const auto &l = view().layout();
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(static_cast<int>(l.xOfTick(100.5)), 4));
        QVERIFY(app->listening().isPlaying());
        QVERIFY(app->listening().position()->tick >= 99);
        app->listening().stop();
    }
};

QTEST_MAIN(TestRollWindow)
#include "test_rollwindow.moc"
