// The main window composed from the computer keyboard, with undo, transposition and the
// code list following the work.
#include "songedits.h"
#include "app/ui/application.h"
#include "editor/ui/pianokeys.h"
#include "editor/ui/songhistory.h"
#include "controls.h"
#include "program.h"
#include "files/songfile.h"
#include "zzt/music/analysis.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

using namespace cbx;

// Runs the whole program for each test. QTest calls init before each test function or data row and
// cleanup after it, so no song, waiting note or undo step passes from one to the next. The window
// pointer is borrowed from app and must be fetched again whenever the program is started anew.
class TestComposing : public QObject, public test::Program {
    Q_OBJECT

    MainWindow *w = nullptr;

    // Reads the label and not the editor, so a test also fails when the window did not follow a
    // change.
    QString current() { return w->currentLineLabel()->text(); }
    QStringList lines() { return test::shownLines(*w->codeList()); }
    // Keys typed into the window, where the piano takes them.
    void type(const char *keys) { test::typeKeys(w->codeList(), keys); }
    // Looks the action up by its object name; an unknown name gives null.
    QAction *action(const char *name) { return w->findChild<QAction *>(name); }
    // Listening plays into stand-in sound devices whose clock the test moves; gives the one it
    // made last.
    test::FakeAudioOutput *&fakeOutputs() {
        // Gives a reference to the member, not a copy, because the device is made later, when
        // playing starts. A caller that keeps the reference sees the new device then, and null
        // until that time.
        output_ = nullptr;
        app->listening().setOutputFactory([this] {
            auto o = std::make_unique<test::FakeAudioOutput>();
            output_ = o.get();
            return o;
        });
        return output_;
    }
    // Not owned: the unique_ptr goes to the listening side, so this is valid only as long as the
    // device lives there.
    test::FakeAudioOutput *output_ = nullptr;

private slots:
    void init() {
        startAfresh();
        // Each key waits for its sound: what is written when can be seen.
        app->setQuickEntry(false);
        w = &window();
        // Keys go to the active window, so without it the key tests would mean nothing and the
        // test stops here.
        QVERIFY(test::active(*w));
        w->codeList()->setFocus();
    }
    // Ends the program while the fixture is still whole, so that nothing of it runs on into the
    // next test.
    void cleanup() { app.reset(); }

    void theWorkedExampleTypedOnTheKeyboard() {
        type("ID");
        QTest::keyClick(w->codeList(), Qt::Key_4, Qt::AltModifier); // Quarter
        type("TTT");
        QCOMPARE(current(), QString("#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxx"));
        type("T");
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY +Cxxx--D#xxxQ+GxxxGxxxGxxxGxxx", "/i/i/i/i"}));
        // I, D and four times T make six sounds; the Quarter key makes none.
        QCOMPARE(sound.started.size(), std::size_t(6));
        QVERIFY(QString::fromStdString(sound.started[0]).endsWith("sound/do4.wav"));
    }

    void theOtherBindings() {
        struct Case {
            int key;
            Qt::KeyboardModifiers mods;
            const char *line;
            int tempo;
            bool recording;
        };
        // Each row starts from the state the row above it left, so rows cannot be moved or removed
        // alone. The line, the tempo and the recording flag are checked after each key, which also
        // shows that a key changes nothing else among them.
        const Case cases[] = {
            {Qt::Key_Z, {}, "#PLAY -Cxxx", 3, true},
            {Qt::Key_Space, {}, "#PLAY -Cxxxx", 3, true},
            {Qt::Key_1, Qt::AltModifier, "#PLAY -CxxxxT", 3, true},
            {Qt::Key_6, Qt::AltModifier, "#PLAY -CxxxxTW", 3, true},
            {Qt::Key_Up, Qt::ControlModifier, "#PLAY -CxxxxTW", 4, true},
            {Qt::Key_Down, Qt::ControlModifier, "#PLAY -CxxxxTW", 3, true},
            {Qt::Key_R, Qt::ControlModifier, "#PLAY -CxxxxTW", 3, false},
            {Qt::Key_R, Qt::ControlModifier, "#PLAY -CxxxxTW", 3, true},
            {Qt::Key_Backspace, {}, "#PLAY W", 3, true}, // Whole stays in force
            {Qt::Key_X, {}, "#PLAY W-Dxxx", 3, true},
            {Qt::Key_Return, {}, "#PLAY W", 3, true},
            {Qt::Key_Return, {}, "#PLAY W", 3, true}, // nothing to commit
        };
        for (const Case &c : cases) {
            QTest::keyClick(w->codeList(), static_cast<Qt::Key>(c.key), c.mods);
            QCOMPARE(current(), QString(c.line));
            QCOMPARE(w->editor().state.tempo, c.tempo);
            QCOMPARE(w->editor().state.recording == kTrue, c.recording);
        }
        // Return was pressed twice but there is one pair of lines, so the second press added
        // nothing.
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY W-Dxxx", "/i/i/i/i"}));
        // The duration buttons show the one in force.
        QVERIFY(w->findChild<QPushButton *>("Command55")->isChecked());
        QVERIFY(!w->findChild<QPushButton *>("Command50")->isChecked());
        // Choosing another duration must release the button of the former one as well as press its
        // own.
        QTest::keyClick(w->codeList(), Qt::Key_1, Qt::AltModifier);
        QVERIFY(w->findChild<QPushButton *>("Command50")->isChecked());
        QVERIFY(!w->findChild<QPushButton *>("Command55")->isChecked());
    }

    void pageUpAndDownMoveTheKeyboardAndItsLetters() {
        // The two buttons are C3 and C4. At the starting octave 2 the upper row begins at C3, so
        // they show Q and I; an octave higher the lower row begins there, and they show Z and Q.
        auto *c3 = w->findChild<QPushButton *>("touche1");
        auto *c4 = w->findChild<QPushButton *>("Command31");
        QCOMPARE(c3->text(), QString("Q"));
        QCOMPARE(c4->text(), QString("I"));
        QVERIFY(c4->toolTip().contains("I"));
        QTest::keyClick(w->codeList(), Qt::Key_PageUp);
        QCOMPARE(w->pianoKeys().octave(), 3);
        QCOMPARE(c3->text(), QString("Z"));
        QCOMPARE(c4->text(), QString("Q"));
        // Four more presses would lead from 3 to 7, but the keyboard stops at 5.
        for (int i = 0; i < 4; ++i) QTest::keyClick(w->codeList(), Qt::Key_PageUp);
        QCOMPARE(w->pianoKeys().octave(), 5);
        type("Q"); // octave 6 is beyond the piano: nothing
        QVERIFY(sound.started.empty());
        // The lower row still fits at octave 5: M is its last key, B5, two octaves above the
        // unsigned one.
        type("M");
        QCOMPARE(current(), QString("#PLAY ++Bxxx"));
        // Six presses from 5 would pass 0; the keyboard stops at 1, where Z plays the lowest C.
        for (int i = 0; i < 6; ++i) QTest::keyClick(w->codeList(), Qt::Key_PageDown);
        QCOMPARE(w->pianoKeys().octave(), 1);
        QCOMPARE(w->findChild<QPushButton *>("Command7")->text(), QString("Z"));
    }

    void heldKeysAndKeysDuringASound() {
        // The system's auto-repeat adds nothing.
        QTest::keyPress(w->codeList(), Qt::Key_Z);
        QTest::keyPress(w->codeList(), Qt::Key_Z, {}, -1);
        // The last argument marks the event as an auto-repeat, which the presses sent above do not
        // carry. That flag is what sets them apart, so two sounds are expected from the four
        // events.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), true);
        QApplication::sendEvent(w->codeList(), &repeat);
        QApplication::sendEvent(w->codeList(), &repeat);
        QTest::keyRelease(w->codeList(), Qt::Key_Z);
        QCOMPARE(sound.started.size(), std::size_t(2));
        // Keys that come while a key sound plays are taken after it, in order, and the
        // composing buttons with them.
        QTest::keyClick(w->codeList(), Qt::Key_Backspace);
        sound.started.clear();
        // A sound that lasts lets the rest of the input arrive while the first note is still
        // playing.
        sound.length = std::chrono::milliseconds(20);
        type("Z");
        test::typeKeys(w->codeList(), {Qt::Key_X, Qt::Key_C, Qt::Key_Space});
        QTest::mouseClick(w->findChild<QPushButton *>("Command53"), Qt::LeftButton); // Quarter
        QTest::keyClick(w->codeList(), Qt::Key_Up, Qt::ControlModifier);             // tempo 4
        type("V");
        // Not yet: the first note is written when its sound has ended.
        QCOMPARE(current(), QString("#PLAY "));
        QCOMPARE(sound.started.size(), std::size_t(1));
        // Shows the order the input was taken in: the Space adds its x to the E, the Q follows,
        // and the F has four idles because the tempo change came before it.
        QTRY_COMPARE(current(), QString("#PLAY -CxxxDxxxExxxxQFxxxx"));
        // Z, X, C and V sound; Space, Quarter and the tempo key do not.
        QCOMPARE(sound.started.size(), std::size_t(4));
        QCOMPARE(app->history().stack().undoText(), QString("Add F2"));
    }

    // Thirty quick keys, Quick entry off: the window goes on while the sounds play (a timer
    // fires between the notes, the recovery copy is written meanwhile), and the notes come
    // out in order, one undo step each, as the same keys give with Quick entry on.
    void quickKeysNeverHoldTheWindow() {
        const char keys[] = "QWERTYUIOPZXCVBNMQWERTYUIOPZXC";
        // The array's size counts the closing zero, so one is taken off, which leaves 30.
        const int count = static_cast<int>(sizeof keys) - 1;
        sound.length = std::chrono::milliseconds(15);
        // The thirty sounds take 450 ms together, so a short interval lets a recovery copy fall
        // due while notes are still waiting.
        app->recovery().setInterval(40);
        QUndoStack &steps = app->history().stack();
        bool tickedBetween = false, copiedBetween = false;
        QTimer ticker;
        ticker.setInterval(1);
        connect(&ticker, &QTimer::timeout, [&] {
            // Ticks before the first note or after the last prove nothing about the time between,
            // so they are passed over.
            if (steps.count() == 0 || steps.count() == count) return;
            tickedBetween = true;
            if (std::filesystem::exists(app->recovery().file())) copiedBetween = true;
        });
        ticker.start();
        type(keys);
        QTRY_COMPARE_WITH_TIMEOUT(steps.count(), count, 10000);
        QVERIFY(tickedBetween);
        QVERIFY(copiedBetween);
        QStringList typed = lines();
        typed << current();
        // One undo for each key must lead back to the empty line; a key that made two steps, or
        // none, would miss it.
        for (int i = 0; i < count; ++i) steps.undo();
        QCOMPARE(current(), QString("#PLAY "));
        // Types the same keys into the emptied song without waiting and compares the list and the
        // current line together, so a note lost or out of order shows up.
        app->setQuickEntry(true);
        sound.length = {};
        type(keys);
        QStringList quick = lines();
        quick << current();
        QCOMPARE(typed, quick);
    }

    // New, Load and Quit while notes wait for their sound: the notes are written first, into
    // the song the question is about, and none lands in the song after it.
    void commandsMeanwhileTakeTheWaitingNotes_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("goAhead");
        QTest::newRow("New, cancelled") << "mnunew" << false;
        QTest::newRow("New") << "mnunew" << true;
        QTest::newRow("Load, cancelled") << "mnuload" << false;
        QTest::newRow("Quit, cancelled") << "mnuleave" << false;
        QTest::newRow("Undo") << "mnuundo" << true;
    }
    void commandsMeanwhileTakeTheWaitingNotes() {
        QFETCH(QString, command);
        QFETCH(bool, goAhead);
        const std::filesystem::path song = *folder / "other.cbx";
        Song other;
        other.lines = {"@Music", "#PLAY abc"};
        QVERIFY(writeSongFile(song, other));
        dialogs.files = {song.string()};
        // A command may ask through either kind of dialog, so both queues hold the reply. The sum
        // checked further down makes sure that exactly one question was asked.
        dialogs.answers = {goAhead ? 1 : 2};
        dialogs.choices = {goAhead ? 1 : 2}; // Discard or Cancel
        sound.length = std::chrono::milliseconds(25);
        type("ZXC");
        // The first sound is still running, so none of the three notes is written when the command
        // comes.
        QCOMPARE(current(), QString("#PLAY "));
        action(command.toLatin1().constData())->trigger();
        // Undo writes C, D and E first and then takes the E back. A New that goes ahead leaves an
        // empty line, and a cancelled command leaves the three notes.
        const QString after = command == "mnuundo" ? "#PLAY -CxxxDxxx" : goAhead ? "#PLAY " : "#PLAY -CxxxDxxxExxx";
        QCOMPARE(current(), after);
        if (command != "mnuundo") QCOMPARE(dialogs.questions.size() + dialogs.choiceQuestions.size(), std::size_t(1));
        // Three sounds of 25 ms would be over after 75 ms, so a note still waiting would have
        // landed in the song by now.
        QTest::qWait(150);
        QCOMPARE(current(), after);
        QCOMPARE(sound.started.size(), std::size_t(1)); // the notes not yet heard stay silent
    }

    // Keys typed while a menu, a popup or another window has the keyboard are no notes.
    void nothingWhileAMenuOrAnotherWindowHasTheKeyboard_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("the Edit menu") << "menu";
        QTest::newRow("a popup menu") << "popup";
        QTest::newRow("Preferences") << "preferences";
    }
    void nothingWhileAMenuOrAnotherWindowHasTheKeyboard() {
        QFETCH(QString, what);
        QMenu popup(w);
        popup.addAction(QStringLiteral("Anything"));
        QWidget *other = nullptr;
        if (what == "menu") {
            // Opens the Edit menu as a menu bar does from the keyboard, without a mouse position.
            w->menuBar()->setActiveAction(w->findChild<QMenu *>("mnuedit")->menuAction());
            QTRY_VERIFY(QApplication::activePopupWidget());
        } else if (what == "popup") {
            popup.popup(w->mapToGlobal(QPoint(20, 20)));
            QTRY_VERIFY(QApplication::activePopupWidget());
        } else {
            action("mnusetup")->trigger();
            // Kept so that the form can be hidden again below; for the two menu rows it stays
            // null.
            other = app->frame().setupForm();
            QApplication::setActiveWindow(other);
            QTRY_COMPARE(QApplication::activeWindow(), other);
        }
        type("Q");
        // Space would otherwise add an idle to the current line, so it is tried beside a note key.
        QTest::keyClick(w->codeList(), Qt::Key_Space);
        QCOMPARE(current(), QString("#PLAY "));
        QVERIFY(sound.played.empty());
        // Back at the main window, the keys play again.
        if (QWidget *open = QApplication::activePopupWidget()) open->close();
        if (other) other->hide();
        QApplication::setActiveWindow(w);
        QTRY_COMPARE(QApplication::activeWindow(), w);
        w->codeList()->setFocus();
        type("Q");
        QCOMPARE(current(), QString("#PLAY Cxxx"));
    }

    // A key held on the computer keyboard lights its piano key as a mouse press does.
    void aHeldKeyLightsItsPianoKey() {
        auto *c3 = w->findChild<QPushButton *>("touche1");
        // Pressed without a release, to look at the button while the key is down.
        QTest::keyPress(w->codeList(), Qt::Key_Q);
        QVERIFY(c3->isDown());
        QCOMPARE(current(), QString("#PLAY Cxxx"));
        // The keyboard moved meanwhile: the key that went down comes up.
        QTest::keyClick(w->codeList(), Qt::Key_PageUp);
        // After PageUp the Q stands for C4, but the button to raise is the C3 it pressed. The
        // release therefore has to go by what went down, not by the present octave.
        QTest::keyRelease(w->codeList(), Qt::Key_Q);
        QVERIFY(!c3->isDown());
        // A key held when another window takes the keyboard goes out too.
        QTest::keyPress(w->codeList(), Qt::Key_Z);
        QVERIFY(c3->isDown());
        action("mnusetup")->trigger();
        // The release will go to another window, so losing the keyboard must raise the button by
        // itself.
        QApplication::setActiveWindow(app->frame().setupForm());
        QTRY_VERIFY(!c3->isDown());
    }

    void nothingWhileATextBoxHasTheFocus() {
        auto *idles = w->findChild<QLineEdit *>("idles");
        idles->setFocus();
        QVERIFY(idles->hasFocus());
        // Starts from an empty box, so the text at the end comes from these keys alone.
        idles->clear();
        QTest::keyClicks(idles, "z");
        QTest::keyClick(idles, Qt::Key_Space);
        QTest::keyClick(idles, Qt::Key_Backspace);
        QTest::keyClick(idles, Qt::Key_2);
        QTest::keyClick(idles, Qt::Key_R, Qt::ControlModifier);
        QTest::keyClick(idles, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(idles, Qt::Key_PageUp);
        QTest::keyClick(idles, Qt::Key_Return);
        // The digit is what remains: the box kept neither the z nor the space, and they did not
        // turn into a note or an idle.
        QCOMPARE(idles->text(), QString("2"));
        QVERIFY(sound.played.empty());
        QCOMPARE(current(), QString("#PLAY "));
        // Ctrl+R, Ctrl+Up, Page Up and Return are bindings of the window too. The recording flag,
        // tempo, octave and list show that they did nothing from inside the box.
        QCOMPARE(w->editor().state.recording, kTrue);
        QCOMPARE(w->editor().state.tempo, 3);
        QCOMPARE(w->pianoKeys().octave(), 2);
        QCOMPARE(lines().size(), 1);
    }

    void undoAndRedoFromTheEditMenu() {
        QAction *undo = action("mnuundo"), *redo = action("mnuredo");
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(redo->shortcuts(), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                                         QKeySequence(Qt::CTRL | Qt::Key_Y)}));
        type("I");
        QCOMPARE(undo->text(), QString("Undo Add C4"));
        w->codeList()->setCurrentRow(0);
        // Deletes the name line, so the list is empty while the current line keeps its note.
        QTest::keyClick(w->codeList(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(undo->text(), QString("Undo Delete code line"));
        QCOMPARE(lines(), QStringList());
        QTest::keyClick(w->codeList(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(lines(), QStringList({"@Music"}));
        // The undo brings back the selection together with the line.
        QCOMPARE(w->editor().document().selected(), 0);
        QCOMPARE(redo->text(), QString("Redo Delete code line"));
        QTest::keyClick(w->codeList(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(current(), QString("#PLAY "));
        // Two undos reach the start, so choosing row 0 in between was no step of its own.
        QVERIFY(!undo->isEnabled());
        // Both redo shortcuts are used once: this one brings the note back, the next one the
        // deletion.
        QTest::keyClick(w->codeList(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(current(), QString("#PLAY +Cxxx"));
        QTest::keyClick(w->codeList(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(lines(), QStringList());
        // New is a step too, title and all.
        dialogs.choices = {1}; // Discard
        w->menu().newSong->trigger();
        QCOMPARE(undo->text(), QString("Undo New project"));
        undo->trigger();
        // The list was already empty before New because its name line had been deleted, so the
        // undo must give back an empty list and not a fresh name line.
        QCOMPARE(lines(), QStringList());
        QCOMPARE(current(), QString("#PLAY +Cxxx"));
    }

    void playnoteCalledDirectlyIsAStepToo() {
        type("I");
        // Sets by hand the letter and octave that playnote writes from, since no piano key is
        // pressed here. From C4 down to G2 takes two minus signs.
        w->editor().state.noteLetter = "G";
        w->editor().state.keyOctave = 2;
        w->playnote("sol2");
        QCOMPARE(current(), QString("#PLAY +Cxxx--Gxxx"));
        QCOMPARE(action("mnuundo")->text(), QString("Undo Add G2"));
        action("mnuundo")->trigger();
        QCOMPARE(current(), QString("#PLAY +Cxxx"));
        // The line octave has to return with the text: the next note's signs are counted from it,
        // and a 2 left behind would put that note in the wrong octave.
        QCOMPARE(w->editor().document().lineOctave(), 4);
        action("mnuundo")->trigger();
        QCOMPARE(current(), QString("#PLAY "));
    }

    void loadIsOneStepAndItsUndoGivesTheFormerSongBack() {
        test::TempDir dir;
        Song song;
        song.title = "Loaded";
        song.author = "Someone";
        song.lines = {"@Music", "#PLAY cde", "/i"};
        song.currentLine = "#PLAY +C";
        song.lineOctave = 4;
        song.musicLoop = kTrue;
        const std::string path = (dir / "song.cbx").string();
        QVERIFY(writeSongFile(path, song).ok());
        type("I");
        // Taken before the load, so that the undo is compared with what the title really was.
        const std::string titleBefore = w->editor().document().title();
        dialogs.files = {path};
        dialogs.choices = {1}; // Discard
        action("mnuload")->trigger();
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY cde", "/i"}));
        QCOMPARE(action("mnuundo")->text(), QString("Undo Load song"));
        action("mnuundo")->trigger();
        QCOMPARE(lines(), QStringList({"@Music"}));
        QCOMPARE(current(), QString("#PLAY +Cxxx"));
        QCOMPARE(w->editor().document().title(), titleBefore);
        // Loop, title and file name belong to the step as much as the lines do, so the undo must
        // put back the ones from before the load.
        QCOMPARE(w->editor().document().musicLoop(), kFalse);
        QCOMPARE(w->editor().document().lineOctave(), 4);
        QCOMPARE(w->editor().document().fileName(), std::string(kUntitledFileName));
        action("mnuredo")->trigger();
        QCOMPARE(w->editor().document().title(), std::string("Loaded"));
        QCOMPARE(current(), QString("#PLAY +C"));
        // A Load cancelled at its question (asked once the song has changed) is no step.
        type("C");
        const QString lastStep = action("mnuundo")->text();
        // The count is kept beside the text, because a cancelled load that left a step with the
        // same text would otherwise pass unseen.
        const int steps = w->history().stack().count();
        dialogs.files = {path};
        dialogs.choices = {2};
        action("mnuload")->trigger();
        // Makes sure the question was reached; a load that gave up earlier would leave the history
        // alone for another reason.
        QCOMPARE(dialogs.choiceQuestions.back().title, std::string("Load a Cantobox file"));
        QCOMPARE(action("mnuundo")->text(), lastStep);
        QCOMPARE(w->history().stack().count(), steps);
    }

    void theManualCodeEditorsChangesAreSteps() {
        app->tools().fdirectedit();
        ModifyWindow *modify = app->tools().modify();
        QVERIFY(modify);
        modify->findChild<QLineEdit *>("Texttomod")->setText("#PLAY abc");
        QTest::mouseClick(modify->findChild<QPushButton *>("Command2"), Qt::LeftButton);
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY abc"}));
        QCOMPARE(action("mnuundo")->text(), QString("Undo Add code line"));
        // The lambda's parameter hides the window pointer of the same name, so select acts on the
        // song here.
        test::change(w->editor(), [&](SongWriter &w) { w.select(1); });
        modify->findChild<QLineEdit *>("Texttomod")->setText("#PLAY cde");
        QTest::mouseClick(modify->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY cde"}));
        // Two undos take back the replacement and then the addition, with nothing left over from
        // the selection made between them.
        w->history().undo();
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY abc"}));
        w->history().undo();
        QCOMPARE(lines(), QStringList({"@Music"}));
    }

    void transposeFromTheMenuAndTheKeys() {
        type("IDT");
        // Replaces the question for scope and amount, so the menu command runs without a dialog to
        // answer.
        w->askTranspose = [] { return TransposeRequest{TransposeScope::CurrentLine, 12}; };
        action("mnutranspose")->trigger();
        QCOMPARE(current(), QString("#PLAY ++Cxxx--D#xxx+Gxxx"));
        // The last note went from G3 to G4, and the line octave follows it.
        QCOMPARE(w->editor().document().lineOctave(), 4);
        QCOMPARE(action("mnuundo")->text(), QString("Undo Transpose +12"));
        QTest::keyClick(w->codeList(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        // C5, D#3 and G4 each go down a semitone to B4, D3 and F#4, and the signs are worked out
        // again from octave 3.
        QCOMPARE(current(), QString("#PLAY +Bxxx-Dxxx+F#xxx"));
        // A refusal says why and changes nothing.
        test::change(w->editor(), [&](SongWriter &w) { w.append("#PLAY +++B"); });
        w->askTranspose = [] { return TransposeRequest{TransposeScope::Song, 1}; };
        action("mnutranspose")->trigger();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].title, std::string("Transpose"));
        QVERIFY(QString::fromStdString(dialogs.messages[0].text).startsWith("Line 2: the note B6"));
        QCOMPARE(lines(), QStringList({"@Music", "#PLAY +++B"}));
        QCOMPARE(current(), QString("#PLAY +Bxxx-Dxxx+F#xxx"));
        // The last successful step is still on top, so the refused one was not recorded.
        QCOMPARE(action("mnuundo")->text(), QString("Undo Transpose -1"));
    }

    void theCodeListFollowsTheWork() {
        // Thirty rows are meant to be more than the view holds, so that the first and the last are
        // not in sight together.
        for (int i = 0; i < 30; ++i) test::change(w->editor(), [&](SongWriter &w) { w.append("#PLAY c"); });
        w->codeList()->scrollToTop();
        test::change(w->editor(), [](SongWriter &w) { w.setCurrentLine("#PLAY c"); });
        QTest::mouseClick(w->currentLineLabel(), Qt::LeftButton);
        QListWidget *list = w->codeList();
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        // The list was scrolled to the top, so its last row can be seen only if the list has moved
        // since. Partly in sight is enough.
        QVERIFY(list->viewport()->rect().intersects(last));
        list->setCurrentRow(5);
        QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
        // The row number stays the same, so the line that followed the deleted one is now
        // selected.
        QCOMPARE(w->editor().document().selected(), 5);
        QCOMPARE(list->currentRow(), 5);
    }

    // A key held down in another program when the window comes back (the q of a Ctrl+Q, a
    // pager's q) repeats into it, each repeat looking like a press: it writes no note until
    // it is let go. (The stray "Add C3" of the issue: the q of the upper row is C3.)
    void aKeyHeldFromAnotherWindowWritesNothing() {
        // The guard time is set here, and no other test in this class sets it.
        w->pianoKeys().setHeldKeyGuard(PianoKeys::kHeldKeyGuardMs);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QEvent back(QEvent::WindowActivate); // the system gives the window the keyboard again
        QApplication::sendEvent(w, &back);
        const std::string before = w->editor().currentLine();
        const int steps = app->history().stack().count();
        QTest::keyPress(w->codeList(), Qt::Key_Q);
        QTest::keyPress(w->codeList(), Qt::Key_Q);
        // Waits past the guard time, so that the next press shows the hold itself being refused
        // and not just the first moments after the window came back.
        QTest::qWait(PianoKeys::kHeldKeyGuardMs + 50);
        QTest::keyPress(w->codeList(), Qt::Key_Q); // still the same hold
        QCOMPARE(w->editor().currentLine(), before);
        QCOMPARE(app->history().stack().count(), steps);
        // The release ends the hold; without it the next press would still count as part of it.
        QTest::keyRelease(w->codeList(), Qt::Key_Q);
        // Let go and pressed again: a note.
        QTest::keyClick(w->codeList(), Qt::Key_Q);
        QTRY_COMPARE(app->history().stack().undoText(), QString("Add C3"));
    }

    void f5PlaysInPlaceAndHighlightsTheSoundingLine() {
        const std::vector<std::string> song = {"@Music", "#PLAY c", "#PLAY d", "/i", "#PLAY e", "/i"};
        test::change(w->editor(), [&](SongWriter &w) { w.assign(song); });
        test::FakeAudioOutput *&out = fakeOutputs();
        QTest::keyClick(w->codeList(), Qt::Key_F5);
        QVERIFY(app->listening().isPlaying());
        // The pointer is checked first: it stays null if playing never asked the factory for a
        // device.
        QVERIFY(out && out->handed > 0); // the first samples are handed over at once
        QList<int> heard;
        for (const music::NoteEvent &n : music::analyzeSong(song).notes) {
            // Ten samples past the start of the note, so the clock stands inside it and not on the
            // border with the one before.
            out->heard = static_cast<std::int64_t>(music::tickToSample(n.tick)) + 10;
            // Makes the listening side read the moved clock now, so the test does not depend on a
            // timer.
            app->listening().pump();
            heard << app->listening().soundingLine();
            QCOMPARE(w->codeList()->item(heard.back())->background().color(), QColor(0x00, 0xa8, 0x00));
        }
        // The rows of the three notes; row 3 is an idle line and has none.
        QCOMPARE(heard, QList<int>({1, 2, 4}));
        QTest::keyClick(w->codeList(), Qt::Key_Escape);
        QVERIFY(!app->listening().isPlaying());
        QCOMPARE(app->listening().soundingLine(), -1);
        // Row 4 was the last one lit, so it is the one that must lose its colour.
        QCOMPARE(w->codeList()->item(4)->background().style(), Qt::NoBrush);
        // From the selected line on.
        test::change(w->editor(), [&](SongWriter &w) { w.select(4); });
        QTest::keyClick(w->codeList(), Qt::Key_F5);
        // Playing starts at the selected row, so the time is worked out from the last two lines
        // alone, although the sounding line is still counted in the whole list. The reference
        // already points to the device of this start.
        out->heard =
            static_cast<std::int64_t>(music::tickToSample(music::analyzeSong({"#PLAY e", "/i"}).notes[0].tick)) + 10;
        app->listening().pump();
        QCOMPARE(app->listening().soundingLine(), 4);
        QTest::keyClick(w->codeList(), Qt::Key_F8);
        QVERIFY(!app->listening().isPlaying());
        // F6: the current line alone, the current line shown as sounding.
        type("Z");
        QTest::keyClick(w->codeList(), Qt::Key_F6);
        out->heard =
            static_cast<std::int64_t>(music::tickToSample(music::analyzeSong({"#PLAY -Cxxx"}).notes[0].tick)) + 10;
        app->listening().pump();
        // What sounds is the current line, which is no row of the list, so the row is -1 and the
        // label carries the mark.
        QCOMPARE(app->listening().soundingLine(), -1);
        QVERIFY(w->currentLineLabel()->property("sounding").toBool());
        QTest::keyClick(w->codeList(), Qt::Key_Escape);
        QVERIFY(!w->currentLineLabel()->property("sounding").toBool());
    }

    void theHighlightGoesWithItsLineWhenLinesAboveChange() {
        const std::vector<std::string> song = {"@Music", "#PLAY c", "#PLAY d", "/i", "#PLAY e", "/i"};
        test::change(w->editor(), [&](SongWriter &w) { w.assign(song); });
        test::FakeAudioOutput *&out = fakeOutputs();
        QTest::keyClick(w->codeList(), Qt::Key_F5);
        // Note 1 is the d in row 2, so a row lies above the sounding one and can be deleted.
        out->heard = static_cast<std::int64_t>(music::tickToSample(music::analyzeSong(song).notes[1].tick)) + 10;
        app->listening().pump();
        QCOMPARE(app->listening().soundingLine(), 2);
        test::change(w->editor(), [&](SongWriter &w) { w.select(0); });
        w->fsuprime(); // "#PLAY d" is now row 1
        // Brings the marks up to date at once, without waiting for the timer that follows a
        // change.
        app->listening().updateMarks();
        QTest::keyClick(w->codeList(), Qt::Key_Escape);
        for (int i = 0; i < w->codeList()->count(); ++i) {
            // Looks at each row and not just at row 1: a highlight cleared by its old number would
            // leave the moved line coloured.
            QCOMPARE(w->codeList()->item(i)->background().style(), Qt::NoBrush);
            // An icon has to be there exactly when the row has a mark, so icons must have moved
            // with their lines too.
            QVERIFY2(w->codeList()->item(i)->icon().isNull() == app->listening().markOf(i).isEmpty(),
                     qPrintable(QString::number(i) + app->listening().markOf(i)));
        }
    }

    void withoutASoundDeviceTheSongRunsOnTheClock() {
        // Every line is heard through the whole of a stall the machine may take (quarter
        // notes, half a second each), and the lines are recorded as they sound rather than
        // looked for at intervals.
        test::change(w->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY qcc", "/i", "#PLAY qd"}); });
        // Records each change as it happens, so a line counts even if the test was not looking
        // while it sounded.
        QSignalSpy sounding(&app->listening(), &Listening::soundingLineChanged);
        QTest::keyClick(w->codeList(), Qt::Key_F5);
        QVERIFY(app->listening().isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!app->listening().isPlaying(), 10000);
        QList<int> heard;
        // A value of -1 means that no row is sounding, so those signals are left out of the list.
        for (const QList<QVariant> &args : sounding)
            if (const int line = args.at(0).toInt(); line >= 0) heard << line;
        QCOMPARE(heard, QList<int>({1, 3}));
        // The main window says why nothing is heard, with the device's own reason.
        QVERIFY2(w->statusText().startsWith("No sound device"), qPrintable(w->statusText()));
        // This device fails and gives a reason of its own, which has to reach the status text.
        app->listening().setOutputFactory([] { return std::make_unique<test::FakeAudioOutput>(false); });
        QTest::keyClick(w->codeList(), Qt::Key_F6);
        QVERIFY2(w->statusText().contains("no device here"), qPrintable(w->statusText()));
        // A device that works again takes the word away.
        app->listening().setOutputFactory([] { return std::make_unique<test::FakeAudioOutput>(); });
        QTest::keyClick(w->codeList(), Qt::Key_F5);
        QCOMPARE(w->statusText(), QString());
    }

    void theCodeListMarksWhatZztDropsAndWhereItsMusicStops() {
        // Forty notes fill much of what can wait at once. Three such lines in a row are taken,
        // while the fourth, in row 4, is dropped.
        const std::string forty = "#PLAY " + std::string(40, 'c');
        test::change(w->editor(), [&](SongWriter &w) {
            w.assign({"@Music", forty, forty, forty, forty, "/i", "#PLAY c",
                      "/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i/i", "#PLAY d"});
        });
        app->listening().updateMarks();
        QVERIFY(app->listening().markOf(3).isEmpty());
        QVERIFY(app->listening().markOf(4).startsWith("ZZT drops this #PLAY statement in every start"));
        QVERIFY(!w->codeList()->item(4)->icon().isNull());
        QVERIFY(w->codeList()->item(4)->toolTip().contains("ZZT drops"));
        QVERIFY(w->codeList()->item(1)->icon().isNull());
        // The long idle line in row 7 outlasts the music still waiting, so there is silence before
        // row 8 plays.
        QVERIFY(app->listening().markOf(8).startsWith("ZZT's music stops before this line"));
        // After a change the marks follow (the song changed: the timer runs them).
        test::change(w->editor(), [&](SongWriter &w) { w.select(4); });
        w->fsuprime();
        // Row 8 has moved up to 7. Nothing calls updateMarks here, so the check waits until the
        // timer has done it.
        QTRY_VERIFY(app->listening().markOf(7).startsWith("ZZT's music stops before this line"));
        QVERIFY(app->listening().markOf(4).isEmpty());
    }

    void quickEntryIsAPreferenceOfItsOwn() {
        // On for a new configuration: a key sound never holds the next key.
        w = &startAfresh().mainWindow();
        const test::ProgramFolder &dir = *folder;
        QAction *quick = action("mnuquickentry");
        QVERIFY(quick->isCheckable());
        QVERIFY(quick->isChecked());
        QVERIFY(app->quickEntry());
        sound.length = std::chrono::milliseconds(30);
        QTest::mouseClick(w->findChild<QPushButton *>("Command31"), Qt::LeftButton);
        // The count is taken right after the click: the sound has begun, and the note below is
        // written without waiting for its 30 ms.
        QCOMPARE(sound.started.size(), std::size_t(1));
        QVERIFY(sound.played.empty()); // never waited for
        QCOMPARE(current(), QString("#PLAY +Cxxx"));
        quick->trigger();
        QVERIFY(!app->quickEntry());
        // The choice is written to the settings file as soon as it is made, and no cantobox.cfg
        // appears beside it.
        QVERIFY(std::filesystem::exists(dir / kSettingsFileName));
        QVERIFY(!std::filesystem::exists(dir / "cantobox.cfg"));
        // Starts the program again on the same folder, unlike the fresh start above, so the
        // switched-off preference must come from the file. The window pointer is renewed with it.
        w = &start().mainWindow();
        QVERIFY(!app->quickEntry());
        QVERIFY(!action("mnuquickentry")->isChecked());
        QTest::mouseClick(w->findChild<QPushButton *>("Command31"), Qt::LeftButton);
        QCOMPARE(current(), QString("#PLAY ")); // once its sound has ended
        QTRY_COMPARE(current(), QString("#PLAY +Cxxx"));
        QVERIFY(sound.played.empty());
        action("mnuquickentry")->trigger();
        QVERIFY(app->quickEntry());
    }

    void helpListsTheKeyboard() {
        action("mnukeyboard")->trigger();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].title, std::string("Keyboard"));
        // Looks for one composing binding and one listening binding, so both groups have to be in
        // the text.
        QVERIFY(dialogs.messages[0].text.find("Alt+1 ... Alt+6") != std::string::npos);
        QVERIFY(dialogs.messages[0].text.find("F8, Esc") != std::string::npos);
    }

    void screenReadersReadTheCurrentLine() {
        type("I");
        // Asks as a screen reader does, through Qt's accessibility interface. The name must say
        // what the label is and also hold the line as it now stands, since the shown text alone
        // would not tell what it belongs to.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w->currentLineLabel());
        QVERIFY(a);
        QVERIFY(a->text(QAccessible::Name).contains("#PLAY +Cxxx"));
        QVERIFY(a->text(QAccessible::Name).startsWith("Current line"));
    }
};

// Supplies a main with a QApplication that runs the slots above. The moc output is included below
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestComposing)
#include "test_composing.moc"
