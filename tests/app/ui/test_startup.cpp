// The program's start: the configuration read in order, the splash and what waits for it,
// a first run, a damaged configuration and a background that is gone.

#include "controls.h"
#include "program.h"
#include "app/configfile.h"
#include "app/version.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <filesystem>

using namespace cbx;

namespace {
// The program started on a configuration that shows the splash.
void startWithTheSplash(test::Program &f, const test::ProgramFolder &folder) {
    // customState() has the splash off, so it is switched on here. The configuration must be on
    // disk before startIn, which reads it.
    EditorState s = test::customState();
    s.showSplash = kTrue;
    folder.writeConfig(s);
    f.startIn(folder.paths());
}
} // namespace

// Each test prepares a folder first and starts the program on it afterwards, since what is checked
// is how the start reacts to the files it finds.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void startupWithoutSplashReadsEverythingInOrder();
    void startupWithSplashShowsMainOnlyAfterStart();
    void startupQuestionsWaitForTheSplash();
    void splashStartsOnEnterAndSpace_data();
    void splashStartsOnEnterAndSpace();
    void firstRunStartsWithDefaultsSilently();
    void damagedFileKeepsDefaultsAndSaysSo();
    void unknownOrUnsafeBackgroundNameLeavesNone();
};

// The expected values, such as "Night Song", "Tune" and b.png, come from customState(), and each
// is looked for both in the editor's state and in the controls that show it.
void TestStartup::startupWithoutSplashReadsEverythingInOrder() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    folder.writeConfig(test::customState());
    folder.writePicture("a.png", QSize(8, 8));
    // The two pictures differ in size, so 20 by 10 in the window proves that b.png was loaded and
    // not simply the first one in the list.
    folder.writePicture("b.png", QSize(20, 10));
    test::Program f;
    f.startIn(folder.paths());

    const EditorState &s = f.editor().state;
    QCOMPARE(f.editor().document().fileName(), std::string(kUntitledFileName));
    QCOMPARE(s.songTitle, std::string("Night Song"));
    QCOMPARE(f.editor().document().title(), std::string("Night Song"));
    QCOMPARE(s.backgroundImage, std::string("b.png"));
    // The name line comes after the file is read.
    QCOMPARE(test::songLines(f.editor()), QStringList{QStringLiteral("@Tune")});
    QCOMPARE(f.window().backgroundPicture().size(), QSize(20, 10));
    // "None" heads the list, ahead of the folder's pictures.
    QCOMPARE(test::backgroundNames(*f.frame().setupForm()), (QStringList{"None", "a.png", "b.png"}));
    QCOMPARE(test::chosenBackground(*f.frame().setupForm()), QStringLiteral("b.png"));
    // The setup form exists from the start and is filled in while hidden, so its fields can be
    // read without opening it.
    QVERIFY(f.frame().setupForm()->isHidden());
    QCOMPARE(test::find<QLineEdit>(f.frame().setupForm(), "songtitle")->text(), QStringLiteral("Night Song"));
    QCOMPARE(test::find<QLineEdit>(f.frame().setupForm(), "songauthor")->text(), QStringLiteral("Tester"));
    QCOMPARE(test::find<QLineEdit>(f.frame().setupForm(), "Objectname")->text(), QStringLiteral("Tune"));
    QVERIFY(!test::find<QCheckBox>(f.frame().setupForm(), "Check1")->isChecked());
    QVERIFY(!test::find<QCheckBox>(f.frame().setupForm(), "Check2")->isChecked());
    QVERIFY(f.dialogs.messages.empty());

    // Without a splash intro() is null, and showAtStartup brings up the main window directly.
    QVERIFY(!f.frame().intro());
    f.frame().showAtStartup();
    QVERIFY(f.window().isVisible());
}

void TestStartup::startupWithSplashShowsMainOnlyAfterStart() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    startWithTheSplash(f, folder);

    // QVERIFY leaves the test on failure, so the pointer is not used below when there is no
    // splash.
    IntroWindow *intro = f.frame().intro();
    QVERIFY(intro);
    QCOMPARE(intro->objectName(), QStringLiteral("intro"));
    QCOMPARE(intro->windowTitle(), QStringLiteral("Get ready !"));
    QVERIFY(intro->isVisible());
    QCOMPARE(test::find<QLabel>(intro, "Label1")->text(), QStringLiteral("V ") + QLatin1String(kVersionText));
    // No title picture in this folder: a drawn one stands in.
    QVERIFY(!test::find<QLabel>(intro, "Picture1")->pixmap().isNull());
    QCOMPARE(test::songLines(f.editor()), QStringList{QStringLiteral("@Tune")});
    // The same call that shows the window in a start without a splash must leave it hidden while
    // the splash is up.
    f.frame().showAtStartup();
    QVERIFY(!f.window().isVisible());

    auto *start = test::find<QPushButton>(intro, "Command1");
    QCOMPARE(start->text(), QStringLiteral("START !"));
    // mouseClick delivers the click before it returns, so both windows can be checked straight
    // away.
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(f.window().isVisible());
    QVERIFY(!intro->isVisible());

    // Closed otherwise (Alt+F4), the splash starts the program as well: nothing would be
    // left on the screen to reach the main window.
    test::Program other;
    // The configuration in the folder still has the splash on, so this second program shows one
    // too.
    other.startIn(folder.paths());
    QVERIFY(other.frame().intro()->close());
    QVERIFY(other.window().isVisible());
    QVERIFY(!other.frame().intro()->isVisible());
}

// A question asked while the splash shows would hide behind it and hold every key: the
// recovery question and the file asked for wait for "START !".
void TestStartup::startupQuestionsWaitForTheSplash() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    startWithTheSplash(f, folder);
    int asked = 0;
    bool windowUp = false;
    // The window's state is noted inside the callback, because a look at it afterwards could not
    // tell whether the window was up before the question came.
    f.frame().afterSplash([&] {
        ++asked;
        windowUp = f.window().isVisible();
    });
    // Gives a callback that was merely queued the chance to run, so that 0 means it really waits
    // for the splash.
    QCoreApplication::processEvents();
    QCOMPARE(asked, 0);
    QTest::mouseClick(test::find<QPushButton>(f.frame().intro(), "Command1"), Qt::LeftButton);
    // The callback may come from the event loop after the click, so this keeps processing events
    // until the count is 1 or the time runs out.
    QTRY_COMPARE(asked, 1);
    QVERIFY(windowUp);
    // Another round of events would show a callback that was queued twice.
    QCoreApplication::processEvents();
    QCOMPARE(asked, 1);

    folder.writeConfig(test::customState()); // the splash off
    test::Program plain;
    plain.startIn(folder.paths());
    // With no splash to wait for, the callback runs inside afterSplash itself: no events are
    // processed before the next check, and asked goes from 1 to 2.
    plain.frame().afterSplash([&] { ++asked; });
    QCOMPARE(asked, 2);
}

// Qt has separate codes for the main Enter key and the one on the keypad, so each needs its own
// row. They are stored as int and cast back to Qt::Key for the click.
void TestStartup::splashStartsOnEnterAndSpace_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestStartup::splashStartsOnEnterAndSpace() {
    QFETCH(int, key);
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    startWithTheSplash(f, folder);
    IntroWindow *intro = f.frame().intro();
    // The keys go where the focus is: the splash has it as soon as it shows.
    QVERIFY(QTest::qWaitForWindowActive(intro));
    // focusWidget() is null while no window of the program has the focus, which is why the wait
    // for activation comes first and the pointer is tested before its window.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused && focused->window() == intro);
    // The key goes to whatever has the focus, not to the button by name, so the test also fails if
    // the focus starts on a widget that ignores it.
    QTest::keyClick(focused, Qt::Key(key));
    QVERIFY(f.window().isVisible());
    QVERIFY(!intro->isVisible());
}

// No configuration is written beforehand, so the values seen are the built-in defaults. A missing
// file is no error: there is no message, and the start does not create the file either.
void TestStartup::firstRunStartsWithDefaultsSilently() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    const EditorState &s = f.editor().state;
    QCOMPARE(s.songTitle, std::string("(Untitled)"));
    QCOMPARE(s.showSplash, kTrue);
    QCOMPARE(test::songLines(f.editor()), QStringList{QStringLiteral("@Music")});
    // The folder holds no pictures here, which leaves just the fixed entry.
    QCOMPARE(test::backgroundNames(*f.frame().setupForm()), QStringList{QStringLiteral("None")});
    QVERIFY(f.window().backgroundPicture().isNull());
    QVERIFY(f.dialogs.messages.empty());
    QVERIFY(!std::filesystem::exists(folder.at(kConfigFileName)));
    QVERIFY(f.frame().intro() && f.frame().intro()->isVisible());
}

void TestStartup::damagedFileKeepsDefaultsAndSaysSo() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    // Title and author intact, the file ends before the flags.
    const Bytes full = patchConfig({}, test::customState());
    // Only the first 99 bytes are written. What was read before the cut stays, so the title is
    // "Night Song", while the object name after it keeps its default "Music" instead of "Tune".
    folder.write(kConfigFileName, Bytes(full.begin(), full.begin() + 99));
    test::Program f;
    f.startIn(folder.paths());
    const EditorState &s = f.editor().state;
    QCOMPARE(s.songTitle, std::string("Night Song"));
    QCOMPARE(s.songAuthor, std::string("Tester"));
    QCOMPARE(s.autoRests, kTrue);
    QCOMPARE(s.objectName, std::string("Music"));
    // The name line is built from the default object name, so the song is usable in spite of the
    // damage.
    QCOMPARE(test::songLines(f.editor()), QStringList{QStringLiteral("@Music")});
    // One message for the whole file, not one for each value that could not be read.
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, std::string("Varnok error check"));
    QCOMPARE(f.dialogs.messages[0].text, std::string("Error occured during cfg load"));
}

void TestStartup::unknownOrUnsafeBackgroundNameLeavesNone() {
    // The first name matches no file at all; the second leads to a real picture, but one that lies
    // outside the background folder.
    for (const char *name : {"gone.png", "../outside.png"}) {
        test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
        EditorState s = test::customState();
        s.backgroundImage = name;
        folder.writeConfig(s);
        // With a.png on offer, "None" cannot be explained by an empty list, and the program must
        // not fall back to another picture.
        folder.writePicture("a.png", QSize(8, 8));
        // A real picture just outside the background folder must not be reached.
        QImage(4, 4, QImage::Format_RGB32).save(folder.filePath(QStringLiteral("skins/outside.png")));
        test::Program f;
        f.startIn(folder.paths());
        QCOMPARE(test::chosenBackground(*f.frame().setupForm()), QStringLiteral("None"));
        QVERIFY(f.window().backgroundPicture().isNull());
        // Unlike a damaged configuration, a background that cannot be used is passed over without
        // a message.
        QVERIFY(f.dialogs.messages.empty());
    }
}

// QTEST_MAIN supplies main() with the application object that the windows need. The moc output is
// included because the class is defined in this source file.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
