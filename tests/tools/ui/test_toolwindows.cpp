// The tool windows on the main window: manual code editor, line generator and ripper,
// driven through their menu entries and controls with stand-in services.

#include "songedits.h"
#include "app/ui/application.h"
#include "common/ui/qtcodec.h"
#include "platform/ui/qtshell.h"
#include "tools/ui/toolwindows.h"
#include "tools/ui/windowkit.h"
#include "controls.h"
#include "program.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <vector>

using namespace cbx;

namespace {
// Opens without text mode and decodes as Latin-1, so each byte becomes one character and CR LF
// endings survive for exact comparison. A file that cannot be opened gives a null string, which
// fails a comparison with expected text instead of stopping the test.
QString readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

const char *kDump = "board header 0: Title\r\n"
                    "Object 1: object on board 0 at x 1 y 1\r\n"
                    "program: 2 lines\r\n"
                    "@one\r\n"
                    "\"#play c, d\"\r\n"
                    "end object\r\n";
} // namespace

class TestToolWindows : public QObject, public test::Program {
    Q_OBJECT

    QtShell realShell_;
    // Borrowed from the program that start() returns and set again by open(). Widget pointers
    // taken before a second open() belong to the earlier program.
    MainWindow *w_ = nullptr;

    // The program (again) in the test's folder, on the stand-in shell or `shellInstead`.
    void open(Shell *shellInstead = nullptr) {
        w_ = &start(nullptr, shellInstead).mainWindow();
        QVERIFY(test::shown(*w_));
        // Tests count messages from zero, so whatever starting up reported must not stay in the
        // list.
        dialogs.messages.clear();
    }
    const SongDocument &list() { return w_->editor().document(); }
    QListWidget *view() { return w_->codeList(); }
    // Looks the window up on each call instead of keeping a pointer, because its close box
    // destroys it and the next opening builds another. The result is null while no such window
    // exists, and box() relies on it being there.
    QWidget *modify() { return test::topLevel("modify"); }
    QLineEdit *box() { return test::find<QLineEdit>(modify(), "Texttomod"); }
    // Opens the ripper, chooses `world` and presses GRAB ! with the game name (when given)
    // and the option (when given) set.
    QWidget *grab(const std::string &world, const QString &game, const char *option = nullptr) {
        // The world is queued before "Command1" is clicked, since that click asks for the file.
        // Choosing a world also enables "Command2", so the order of the two clicks matters.
        // Callers read the status line straight after this returns, so the run has to end within
        // the last click.
        trigger("mnurip");
        QWidget *r = test::topLevel("frmripper");
        dialogs.files.push_back(world);
        test::click(r, "Command1");
        // Tests for null, not for empty: QString() leaves the name the window proposes, while an
        // empty but non-null string would be typed in as the name.
        if (!game.isNull()) test::find<QLineEdit>(r, "Text2")->setText(game);
        if (option) test::find<QRadioButton>(r, option)->setChecked(true);
        test::click(r, "Command2");
        return r;
    }

private slots:
    void init() {
        // The folder comes first, because the program started by open() works in it.
        renew(test::ProgramFolder::RipperScript);
        open();
    }
    // Takes the program down while the folder it ran in still exists; the next init() renews that
    // folder. Qt Test calls this after a failed test too.
    void cleanup() { app.reset(); }

    // ------------------------------------------------------------ all tool windows

    // Each stays above the main window (transient for it) and closes with Esc.
    void toolWindowsStayAboveTheMainWindowAndCloseWithEsc_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("Preferences") << "mnusetup"
                                     << "setupform";
        QTest::newRow("Manual code editor") << "mnudedit"
                                            << "modify";
        QTest::newRow("Music line generator") << "mnugenerate"
                                              << "Frmgen";
        QTest::newRow("Music ripper") << "mnurip"
                                      << "frmripper";
    }
    void toolWindowsStayAboveTheMainWindowAndCloseWithEsc() {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        trigger(entry.toLatin1().constData());
        QWidget *t = test::topLevel(window.toLatin1().constData());
        QVERIFY(t && t->isVisible());
        // A widget has a window handle only once its native window exists, so this follows the
        // visibility check and guards the dereference below.
        QVERIFY(t->windowHandle());
        QCOMPARE(t->windowHandle()->transientParent(), w_->windowHandle());
        QApplication::setActiveWindow(t);
        // Activation arrives through the event loop, so the check is retried until it holds.
        // Sending the key earlier could miss the widget that gets the focus.
        QTRY_COMPARE(QApplication::activeWindow(), t);
        // The key goes to the focused widget, as a real key press would, so a control that
        // swallowed Esc would make the test fail. The window itself is the fallback when nothing
        // has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : t, Qt::Key_Escape);
        QVERIFY(!t->isVisible());
        // This matters most for the generator and the ripper, which disable the main window while
        // they are open: Esc must let go of it just as their Cancel buttons do.
        QVERIFY(w_->isEnabled());
    }

    // Enter applies Preferences, and adds the code editor's line; Tab goes down Preferences.
    void enterAppliesAndTabGoesDown() {
        trigger("mnusetup");
        QWidget *setup = test::topLevel("setupform");
        auto *title = test::find<QLineEdit>(setup, "songtitle");
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, "Entered");
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(w_->editor().state.songTitle, std::string("Entered"));
        QVERIFY(!setup->isVisible());
        const char *order[] = {"songtitle", "songauthor", "Objectname", "Check3",   "Check1",
                               "Check2",    "listback",   "midiports",  "Command1", "Command2"};
        // Enter has hidden the window but not destroyed it, so its focus chain can still be
        // walked. The walk starts on the title, which is order[0], and therefore compares from
        // index 1.
        QWidget *at = title;
        for (std::size_t i = 1; i < std::size(order); ++i) {
            // Steps at least once before testing the focus policy; otherwise the widget just
            // compared would match again. The chain also holds widgets that Tab passes over, such
            // as labels and frames, and the inner loop skips those.
            at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus)) at = at->nextInFocusChain();
            QCOMPARE(at->objectName(), QString(order[i]));
        }

        trigger("mnudedit");
        box()->setText(QStringLiteral("#PLAY cde"));
        QTest::keyClick(box(), Qt::Key_Return);
        QCOMPARE(list().lines().back(), std::string("#PLAY cde"));
    }

    // ------------------------------------------------------------ manual code editor

    void editorLooksAsItShould() {
        trigger("mnudedit");
        QWidget *m = modify();
        QVERIFY(m && m->isVisible());
        // Without a Qt parent, its place above the main window comes from the transient parent
        // that the test of all tool windows checks.
        QVERIFY(!m->parentWidget());
        QCOMPARE(m->windowTitle(), QString("Manual code editor"));
        QVERIFY(!(m->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        auto *frame = test::find<QGroupBox>(m, "Frame1");
        QCOMPARE(frame->title(), QString("Tools :"));
        const char *captions[] = {"#Play",  "Comment", "Idle",    "Label", "#Send",    "#Set",  "#Clear", "#If",
                                  "#Cycle", "#End",    "Restart", "#Zap",  "#Restore", "#Lock", "#Unlock"};
        QPoint previous;
        for (int i = 0; i < 15; ++i) {
            // Button names run from Command5 to Command19 in caption order. For example, i = 7 is
            // Command12 with the caption "#If", the button that a later test clicks to put "#IF "
            // in the line.
            const QByteArray name = "Command" + QByteArray::number(i + 5);
            auto *b = test::find<QPushButton>(frame, name.constData());
            QVERIFY2(b, name.constData());
            QCOMPARE(b->text(), QString(captions[i]));
            // Three rows of five, left to right.
            if (i % 5) {
                QCOMPARE(b->y(), previous.y());
                QVERIFY(b->x() > previous.x());
            } else if (i) {
                // A multiple of five starts a new row. At i = 5, `previous` is still the last
                // button of the first row, so Command10 must lie lower than Command9. The very
                // first button has nothing to be compared with.
                QVERIFY(b->y() > previous.y());
            }
            previous = b->pos();
        }
        const std::pair<const char *, const char *> others[] = {{"Command20", "del"},
                                                                {"Command4", "Close"},
                                                                {"Command3", "Delete this line"},
                                                                {"Command2", "Add to the code"},
                                                                {"Command1", "Modify "}};
        for (const auto &[name, caption] : others) QCOMPARE(test::find<QPushButton>(m, name)->text(), QString(caption));
        // The bottom row, left to right.
        QVERIFY(test::find<QWidget>(m, "Command4")->x() < test::find<QWidget>(m, "Command3")->x());
        QVERIFY(test::find<QWidget>(m, "Command2")->x() < test::find<QWidget>(m, "Command1")->x());
        // Modeless: the main window stays usable.
        QVERIFY(w_->isEnabled());
        QVERIFY(w_->findChild<QAbstractButton *>("comedirectedit")->isEnabled());
        QCOMPARE(w_->findChild<QAction *>("mnudedit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    }

    void editorToolsAndTheFortyCharacterRule() {
        trigger("mnudedit");
        test::click(modify(), "Command5");
        QCOMPARE(box()->text(), QString("#PLAY "));
        box()->setText(QString(35, 'x'));
        // 35 characters plus the 6 of "#PLAY " would make 41, one more than the limit. The text
        // stays as it was, and the message gives the length before the insertion, not the length
        // it would have reached.
        test::click(modify(), "Command5");
        QCOMPARE(box()->text(), QString(35, 'x'));
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].title, std::string("Impossible action"));
        QCOMPARE(dialogs.messages[0].text, std::string("A line of code can't exceed 40 characters. Your line already "
                                                       "contains 35 characters. This action was ignored."));
        box()->setText(QString(39, 'x'));
        // This tool refuses at 39 characters, and its message is worded differently: it lacks the
        // "already" of the #PLAY message. Both texts are compared in full, so merging them into
        // one would fail here.
        test::click(modify(), "Command7");
        QCOMPARE(dialogs.messages.back().text, std::string("A line of code can't exceed 40 characters. Your line "
                                                           "contains 39 characters. This action was ignored."));
        // A label adds a single ":" in front: 39 + 1 = 40, which is still accepted. The limit is
        // therefore inclusive.
        test::click(modify(), "Command8");
        QCOMPARE(box()->text(), ":" + QString(39, 'x'));
        box()->setText(QStringLiteral("abc"));
        test::click(modify(), "Command9");
        QCOMPARE(box()->text(), QString("abc#SEND "));
        // #SEND was put after the text, but #IF goes in front of it, even though the line already
        // holds another command.
        test::click(modify(), "Command12");
        QCOMPARE(box()->text(), QString("#IF abc#SEND "));
    }

    void editorWritesTheCodeList() {
        test::change(w_->editor(), [&](SongWriter &w) { w.append("#play c"); });
        test::change(w_->editor(), [&](SongWriter &w) { w.append("/i"); });
        w_->refresh();
        test::change(w_->editor(), [&](SongWriter &w) { w.select(1); });
        w_->findChild<QAbstractButton *>("comedirectedit")->click();
        QCOMPARE(box()->text(), QString("#play c"));
        // Typing goes on past the 42 characters the box shows at once.
        box()->clear();
        box()->setFocus();
        // 45 characters are more than the tool buttons would allow, yet typing, Modify and Add
        // accept them as one line. The rule of forty binds the buttons that insert text, not the
        // code list.
        QTest::keyClicks(box(), QString(45, 'k'));
        QCOMPARE(box()->text(), QString(45, 'k'));
        test::click(modify(), "Command1"); // Modify
        QCOMPARE(list().line(1), std::string(45, 'k'));
        QCOMPARE(list().count(), 3);
        QCOMPARE(list().selected(), 1);
        QCOMPARE(view()->item(1)->text(), QString(45, 'k'));
        test::click(modify(), "Command2"); // Add to the code
        QCOMPARE(list().count(), 4);
        QCOMPARE(list().line(3), std::string(45, 'k'));
        test::click(modify(), "Command3"); // Delete this line: the box only
        QCOMPARE(box()->text(), QString());
        QCOMPARE(list().count(), 4);
        // The box was just cleared, and adding it still creates a line. Empty lines are valid in a
        // song, so an empty box is not treated as nothing to add.
        test::click(modify(), "Command2"); // an empty line
        QCOMPARE(list().line(4), std::string());
        box()->setText(QStringLiteral("x"));
        test::click(modify(), "Command20");
        QCOMPARE(box()->text(), QString());
        // Modify with no selection changes nothing.
        test::change(w_->editor(), [&](SongWriter &w) { w.clearSelection(); });
        box()->setText(QStringLiteral("new"));
        test::click(modify(), "Command1");
        QCOMPARE(list().line(1), std::string(45, 'k'));
    }

    // A line longer than a code line is never cut: a #PLAY line is split as the line
    // builder splits, keeping every note; any other is refused with a message.
    void editorSplitsOrRefusesLongLines() {
        const std::string longLine = "#play " + std::string(50, 'c');
        // Appended through the document, which takes the 56 characters (6 for "#play " and 50
        // notes) as they are. The splitting under test happens in the editor window.
        test::change(w_->editor(), [&](SongWriter &w) { w.append(longLine); });
        test::change(w_->editor(), [&](SongWriter &w) { w.select(list().count() - 1); });
        trigger("mnudedit");
        QCOMPARE(box()->text(), toQt(longLine));
        box()->setFocus();
        // Moves the cursor to the end without selecting, so the typed letters extend the line
        // whatever cursor or selection the window opened with. That gives 6 + 50 + 2 = 58
        // characters.
        box()->end(false);
        QTest::keyClicks(box(), QStringLiteral("de")); // typed on, past 42 and past 48
        QCOMPARE(box()->text().size(), 58);
        const int before = list().count();
        test::click(modify(), "Command1");
        QVERIFY(dialogs.messages.empty());
        // The 52 notes need two lines. The first takes the place of the modified line and the
        // second is new, so the count grows by one.
        QCOMPARE(list().count(), before + 1);
        std::string notes;
        // The modified line was the last, at index before - 1, so the pieces run from there to the
        // end. Joining them in order shows that no note was lost, repeated or moved.
        for (int i = before - 1; i < list().count(); ++i) {
            const std::string &l = list().line(i);
            QVERIFY2(l.size() <= kLineRoom, l.c_str());
            // Either spelling may start a piece, because the user's line has "#play" and the
            // program writes "#PLAY" itself. Both prefixes are 6 characters long, which is what
            // substr(6) below relies on.
            QVERIFY(l.rfind("#play ", 0) == 0 || l.rfind("#PLAY ", 0) == 0);
            notes += l.substr(6);
        }
        QCOMPARE(notes, std::string(50, 'c') + "de");

        const std::vector<std::string> kept = list().lines();
        box()->clear();
        // The apostrophe plus 60 letters makes 61 characters, the number the message must name.
        // The line is no #PLAY line, so there are no notes to split between and it is refused
        // whole, leaving the list as it was.
        QTest::keyClicks(box(), "'" + QString(60, 'n'));
        test::click(modify(), "Command2");
        QCOMPARE(list().lines(), kept);
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY2(dialogs.messages[0].text.find("61 characters") != std::string::npos, dialogs.messages[0].text.c_str());
    }

    void editorCloseKeepsTextCloseBoxDropsIt() {
        trigger("mnudedit");
        box()->setText(QStringLiteral("kept"));
        test::click(modify(), "Command4");
        QVERIFY(!modify()->isVisible());
        // Opening the editor with a line selected loads that line into the box. Clearing the
        // selection makes sure that the text found afterwards is what was kept.
        test::change(w_->editor(), [&](SongWriter &w) { w.clearSelection(); });
        trigger("mnudedit");
        QCOMPARE(box()->text(), QString("kept"));
        modify()->close();
        // Closing only schedules the deletion, which Qt carries out when control gets back to an
        // event loop. Without this call the old window would still be found, and the next lines
        // would test it instead of a new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!modify());
        trigger("mnudedit");
        QCOMPARE(box()->text(), QString());
    }

    // The code editor's close box gives the main window back, but not while the generator
    // or the ripper still holds it.
    void editorCloseBoxLeavesAHeldMainWindowDisabled() {
        for (const char *holder : {"mnugenerate", "mnurip"}) {
            // The editor opens before the holder, because the holder disables the main window.
            // Closing the editor must then leave it disabled, and the holder's own Cancel button
            // enables it again.
            trigger("mnudedit");
            trigger(holder);
            QVERIFY(!w_->isEnabled());
            modify()->close();
            QVERIFY2(!w_->isEnabled(), holder);
            // Comparing with a std::string compares the text; two char pointers would be compared
            // by address. The Cancel button is Command3 in the ripper but Command2 in the
            // generator.
            QWidget *h = test::topLevel(holder == std::string("mnurip") ? "frmripper" : "Frmgen");
            test::click(h, holder == std::string("mnurip") ? "Command3" : "Command2");
            QVERIFY(w_->isEnabled());
            // Finishes deleting the closed editor, so that the second turn of the loop opens a new
            // one.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        trigger("mnudedit");
        // Disabled directly, with no tool window holding it. In that state the editor's close box
        // does enable the main window, whoever disabled it.
        w_->setEnabled(false);
        modify()->close();
        QVERIFY(w_->isEnabled());
    }

    // The hold on its own: enabled only once every holder has let go; taking twice or
    // releasing what was not taken changes nothing; the code editor never overrides it.
    void mainWindowHoldCounts() {
        using cbx::Holder;
        enum Op { Take, Release, GiveBack };
        struct Step {
            Op op;
            Holder who;
            // Serves for two checks: after each step the window is enabled exactly when nobody
            // holds it, so held() must be the opposite of this value.
            bool enabledAfter;
        };
        struct Case {
            const char *name;
            std::vector<Step> steps;
        };
        const Case cases[] = {
            {"one holder", {{Take, Holder::Generator, false}, {Release, Holder::Generator, true}}},
            {"two holders",
             {{Take, Holder::Ripper, false},
              {Take, Holder::About, false},
              {Release, Holder::Ripper, false},
              {GiveBack, Holder::About, false},
              {Release, Holder::About, true}}},
            {"taken twice",
             {{Take, Holder::About, false}, {Take, Holder::About, false}, {Release, Holder::About, true}}},
            {"stray release",
             {{Take, Holder::Generator, false}, {Release, Holder::Ripper, false}, {Release, Holder::Generator, true}}},
            {"nobody holds", {{GiveBack, Holder::Generator, true}}},
        };
        for (const Case &c : cases) {
            QWidget main;
            main.setEnabled(false); // disabled by someone else: giving back still enables it
            cbx::MainWindowHold hold(main);
            // Cases that begin with Take start from an enabled window, so the first step has to
            // disable it. The case that begins with GiveBack keeps the window disabled, since
            // otherwise its only step would have nothing to show.
            if (c.steps.front().op != GiveBack) main.setEnabled(true);
            for (const Step &s : c.steps) {
                if (s.op == Take) hold.take(s.who);
                if (s.op == Release) hold.release(s.who);
                // giveBack() names no holder, so the `who` of such a step is just a filler. In
                // "two holders" it comes while About still holds the window, and the window must
                // stay disabled until About releases it.
                if (s.op == GiveBack) hold.giveBack();
                QVERIFY2(main.isEnabled() == s.enabledAfter, c.name);
                QVERIFY2(hold.held() == !s.enabledAfter, c.name);
            }
        }
    }

    // ------------------------------------------------------------ music line generator

    void generatorAppendsALine() {
        // The count before is also the index that the appended line gets, which is how it is found
        // below.
        const int before = list().count();
        trigger("mnugenerate");
        QWidget *g = test::topLevel("Frmgen");
        QVERIFY(g && g->isVisible());
        QVERIFY(!w_->isEnabled());
        QCOMPARE(g->windowTitle(), QString("Code generator"));
        QVERIFY(g->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(test::find<QLabel>(g, "Label1")->text(),
                 QString("Enter a sentence, and this strange box will transform it into random music."));
        QCOMPARE(test::find<QPushButton>(g, "Command1")->text(), QString("OK"));
        QCOMPARE(test::find<QPushButton>(g, "Command2")->text(), QString("Cancel"));
        auto *sentence = test::find<QLineEdit>(g, "Txtsent");
        sentence->setText(QStringLiteral("Hello 1"));
        // Must be set before the click, because the draws are made while OK builds the line. With
        // fixed values the music is the same on each run and can be compared as a whole.
        random = test::FixedRandom({0.9f, 0.5f}); // the blank jumps +2, the digit stays
        test::click(g, "Command1");
        QVERIFY(!g->isVisible());
        QVERIFY(w_->isEnabled());
        QCOMPARE(list().count(), before + 1);
        QCOMPARE(list().line(before), std::string("#PLAY xeccxxx++1a"));
        QCOMPARE(random.reseeds, 2);
        QCOMPARE(list().selected(), -1);
        // Hidden, not gone: the sentence is still there.
        trigger("mnugenerate");
        QCOMPARE(test::find<QLineEdit>(test::topLevel("Frmgen"), "Txtsent")->text(), QString("Hello 1"));
        test::click(test::topLevel("Frmgen"), "Command2");
        QVERIFY(w_->isEnabled());
        QCOMPARE(list().count(), before + 1);
    }

    void generatorCloseBoxGivesTheMainWindowBack() {
        trigger("mnugenerate");
        test::find<QLineEdit>(test::topLevel("Frmgen"), "Txtsent")->setText(QStringLiteral("abc"));
        test::topLevel("Frmgen")->close();
        // Checked before the deferred deletion runs, so the main window has to come back from the
        // closing itself and not from the destruction of the generator.
        QVERIFY(w_->isEnabled());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        trigger("mnugenerate");
        QCOMPARE(test::find<QLineEdit>(test::topLevel("Frmgen"), "Txtsent")->text(), QString());
        // One line is what a new song has: closing with a sentence typed in adds nothing to the
        // code.
        QCOMPARE(list().count(), 1);
    }

    // ------------------------------------------------------------ music ripper

    void ripperControlsAndStates() {
        trigger("mnurip");
        QWidget *r = test::topLevel("frmripper");
        QVERIFY(r && r->isVisible());
        QVERIFY(!w_->isEnabled());
        QCOMPARE(r->windowTitle(), QString("Cantobox - Music Ripper"));
        QCOMPARE(test::find<QLineEdit>(r, "Text1")->text(), QString("None selected"));
        QCOMPARE(test::find<QLineEdit>(r, "Text2")->text(), QString("game"));
        QCOMPARE(test::find<QLabel>(r, "lblstat")->text(), QString("Waiting for a zzt file to examine."));
        QCOMPARE(test::find<QGroupBox>(r, "Frame1")->title(), QString("Options :"));
        QVERIFY(test::find<QRadioButton>(r, "Option1")->isChecked());
        QCOMPARE(test::find<QRadioButton>(r, "Option1")->text(), QString("Save as cbx"));
        QCOMPARE(test::find<QRadioButton>(r, "Option2")->text(), QString("Save as brd"));
        QCOMPARE(test::find<QRadioButton>(r, "Option3")->text(), QString("Save as txt"));
        QCOMPARE(test::find<QPushButton>(r, "Command1")->text(), QString("..."));
        QCOMPARE(test::find<QPushButton>(r, "Command2")->text(), QString("GRAB !"));
        QCOMPARE(test::find<QPushButton>(r, "Command3")->text(), QString("Cancel"));
        QVERIFY(!test::find<QPushButton>(r, "Command2")->isEnabled());

        // Cancelled choice: nothing changes.
        dialogs.files.push_back(std::nullopt);
        test::click(r, "Command1");
        QCOMPARE(dialogs.fileRequests.size(), std::size_t(1));
        QCOMPARE(dialogs.fileRequests[0].title, std::string("Load a zzt file"));
        QCOMPARE(dialogs.fileRequests[0].filterDescription, std::string("ZZT worlds (*.zzt) "));
        QCOMPARE(dialogs.fileRequests[0].filterPattern, std::string("*.zzt"));
        QVERIFY(!dialogs.fileRequests[0].save);
        QVERIFY(!test::find<QPushButton>(r, "Command2")->isEnabled());
        // The path is only chosen here, not ripped, and the test creates no such file. Choosing a
        // world shows the path and enables the grab button without needing its contents.
        dialogs.files.push_back(std::string("/worlds/HARBOUR.ZZT"));
        test::click(r, "Command1");
        QCOMPARE(test::find<QLineEdit>(r, "Text1")->text(), QString("/worlds/HARBOUR.ZZT"));
        QVERIFY(test::find<QPushButton>(r, "Command2")->isEnabled());
        QCOMPARE(test::find<QLabel>(r, "lblstat")->text(), QString("Please choose the name of the game & press GRAB!"));

        // Cancel hides it and keeps its state.
        test::find<QRadioButton>(r, "Option3")->setChecked(true);
        test::click(r, "Command3");
        QVERIFY(!r->isVisible());
        QVERIFY(w_->isEnabled());
        trigger("mnurip");
        // The same pointer shows that Cancel hid the window and that the menu entry showed it
        // again, which is why the option and the chosen world survive.
        QCOMPARE(test::topLevel("frmripper"), r);
        QVERIFY(test::find<QRadioButton>(r, "Option3")->isChecked());
        QVERIFY(test::find<QPushButton>(r, "Command2")->isEnabled());
        // The close box unloads it.
        r->close();
        QVERIFY(w_->isEnabled());
        // From here on `r` points to a deleted window, so the checks below look the new one up by
        // name.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        trigger("mnurip");
        QVERIFY(!test::find<QPushButton>(test::topLevel("frmripper"), "Command2")->isEnabled());
        QCOMPARE(test::find<QLineEdit>(test::topLevel("frmripper"), "Text1")->text(), QString("None selected"));
    }

    void ripperRunWithAPreparedDump() {
        QFile world(folder->filePath(QStringLiteral("w.zzt")));
        QVERIFY(world.open(QIODevice::WriteOnly));
        world.write("world");
        world.close();
        const QString ripper = folder->filePath(QStringLiteral("ripper"));
        // Plays the part of the dumper by leaving temp.txt in the ripper folder, where the ripper
        // expects it. The path is captured by value, and QVERIFY works here because the lambda
        // returns nothing.
        shell.run = [ripper] {
            QFile dump(ripper + "/temp.txt");
            QVERIFY(dump.open(QIODevice::WriteOnly));
            dump.write(kDump);
        };
        shell.pollsUntilDone = 3;
        // The game name is left alone, yet the songs land in ripped/w: choosing w.zzt replaced the
        // initial "game" with the name of the world.
        QWidget *r = grab(folder->filePath(QStringLiteral("w.zzt")).toStdString(), QString(), "Option3");
        QCOMPARE(shell.started.size(), std::size_t(1));
        // No question on the way: the status line tells the run, and where its songs went.
        QVERIFY(dialogs.messages.empty());
        QCOMPARE(test::find<QLabel>(r, "lblstat")->text(),
                 "Done. 1 song added to " + QDir::toNativeSeparators(folder->filePath(QStringLiteral("ripped/w"))) +
                     ".");
        // The song file is named after the game plus a number, and Option3 gives it the ending
        // .txt. The quotes around the #play line of the dump are gone, while its comma and the CR
        // LF endings stay.
        QCOMPARE(readAll(folder->filePath(QStringLiteral("ripped/w/w1.txt"))), QString("@one\r\n#play c, d\r\n"));
        QVERIFY(!QFile::exists(ripper + "/temp.zzt"));
        QVERIFY(!QFile::exists(ripper + "/temp.txt"));
        // A finished run leaves the ripper open and ready for another world, so it still holds the
        // main window.
        QVERIFY(test::find<QPushButton>(r, "Command2")->isEnabled());
        QVERIFY(!w_->isEnabled());
        // The code list is not touched.
        QCOMPARE(list().count(), 1);
    }

    // GRAB ! with a "ripped" that cannot be looked at (a link to itself, which stops root
    // too): a message and the window back, not the end of the program.
    void ripperToldWhenTheRippedFolderCannotBeRead() {
        QFile world(folder->filePath(QStringLiteral("w.zzt")));
        QVERIFY(world.open(QIODevice::WriteOnly));
        world.write("world");
        world.close();
        // The target is relative and therefore resolved inside the folder, where "ripped" is the
        // link itself. Following it fails with a system error instead of answering that nothing is
        // there.
        QVERIFY(QFile::link(QStringLiteral("ripped"), folder->filePath(QStringLiteral("ripped"))));
        const QString ripper = folder->filePath(QStringLiteral("ripper"));
        shell.run = [ripper] {
            QFile dump(ripper + "/temp.txt");
            QVERIFY(dump.open(QIODevice::WriteOnly));
            dump.write(kDump);
        };
        QWidget *r = grab(folder->filePath(QStringLiteral("w.zzt")).toStdString(), QString());
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].title, std::string("Cantobox - Music Ripper"));
        // Only the start of the message is compared, and the whole text is printed on failure. The
        // status line and the grab button then show that the window can be used again.
        QVERIFY2(dialogs.messages[0].text.rfind("The folder ", 0) == 0, dialogs.messages[0].text.c_str());
        QCOMPARE(test::find<QLabel>(r, "lblstat")->text(), QString("Ripping stopped."));
        QVERIFY(test::find<QPushButton>(r, "Command2")->isEnabled());
        // The copy of the world is removed on the failing path too, not just after a successful
        // run.
        QVERIFY(!QFile::exists(ripper + "/temp.zzt"));
    }

    void ripperRefusesBadNames() {
        // The name would lead out of the "ripped" folder. It is refused before anything happens:
        // no shell is started, no world is copied and no output folder is made.
        QWidget *r = grab(CBX_WORLDS_DIR "/HARBOUR.ZZT", QStringLiteral("../../x"));
        QVERIFY(shell.started.empty());
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].title, std::string("Cantobox - Music Ripper"));
        QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("ripper/temp.zzt"))));
        QVERIFY(!QDir(folder->filePath(QStringLiteral("ripped"))).exists());
        QCOMPARE(test::find<QLabel>(r, "lblstat")->text(), QString("Ripping stopped."));
    }

    // The real chain: the shell starts ripper/zztff.sh, which runs the zztff of the folder.
    void ripperThroughTheRealDumper() {
        // The script runs the dumper found in the program's folder, so it has to be there before
        // the grab.
        QVERIFY(QFile::copy(QStringLiteral(CBX_APP_DIR "/zztff"), folder->filePath(QStringLiteral("zztff"))));
        // Replaces the program that init() started with one on the real shell and renews w_, so
        // the grab below uses the new windows.
        open(&realShell_);
        QWidget *r = grab(CBX_WORLDS_DIR "/HARBOUR.ZZT", QStringLiteral("harbour"));
        // HARBOUR's cycle-1 object and its music scroll (cycle 1, as every scroll) come
        // through the dump with their cycle.
        QCOMPARE(test::find<QLabel>(r, "lblstat")->text(),
                 "Done. 21 songs added to " + folder->filePath(QStringLiteral("ripped/harbour")) + ". " +
                     "2 of them start with a #cycle line: their objects run at another cycle than 3.");
        QVERIFY(dialogs.messages.empty());
        const QStringList songs = QDir(folder->filePath(QStringLiteral("ripped/harbour"))).entryList(QDir::Files);
        // Counted on disk as well as in the status line. The names go on from digits to letters: 1
        // to 9 and A to L make 9 + 12 = 21, which fits harbourL as the last one.
        QCOMPARE(songs.size(), 21);
        QVERIFY(songs.contains("harbour1.cbx") && songs.contains("harbourL.cbx"));
        QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("ripper/temp.txt"))));
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestToolWindows)
#include "test_toolwindows.moc"
