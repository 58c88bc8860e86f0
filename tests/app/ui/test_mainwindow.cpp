/*
 * Drives the main window with simulated clicks and keys and compares what its controls, code list
 * and editor state show afterwards. Before a test function, init() starts the program afresh and
 * turns quick entry off, so that a note is written when its sound ends; cleanup() drops the
 * application again. Clicks find their controls by object name, and the codes they write gather in
 * the nextcode label until a click on it, Insert or a full line moves them to the code list.
 * Sounds, questions and started programs land in sound, dialogs and shell, which the tests script
 * and read.
 */
#include "songedits.h"
#include "app/ui/application.h"
#include "common/ui/qtcodec.h"
#include "editor/keytable.h"
#include "editor/ui/songhistory.h"
#include "controls.h"
#include "program.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace cbx;

// QObject has to be the first base, as moc requires; test::Program brings the application, the
// window and click() as members.
class TestMainWindow : public QObject, public test::Program {
    Q_OBJECT

    MainWindow *w = nullptr;

    // Looked up by name at every call, so no pointer to a label from an earlier test is kept.
    QLabel *nextcode() { return w->findChild<QLabel *>("nextcode"); }
    QStringList lines() { return test::shownLines(*w->codeList()); }

private slots:
    // Qt Test calls this before each test function and skips that function if a check fails here.
    // The window is fetched after startAfresh(), so that w points into the program just started.
    void init() {
        startAfresh();
        // Each key waits for its sound: what is written when can be seen.
        app->setQuickEntry(false);
        w = &window();
        QVERIFY(test::shown(*w));
    }
    void cleanup() { app.reset(); }

    void captionAndGeometry() {
        QCOMPARE(w->objectName(), QString("main"));
        QCOMPARE(w->windowTitle(), QString(" Cantobox - by Varnok 1999"));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(w->contentArea()->size(), QSize(591, 446));
        struct Place {
            const char *name;
            QRect rect;
        };
        // Positions are relative to the content area. Command7 covers x 8 to 24 and Command8 x 18
        // to 26, both from y 72, so the two overlap by seven pixels.
        const Place places[] = {
            {"Command7", {8, 72, 17, 89}}, {"Command8", {18, 72, 9, 49}}, {"Command37", {552, 72, 17, 89}},
            {"diese1", {241, 72, 9, 49}},  {"newsong", {8, 8, 44, 43}},   {"preview", {536, 8, 44, 43}},
            {"Tempo", {344, 8, 44, 43}},
        };
        for (const Place &p : places) {
            auto *c = w->contentArea()->findChild<QWidget *>(p.name);
            QVERIFY2(c, p.name);
            QCOMPARE(c->geometry(), p.rect);
        }
        // Black keys lie above the white keys they overlap.
        auto *white = w->findChild<QWidget *>("Command6");
        // childAt() returns the topmost child at a point. One pixel in and five down from the
        // white key's corner, that has to be something other than the white key.
        QVERIFY(w->contentArea()->childAt(white->geometry().topLeft() + QPoint(1, 5)) != white);
    }

    // By the keyboard alone: Tab reaches the tool row, the durations, the rest and DEL
    // buttons and the piano (once: Left and Right go along its keys), Space presses what has
    // the focus; the durations are read as one choice of six; F7 previews.
    void everyControlIsReachedByTheKeyboard() {
        // Key focus needs an active window; without the wait focusWidget() could still be null.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->codeList()));
        QStringList chain;
        QList<QWidget *> keys;
        // The walk ends when Tab comes back to the code list. The limit of 80 ends it too if the
        // focus gets caught in a loop that leaves the list out.
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            if (f == w->codeList()) break;
            chain << f->objectName();
            for (const Key &k : keyTable())
                if (f->objectName() == QLatin1String(k.control)) keys << f;
        }
        for (const char *name : {"newsong", "Loadsong", "record", "tempoup", "preview", "Command49", "delnext"})
            QVERIFY2(chain.contains(QLatin1String(name)), name);
        // The durations are one stop, on the one in force; the arrows choose another.
        QCOMPARE(chain.filter(QRegularExpression(QStringLiteral("^Command5[0-5]$"))), QStringList({"Command50"}));
        // Focus is put on the duration in force, so one Down must both move it to Command51 and
        // choose that duration. The state is polled because the change may need the event loop.
        w->findChild<QPushButton *>("Command50")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("Command51"));
        QTRY_COMPARE(w->editor().state.duration, 'S');
        // One entry means that Tab stopped at the piano once, at C3; this also makes keys[0] valid
        // for the steps below.
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys[0]->accessibleName(), QString("C3"));

        keys[0]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(keys[0], Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("C#3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Space starts the sound first and the note is written when it ends, hence the polling
        // check.
        QTRY_VERIFY(QString::fromStdString(w->editor().currentLine()).contains("C#"));

        auto *quarter = w->findChild<QPushButton *>("Command53");
        quarter->setFocus(Qt::TabFocusReason);
        QTest::keyClick(quarter, Qt::Key_Space);
        QTRY_VERIFY(quarter->isChecked());
        // With Command53 just chosen, Command50 is off and Command53 on, so the checked state read
        // by assistive tools is compared for both values.
        for (const char *name : {"Command50", "Command53"}) {
            auto *b = w->findChild<QPushButton *>(name);
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(b);
            QCOMPARE(read->role(), QAccessible::RadioButton);
            QCOMPARE(bool(read->state().checked), b->isChecked());
            QCOMPARE(read->text(QAccessible::Name), b->text());
        }

        QAction *preview = w->findChild<QAction *>("mnupreview");
        QVERIFY(preview && preview->isEnabled());
        QCOMPARE(preview->shortcut(), QKeySequence(Qt::Key_F7));
        // Emptied first, so that the count of one below belongs to this preview alone.
        shell.detached.clear();
        preview->trigger();
        QCOMPARE(shell.detached.size(), std::size_t(1));
    }

    // Wider, and maximized: the piano and the buttons stay, the code list and the roll take
    // the room; maximized twice, the window is as it was.
    void theWindowGrowsWiderAndMaximizes() {
        // One control from each group: a piano key and a duration, which must hold their place,
        // and the rest button, which moves with the right edge.
        QWidget *key = w->findChild<QWidget *>("Command7"), *quarter = w->findChild<QWidget *>("Command53"),
                *rest = w->findChild<QWidget *>("Command49");
        const QRect keyAt = key->geometry(), quarterAt = quarter->geometry(), restAt = rest->geometry();
        const QSize window = w->size(), list = w->codeList()->size(), roll = w->pianoRoll()->size();
        QCOMPARE(w->setWidthExtra(200), 200);
        QCOMPARE(w->size(), window + QSize(200, 0));
        QCOMPARE(w->codeList()->size(), list + QSize(200, 0));
        QCOMPARE(w->pianoRoll()->size(), roll + QSize(200, 0));
        QCOMPARE(key->geometry(), keyAt);
        QCOMPARE(quarter->geometry(), quarterAt);
        QCOMPARE(rest->geometry(), restAt.translated(200, 0));

        const QRect area = w->screen()->availableGeometry();
        QAction *maximize = w->findChild<QAction *>("mnumaximize");
        QVERIFY(maximize && maximize->isEnabled());
        maximize->trigger();
        QVERIFY(w->maximized());
        QCOMPARE(w->frameGeometry(), area);
        // The window size was taken before the 200 extra pixels were added, so the list gains the
        // whole difference from the normal size: a window of 600 on an area of 1920 makes it 1320
        // wider.
        QCOMPARE(w->codeList()->width(), list.width() + area.width() - window.width());
        QCOMPARE(w->pianoRoll()->height(), roll.height() + area.height() - window.height());
        QCOMPARE(key->geometry(), keyAt);
        // The first change came from the menu action, this one from the title button. Going back
        // must restore the widened size, not the size the program started with.
        w->findChild<QToolButton *>("maximize")->click();
        QVERIFY(!w->maximized());
        QCOMPARE(w->size(), window + QSize(200, 0));
        QCOMPARE(w->pianoRoll()->size(), roll + QSize(200, 0));
    }

    void controlsCanBeToldApart() {
        QCOMPARE(w->findChild<QWidget *>("Command35")->accessibleName(), QString("F#4"));
        QCOMPARE(w->findChild<QWidget *>("Command7")->accessibleName(), QString("C1"));
        QCOMPARE(w->findChild<QWidget *>("record")->accessibleName(), QString("Record ON/OFF"));
        QCOMPARE(w->findChild<QWidget *>("Command49")->toolTip(), QString("add a rest in the current line (Space)"));
        QCOMPARE(w->findChild<QPushButton *>("Command50")->text(), QString("32nd"));
        QCOMPARE(w->findChild<QAction *>("mnunew")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(w->findChild<QAction *>("mnudelline")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
        QCOMPARE(w->findChild<QAction *>("mnuinsertline")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    }

    void keysWriteAfterTheirSound() {
        QStringList seen;
        // Notes what the label shows at the moment each sound starts, which is how the order of
        // writing and playing becomes visible.
        sound.onPlay = [&](const std::string &) { seen << nextcode()->text(); };
        // Long enough for the second click to arrive while the first sound still runs.
        sound.length = std::chrono::milliseconds(20);
        click("Command31"); // C4
        click("Command9");  // D#1, while C4 sounds
        QCOMPARE(nextcode()->text(), QString("#PLAY "));
        // Octave signs are relative to the note before. A line starts at octave 3, so C4 takes one
        // plus, and going from 4 down to D#1 takes three minus signs.
        QTRY_COMPARE(nextcode()->text(), QString("#PLAY +Cxxx---D#xxx"));
        QCOMPARE(sound.started.size(), std::size_t(2));
        QVERIFY(QString::fromStdString(sound.started[0]).endsWith("sound/do4.wav"));
        // The second sound started after C4 had been written and before D#1 was, so the keys wait
        // their turn rather than overlap.
        QCOMPARE(seen, QStringList({"#PLAY ", "#PLAY +Cxxx"}));
        QVERIFY(sound.played.empty()); // never waited for
    }

    void recordingOffOnlyPlays() {
        click("record");
        QCOMPARE(w->editor().state.recording, kFalse);
        // The bordered property follows the switch: cleared while recording is off, set again by
        // the second click.
        QCOMPARE(w->findChild<QAbstractButton *>("record")->property("bordered").toBool(), false);
        click("Command37");
        QCOMPARE(sound.started.size(), std::size_t(1));
        QCOMPARE(nextcode()->text(), QString("#PLAY "));
        click("record");
        QCOMPARE(w->findChild<QAbstractButton *>("record")->property("bordered").toBool(), true);
    }

    void buttonsOfTheCurrentLine() {
        click("tempoup");
        click("tempoup");
        click("tempoup");
        click("tempoup");
        // Four steps up reach 6, so a fresh start has tempo 2.
        QCOMPARE(w->findChild<QLabel *>("Tempo")->text(), QString("6"));
        click("tempodown");
        QCOMPARE(w->findChild<QLabel *>("Tempo")->text(), QString("5"));
        click("Command55");
        click("Command49");
        QCOMPARE(nextcode()->text(), QString("#PLAY Wx"));
        QTest::mouseClick(nextcode(), Qt::LeftButton);
        // A click on the label commits the line and, below it, a line with four idles.
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY Wx", "/i/i/i/i"}));
        // A double click is one click: it must not commit an empty line and four idles more.
        click("Command53");
        // Through the window, so that the system makes the double click out of two clicks.
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, nextcode()->mapTo(w, nextcode()->rect().center()));
        // The new line kept the duration W of the line before, and Command53 added Q to it, which
        // gives WQ.
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY Wx", "/i/i/i/i", "#PLAY WQ", "/i/i/i/i"}));
        test::change(w->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY Wx", "/i/i/i/i"}); });
        QTest::mouseClick(nextcode(), Qt::LeftButton); // a later single click commits again
        // The three lines put back above, plus one committed line and its idles, make five.
        QCOMPARE(lines().size(), 5);
        test::change(w->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY Wx", "/i/i/i/i"}); });
        click("Command52");
        click("delnext");
        QCOMPARE(nextcode()->text(), QString("#PLAY I")); // the eighths go on
        // DEL empties the line being written without committing it, so the list keeps its three
        // lines.
        QCOMPARE(lines().size(), 3);
    }

    void idlesBoxIsCorrected() {
        auto *idles = w->findChild<QLineEdit *>("idles");
        QCOMPARE(idles->maxLength(), 1);
        idles->clear();
        QTest::keyClicks(idles, "z");
        // One rest more than these 29 makes the line commit itself, and that is when the idles box
        // is read. The z counts as 0, so no idle line follows and the list holds two lines.
        test::change(w->editor(), [&](SongWriter &w) { w.setCurrentLine("#PLAY " + std::string(29, 'x')); });
        click("Command49");
        QCOMPARE(idles->text(), QString("0"));
        QCOMPARE(lines().size(), 2);
    }

    void focusAloneSelectsNothing() {
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->codeList()->setFocus(Qt::TabFocusReason);
        // The document uses -1 for no selection. A list can have the focus, and even a current
        // row, with nothing selected.
        QCOMPARE(w->editor().document().selected(), -1);
        QVERIFY(w->codeList()->selectedItems().isEmpty());
        click("Insert"); // nothing selected: nothing inserted
        QCOMPARE(lines(), QStringList({"@Music"}));
    }

    void insertAndDeleteFollowTheSelection() {
        w->codeList()->setCurrentRow(0);
        QCOMPARE(w->editor().document().selected(), 0);
        click("Command7");
        click("Insert");
        // The new line and its idles go above the selected line. The selection stays with @Music,
        // which moves from row 0 to row 2, so a second insertion lands right below the first.
        QCOMPARE(lines(), QStringList({"#PLAY --Cxxx", "/i/i/i/i", "@Music"}));
        QCOMPARE(w->codeList()->currentRow(), 2);
        // The shortcuts reach their commands while the list itself has the focus.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->codeList()->setFocus(Qt::MouseFocusReason);
        QVERIFY(w->codeList()->hasFocus());
        click("Command9");
        QTest::keyClick(w->codeList(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(lines(), QStringList({"#PLAY --Cxxx", "/i/i/i/i", "#PLAY --D#xxx", "/i/i/i/i", "@Music"}));
        QTest::keyClick(w->codeList(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(lines(), QStringList({"#PLAY --Cxxx", "/i/i/i/i", "#PLAY --D#xxx", "/i/i/i/i"}));
        // @Music was the last row, and deleting it leaves nothing selected instead of passing the
        // selection to a neighbour.
        QCOMPARE(w->codeList()->currentRow(), -1);
        click("delline"); // nothing selected
        QCOMPARE(lines().size(), 4);
    }

    void newAsksAndObeys() {
        click("Command7");
        // Scripted answers are button positions: 2 cancels and keeps the line, 1 discards it.
        dialogs.choices = {2}; // Cancel
        click("newsong");
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(dialogs.choiceQuestions[0].title), QString("New project"));
        QCOMPARE(QString::fromStdString(dialogs.choiceQuestions[0].text),
                 QString("Save changes to untitled.cbx before starting a new song?"));
        QCOMPARE(nextcode()->text(), QString("#PLAY --Cxxx"));
        dialogs.choices = {1}; // Discard
        w->findChild<QAction *>("mnunew")->trigger();
        QCOMPARE(nextcode()->text(), QString("#PLAY "));
        QCOMPARE(lines(), QStringList({"@Music"}));
    }

    // New asks only when it would take something away that is not in a file.
    void newAsksOnlyWhenThereIsSomethingToLose() {
        click("newsong"); // a fresh start
        // The list of questions grows through the whole test, so a count that stays the same means
        // that nothing was asked.
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(0));
        click("Command7");
        dialogs.choices = {1};
        click("newsong");
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(1));
        click("newsong"); // nothing left to lose
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(1));
        click("Command7");
        // Marks the present point of the undo history as saved, without writing a file; New then
        // clears the song without a question.
        w->history().setClean(); // saved
        click("newsong");
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(1));
        QCOMPARE(lines(), QStringList({"@Music"}));
        // No question came up beyond those given an answer above.
        QCOMPARE(dialogs.unscriptedQuestions, 0);
    }
};

// Makes a main() with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
