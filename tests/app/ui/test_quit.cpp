// Quitting, by File > Quit and by the close box: the program's own question, the question
// about unsaved changes before it, and the song file and unsaved mark shown meanwhile.

#include "program.h"
#include "songedits.h"
#include "common/ui/qtcodec.h"
#include "editor/ui/songhistory.h"
#include "files/ui/recoverykeeper.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

#include <filesystem>

using namespace cbx;

namespace {
// Shown, with a line of music after the name line.
void startShowingASong(test::Program &p, const test::ProgramFolder &folder) {
    // The folder's paths go in before the window is used, and each caller passes its own fresh
    // Program and folder.
    p.startIn(folder.paths());
    p.window().show();
    // The line lands second, so the song reads "@Music", "#PLAY cde", which the Cancel test
    // compares at its end.
    test::change(p.editor(), [&](SongWriter &w) { w.append("#PLAY cde"); });
}
} // namespace

// Each test builds its own ProgramFolder and Program, so no song, answer or quit count passes from
// one to the next. Qt Test runs a slot once for each row of the slot with the same name plus
// "_data".
class TestQuit : public QObject {
    Q_OBJECT
private slots:
    void quitAnsweredOkEndsProgram();
    void quitWithUnsavedChangesAsksToSaveFirst_data();
    void quitWithUnsavedChangesAsksToSaveFirst();
    void songFileAndUnsavedMarkAreShown();
    void quitAnsweredCancelKeepsRunning_data();
    void quitAnsweredCancelKeepsRunning();
};

// Quitting only adds to f.quits here, so the same program is still there for a second quit by the
// close box.
void TestQuit::quitAnsweredOkEndsProgram() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    startShowingASong(f, folder);
    // The answer must be in place before the action runs, because trigger() returns only after the
    // question has been put and answered. 1 is OK and 2 is Cancel.
    f.dialogs.answers = {1};
    QAction *quit = f.window().findChild<QAction *>(QStringLiteral("mnuleave"));
    QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->trigger();
    QCOMPARE(f.quits, 1);
    QCOMPARE(f.dialogs.questions.size(), std::size_t(1));
    QCOMPARE(f.dialogs.questions[0].title, std::string(kQuitTitle));
    // rfind with position 0 can match only at the very start, so this checks the opening words and
    // leaves the rest of the text free.
    QVERIFY(f.dialogs.questions[0].text.rfind("No! I'll feel so alooooone :~( Imagine", 0) == 0);
    QVERIFY(f.dialogs.messages.empty());
    // Nothing is saved on the way out.
    QVERIFY(!std::filesystem::exists(folder.at(kConfigFileName)));

    // The second quit needs an answer of its own. close() returns true when the window accepts it,
    // and the count goes from 1 to 2.
    f.dialogs.answers = {1};
    QVERIFY(f.window().close());
    QCOMPARE(f.quits, 2);
    QCOMPARE(f.dialogs.unscriptedQuestions, 0);
}

// The values of a row are streamed in the order of the columns, with exactly their types. dialogOk
// has no effect on a named song, which needs no file dialog to be saved.
void TestQuit::quitWithUnsavedChangesAsksToSaveFirst_data() {
    QTest::addColumn<bool>("byClose");
    QTest::addColumn<bool>("named");     // the song has a file of its own
    QTest::addColumn<int>("choice");     // 0 Save, 1 Discard, 2 Cancel
    QTest::addColumn<bool>("dialogOk");  // Save as, for an untitled song
    // 0 means that the question must not come at all; 1 is OK and 2 is Cancel.
    QTest::addColumn<int>("quitAnswer"); // the program's own question, when it comes
    QTest::addColumn<bool>("quits");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Save, named") << false << true << 0 << false << 1 << true << true;
    QTest::newRow("Save, untitled: Save as") << false << false << 0 << true << 1 << true << true;
    // Save opens Save as, which gives back no file. That ends the quit: no question follows,
    // f.quits stays 0 and tune.cbx is not written.
    QTest::newRow("Save, untitled, Save as cancelled") << false << false << 0 << false << 0 << false << false;
    QTest::newRow("Discard") << false << true << 1 << false << 1 << true << false;
    // Discard alone removes nothing. With Cancel at the second question both quits and saved are
    // false, so the recovery copy must still be there.
    QTest::newRow("Discard, then Cancel at the program's question")
        << false << true << 1 << false << 2 << false << false;
    QTest::newRow("Cancel") << false << true << 2 << false << 0 << false << false;
    QTest::newRow("Enter at the close box's question saves") << true << true << 0 << false << 1 << true << true;
    QTest::newRow("close box, Cancel") << true << false << 2 << false << 0 << false << false;
}

void TestQuit::quitWithUnsavedChangesAsksToSaveFirst() {
    QFETCH(bool, byClose);
    QFETCH(bool, named);
    QFETCH(int, choice);
    QFETCH(bool, dialogOk);
    QFETCH(int, quitAnswer);
    QFETCH(bool, quits);
    QFETCH(bool, saved);
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    startShowingASong(f, folder);
    const std::string song = folder.file("tune.cbx");
    // This names the song without writing the file, so tune.cbx existing later proves a save.
    if (named) test::change(f.editor(), [&](SongWriter &w) { w.setFileName(song); });
    // An unsaved change, and its recovery copy.
    test::step(f.editor(), "Add C3", [&] { f.editor().playnote("do3"); });
    // Writes the copy at once instead of waiting for the keeper's timer. Its path is taken now, to
    // be looked up again after the quit.
    f.app->recovery().keepNow();
    const std::filesystem::path copy = f.app->recovery().file();
    QVERIFY(std::filesystem::exists(copy));

    f.dialogs.choices = {choice};
    // A named song gets no scripted file, so a file dialog opened for it would show up in
    // unscriptedFiles below.
    if (dialogOk)
        f.dialogs.files = {song};
    else if (!named)
        f.dialogs.files = {std::nullopt};
    if (quitAnswer) f.dialogs.answers = {quitAnswer};
    // close() reports whether the window let itself be closed. The menu action reports nothing, so
    // f.quits further down judges both ways.
    if (byClose)
        QCOMPARE(f.window().close(), quits);
    else
        f.window().findChild<QAction *>(QStringLiteral("mnuleave"))->trigger();

    QCOMPARE(f.dialogs.choiceQuestions.size(), std::size_t(1));
    QCOMPARE(f.dialogs.choiceQuestions[0].text,
             std::string("Save changes to ") + (named ? "tune.cbx" : "untitled.cbx") + " before quitting?");
    // The order of the buttons gives the choice column its meaning: index 0 is Save. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(f.dialogs.choiceButtons[0], (std::vector<std::string>{"Save", "Discard", "Cancel"}));
    // The program's own question follows as it is, unless the user stays.
    QCOMPARE(f.dialogs.questions.size(), std::size_t(quitAnswer ? 1 : 0));
    if (quitAnswer) QCOMPARE(f.dialogs.questions[0].title, std::string(kQuitTitle));
    QCOMPARE(f.quits, quits ? 1 : 0);
    QCOMPARE(std::filesystem::exists(song), saved);
    if (!quits) QVERIFY(f.window().isVisible());
    // The recovery copy goes only with a save or a discard the user confirmed.
    QCOMPARE(std::filesystem::exists(copy), !quits && !saved);
    // Both counters only have to be zero together, so one sum covers a file dialog or a question
    // that no row expected.
    QCOMPARE(f.dialogs.unscriptedFiles + f.dialogs.unscriptedQuestions, 0);
}

// One label is followed through a whole sequence of change, save, change, undo and New, so each
// step relies on the one before it.
void TestQuit::songFileAndUnsavedMarkAreShown() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    f.window().show();
    QLabel *shown = f.window().songFileLabel();
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->text(), QStringLiteral("untitled.cbx"));
    test::step(f.editor(), "Add C3", [&] { f.editor().playnote("do3"); });
    QCOMPARE(shown->text(), QStringLiteral("untitled.cbx *"));
    const std::string song = folder.file("tune.cbx");
    // The song is still untitled, so even the direct save has to ask for a file.
    f.dialogs.files = {song};
    f.window().findChild<QAction *>(QStringLiteral("mnudirectsave"))->trigger();
    QCOMPARE(shown->text(), QStringLiteral("tune.cbx"));
    // The label has just the file's name, while the tool tip gives the full path.
    QCOMPARE(shown->toolTip(), toQtPath(song));
    test::step(f.editor(), "Add C3", [&] { f.editor().playnote("do3"); });
    QCOMPARE(shown->text(), QStringLiteral("tune.cbx *"));
    f.app->history().undo(); // back to the song as saved
    QCOMPARE(shown->text(), QStringLiteral("tune.cbx"));
    // The undo has cleared the mark, so New starts from a song without unsaved changes.
    f.window().findChild<QAction *>(QStringLiteral("mnunew"))->trigger();
    QCOMPARE(shown->text(), QStringLiteral("untitled.cbx"));
    // The window's title text stays as it is.
    QCOMPARE(f.window().windowTitle(), QStringLiteral(" Cantobox - by Varnok 1999"));
}

void TestQuit::quitAnsweredCancelKeepsRunning_data() {
    QTest::addColumn<bool>("byClose");
    QTest::newRow("File > Quit") << false;
    QTest::newRow("close box") << true;
}

// Cancel must leave everything as it was by either way out: no quit counted, the window visible
// and the song's two lines untouched.
void TestQuit::quitAnsweredCancelKeepsRunning() {
    QFETCH(bool, byClose);
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    startShowingASong(f, folder);
    f.dialogs.answers = {2};
    if (byClose)
        QVERIFY(!f.window().close());
    else
        f.window().findChild<QAction *>(QStringLiteral("mnuleave"))->trigger();
    QCOMPARE(f.quits, 0);
    QVERIFY(f.window().isVisible());
    // The thanks come only on Cancel; the OK test checks that no message appears.
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, std::string("Thanks a lot !"));
    QCOMPARE(f.dialogs.messages[0].text, std::string(":) ! ! You're so goooood ! I almost LOVE you :) !"));
    QCOMPARE(test::songLines(f.editor()), (QStringList{"@Music", "#PLAY cde"}));
}

// The test class is defined in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(TestQuit)
#include "test_quit.moc"
