#include "songedits.h"
#include "app/ui/application.h"
#include "app/configfile.h"
#include "app/links.h"
#include "app/version.h"
#include "common/fileio.h"
#include "common/ui/qtcodec.h"
#include "editor/ui/songhistory.h"
#include "files/ui/recoverykeeper.h"
#include "files/songfile.h"
#include "fakes.h"

#include <QTextBrowser>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextBlock>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace cbx;

namespace {

// A throw-away application folder with a configuration file and background pictures.
struct AppFolder {
    // Deletes the folder when it goes out of scope, so tests declare the AppFolder ahead of the
    // Fixture that works in it.
    QTemporaryDir dir;
    // The picture folder is made at once, since QImage::save creates no folders and picture()
    // would fail without it.
    AppFolder() { QDir(dir.path()).mkpath(QStringLiteral("skins/back")); }
    // Names go through AppPaths, as the program's own do with the same root; callers pass both
    // "\\skins\\back" and "help/help.html".
    std::filesystem::path path(const char *relative) const { return AppPaths(dir.path().toStdString()).file(relative); }
    // A failing QVERIFY returns from this helper only: the failure is recorded, but the calling
    // test runs on.
    void writeConfig(const EditorState &s) const { QVERIFY(saveConfigFile(path(kConfigFileName), s)); }
    void writeBytes(const char *relative, const Bytes &bytes) const {
        QVERIFY(writeFileTruncated(path(relative), asChars(bytes)));
    }
    // The file type follows from the name's ending. Tests tell pictures apart by size, so two in
    // one folder should differ in it.
    void picture(const char *name, QSize size) const {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(
            img.save(QString::fromStdString(path("\\skins\\back").string()) + QLatin1Char('/') + QLatin1String(name)));
    }
    // A missing file and an empty one both give empty bytes; tests that care whether the file
    // exists ask std::filesystem::exists instead.
    Bytes config() const {
        auto b = readFile(path(kConfigFileName), cfg::kMaxFileBytes);
        return b ? *b : Bytes{};
    }
};

// The services are declared before program and so are destroyed after it. The program must report
// to these very objects, since the tests read dialogs and shell afterwards.
struct Fixture {
    SilentSoundPlayer sound;
    test::FakeShell shell;
    test::FakeDialogs dialogs;
    TimeSeededRandom random;
    std::unique_ptr<Application> program;
    MainWindow *window = nullptr;
    // How often the program asked to end; start() puts this counter in place of the real ending.
    int quits = 0;

    // Builds the program but does not show the main window; with the splash turned on, the splash
    // is already up when this returns.
    void start(const AppFolder &folder) {
        program = std::make_unique<Application>(
            Services{sound, shell, dialogs, random, AppPaths(folder.dir.path().toStdString())});
        window = &program->mainWindow();
        // Without this an accepted quit would end more than the program under test. The function
        // keeps a pointer to this Fixture, so the Fixture must not be moved after start().
        frame()->setQuitFunction([this] { ++quits; });
    }
    // Shown, with a line of music after the name line.
    void startShowingASong(const AppFolder &folder) {
        start(folder);
        window->show();
        // The song then has two lines, "@Music" and "#PLAY cde", when the folder has no
        // configuration file.
        test::change(window->editor(), [&](SongWriter &w) { w.append("#PLAY cde"); });
    }
    AppFrame *frame() const { return &program->frame(); }
    SetupForm *setup() const { return frame()->setupForm(); }
    // Finds a child by object name and type. When there is none it returns null and callers use
    // the result unchecked, so the warning tells which control was missing.
    template <class T> T *in(QWidget *w, const char *name) const {
        T *child = w->findChild<T *>(QLatin1String(name));
        if (!child) qWarning("no control %s", name);
        return child;
    }
    // The song's code lines in document order, the name line beginning with @ first.
    QStringList lines() const {
        QStringList l;
        for (const auto &line : window->editor().document().lines()) l << toQt(line);
        return l;
    }
    QStringList backgrounds() const {
        QStringList l;
        auto *list = in<QListWidget>(setup(), "listback");
        for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
        return l;
    }
    // Gives an empty string when no row is current, which differs from the row called "None".
    QString selectedBackground() const {
        auto *item = in<QListWidget>(setup(), "listback")->currentItem();
        return item ? item->text() : QString();
    }
};

EditorState customState() {
    EditorState s;
    s.songTitle = "Night Song";
    s.songAuthor = "Tester";
    s.objectName = "Tune";
    s.autoRests = kFalse;
    s.showSplash = kFalse;
    s.backgroundImage = "b.png";
    return s;
}

} // namespace

// Each slot makes its own folder and Fixture, so the slots can run alone or in any order. A slot
// ending in _data supplies the rows for the slot named before that ending.
class AppFrameTest : public QObject {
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
    void applyWritesStateFileAndPicture();
    void applyNoneRemovesPictureAndBrokenPictureIsReported();
    void textBoxesHoldOnlyTheirFieldsRoom();
    void objectNameZztCannotSendToIsTakenWithAWarning();
    void storedFlagOfOneKeepsBoxCheckedAndApplyStoresMinusOne();
    void cancelKeepsStateAndEdits();
    void loadedSongRefillsPreferences();
    void quitAnsweredOkEndsProgram();
    void quitWithUnsavedChangesAsksToSaveFirst_data();
    void quitWithUnsavedChangesAsksToSaveFirst();
    void songFileAndUnsavedMarkAreShown();
    void quitAnsweredCancelKeepsRunning_data();
    void quitAnsweredCancelKeepsRunning();
    void aboutClosesWithEscEnterAndCloseBox();
    void aboutLinksAndEasterEgg();
    void helpEntriesOpenTheirDocuments_data();
    void helpEntriesOpenTheirDocuments();
    void theHelpPageReadsWellInOurWindow();
};

// Also checks that the preferences window is filled from the same state as the editor, before
// anyone opens it.
void AppFrameTest::startupWithoutSplashReadsEverythingInOrder() {
    AppFolder folder;
    // Written before start(), which reads it once while the program is built.
    folder.writeConfig(customState());
    folder.picture("a.png", QSize(8, 8));
    folder.picture("b.png", QSize(20, 10));
    Fixture f;
    f.start(folder);

    const EditorState &s = f.window->editor().state;
    QCOMPARE(f.window->editor().document().fileName(), std::string(kUntitledFileName));
    QCOMPARE(s.songTitle, std::string("Night Song"));
    // The title is held twice, in the editor state and in the song document; both have to follow
    // the file.
    QCOMPARE(f.window->editor().document().title(), std::string("Night Song"));
    QCOMPARE(s.backgroundImage, std::string("b.png"));
    // The name line comes after the file is read.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("@Tune")});
    // The size tells which file was loaded: 20 by 10 is b.png, while a.png is 8 by 8.
    QCOMPARE(f.window->backgroundPicture().size(), QSize(20, 10));
    // "None" takes row 0 and the files follow by name; other tests choose rows by number on the
    // strength of this.
    QCOMPARE(f.backgrounds(), (QStringList{"None", "a.png", "b.png"}));
    QCOMPARE(f.selectedBackground(), QStringLiteral("b.png"));
    QVERIFY(f.setup()->isHidden());
    QCOMPARE(f.in<QLineEdit>(f.setup(), "songtitle")->text(), QStringLiteral("Night Song"));
    QCOMPARE(f.in<QLineEdit>(f.setup(), "songauthor")->text(), QStringLiteral("Tester"));
    QCOMPARE(f.in<QLineEdit>(f.setup(), "Objectname")->text(), QStringLiteral("Tune"));
    // Check1 stands for autoRests and Check2 for showSplash, both false in customState().
    QVERIFY(!f.in<QCheckBox>(f.setup(), "Check1")->isChecked());
    QVERIFY(!f.in<QCheckBox>(f.setup(), "Check2")->isChecked());
    QVERIFY(f.dialogs.messages.empty());

    // With the splash off no intro window is made at all, so the frame returns null rather than a
    // hidden window.
    QVERIFY(!f.frame()->intro());
    // start() leaves the main window hidden; this call shows it at once, as there is no splash to
    // wait for.
    f.frame()->showAtStartup();
    QVERIFY(f.window->isVisible());
}

// Follows both ways out of the splash, the button and the close box, each with a program of its
// own on the same folder.
void AppFrameTest::startupWithSplashShowsMainOnlyAfterStart() {
    AppFolder folder;
    EditorState s = customState();
    s.showSplash = kTrue;
    folder.writeConfig(s);
    Fixture f;
    f.start(folder);

    IntroWindow *intro = f.frame()->intro();
    QVERIFY(intro);
    QCOMPARE(intro->objectName(), QStringLiteral("intro"));
    QCOMPARE(intro->windowTitle(), QStringLiteral("Get ready !"));
    QVERIFY(intro->isVisible());
    QCOMPARE(f.in<QLabel>(intro, "Label1")->text(), QStringLiteral("V ") + QLatin1String(kVersionText));
    // No title picture in this folder: a drawn one stands in.
    QVERIFY(!f.in<QLabel>(intro, "Picture1")->pixmap().isNull());
    // The song is ready behind the splash: the name line does not wait for the button.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("@Tune")});
    // The same call that shows the main window when the splash is off must leave it hidden here.
    f.frame()->showAtStartup();
    QVERIFY(!f.window->isVisible());

    auto *start = f.in<QPushButton>(intro, "Command1");
    QCOMPARE(start->text(), QStringLiteral("START !"));
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(f.window->isVisible());
    QVERIFY(!intro->isVisible());

    // Closed otherwise (Alt+F4), the splash starts the program as well: nothing would be
    // left on the screen to reach the main window.
    Fixture other;
    other.start(folder);
    // close() returns true when the window accepted it; the splash is hidden then but still
    // exists, as the last check of the test asks it again.
    QVERIFY(other.frame()->intro()->close());
    QVERIFY(other.window->isVisible());
    QVERIFY(!other.frame()->intro()->isVisible());
}

// A question asked while the splash shows would hide behind it and hold every key: the
// recovery question and the file asked for wait for "START !".
void AppFrameTest::startupQuestionsWaitForTheSplash() {
    AppFolder folder;
    EditorState s = customState();
    s.showSplash = kTrue;
    folder.writeConfig(s);
    Fixture f;
    f.start(folder);
    int asked = 0;
    bool windowUp = false;
    // The callback notes the main window's state at the moment it runs; looking afterwards would
    // not tell whether the question came too early.
    f.frame()->afterSplash([&] {
        ++asked;
        windowUp = f.window->isVisible();
    });
    // Gives a call that was queued too early the chance to run, so that the count of 0 means
    // something.
    QCoreApplication::processEvents();
    QCOMPARE(asked, 0);
    QTest::mouseClick(f.in<QPushButton>(f.frame()->intro(), "Command1"), Qt::LeftButton);
    // Polled, since the callback may be run from the event loop some time after the click.
    QTRY_COMPARE(asked, 1);
    QVERIFY(windowUp);
    // One more turn would bring a second call to light; the question may come once only.
    QCoreApplication::processEvents();
    QCOMPARE(asked, 1);

    s.showSplash = kFalse;
    folder.writeConfig(s);
    Fixture plain;
    plain.start(folder);
    // Without a splash there is nothing to wait for: the callback runs before afterSplash returns,
    // taking the count from 1 to 2 with no turn of the event loop.
    plain.frame()->afterSplash([&] { ++asked; });
    QCOMPARE(asked, 2);
}

// Qt has separate codes for the main Enter key and the one on the keypad, so each gets a row.
void AppFrameTest::splashStartsOnEnterAndSpace_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void AppFrameTest::splashStartsOnEnterAndSpace() {
    QFETCH(int, key);
    AppFolder folder;
    EditorState s = customState();
    s.showSplash = kTrue;
    folder.writeConfig(s);
    Fixture f;
    f.start(folder);
    IntroWindow *intro = f.frame()->intro();
    // The keys go where the focus is: the splash has it as soon as it shows.
    QVERIFY(QTest::qWaitForWindowActive(intro));
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused && focused->window() == intro);
    // Sent to the focused control rather than to the splash itself, the way a real key arrives.
    QTest::keyClick(focused, Qt::Key(key));
    QVERIFY(f.window->isVisible());
    QVERIFY(!intro->isVisible());
}

// The folder has no configuration file. That is no error: defaults are used and no message
// appears.
void AppFrameTest::firstRunStartsWithDefaultsSilently() {
    AppFolder folder;
    Fixture f;
    f.start(folder);
    const EditorState &s = f.window->editor().state;
    QCOMPARE(s.songTitle, std::string("(Untitled)"));
    QCOMPARE(s.showSplash, kTrue);
    QCOMPARE(f.lines(), QStringList{QStringLiteral("@Music")});
    QCOMPARE(f.backgrounds(), QStringList{QStringLiteral("None")});
    QVERIFY(f.window->backgroundPicture().isNull());
    QVERIFY(f.dialogs.messages.empty());
    // Starting writes nothing; the file first appears with Apply.
    QVERIFY(!std::filesystem::exists(folder.path(kConfigFileName)));
    QVERIFY(f.frame()->intro() && f.frame()->intro()->isVisible());
}

// A short file is used as far as it goes, and what lies beyond its end keeps the default.
void AppFrameTest::damagedFileKeepsDefaultsAndSaysSo() {
    AppFolder folder;
    // Title and author intact, the file ends before the flags.
    const Bytes full = patchConfig({}, customState());
    // Bytes 0 to 98 are kept. The autoRests flag starts at 99, so it is the first value lost.
    folder.writeBytes(kConfigFileName, Bytes(full.begin(), full.begin() + 99));
    Fixture f;
    f.start(folder);
    const EditorState &s = f.window->editor().state;
    QCOMPARE(s.songTitle, std::string("Night Song"));
    QCOMPARE(s.songAuthor, std::string("Tester"));
    // The full file had kFalse here and "Tune" as the object name; both lay past the cut, so the
    // defaults kTrue and "Music" remain.
    QCOMPARE(s.autoRests, kTrue);
    QCOMPARE(s.objectName, std::string("Music"));
    QCOMPARE(f.lines(), QStringList{QStringLiteral("@Music")});
    // One message for the whole file, although several values are missing.
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, std::string("Varnok error check"));
    QCOMPARE(f.dialogs.messages[0].text, std::string("Error occured during cfg load"));
}

void AppFrameTest::unknownOrUnsafeBackgroundNameLeavesNone() {
    // The first name has no file. The second, seen from skins/back, leads to skins/outside.png,
    // which does exist, so only a check of the name itself can turn it away.
    for (const char *name : {"gone.png", "../outside.png"}) {
        AppFolder folder;
        EditorState s = customState();
        s.backgroundImage = name;
        folder.writeConfig(s);
        folder.picture("a.png", QSize(8, 8));
        // A real picture just outside the background folder must not be reached.
        QImage(4, 4, QImage::Format_RGB32).save(folder.dir.filePath(QStringLiteral("skins/outside.png")));
        Fixture f;
        f.start(folder);
        QCOMPARE(f.selectedBackground(), QStringLiteral("None"));
        QVERIFY(f.window->backgroundPicture().isNull());
        // A name not in the list falls back to "None" silently; a listed file that cannot be read
        // as a picture is reported instead.
        QVERIFY(f.dialogs.messages.empty());
    }
}

// Sets every control, applies, then follows the values into the state, the document, the undo
// history and the file, and last into a second start.
void AppFrameTest::applyWritesStateFileAndPicture() {
    AppFolder folder;
    folder.picture("a.png", QSize(8, 6));
    Fixture f;
    f.start(folder);
    f.window->findChild<QAction *>(QStringLiteral("mnusetup"))->trigger();
    SetupForm *form = f.setup();
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Cantobox Setup"));

    f.in<QLineEdit>(form, "songtitle")->setText(QStringLiteral("Blue"));
    // An empty author is a valid entry and must not be replaced by a default.
    f.in<QLineEdit>(form, "songauthor")->setText(QString());
    f.in<QLineEdit>(form, "Objectname")->setText(QStringLiteral("Player"));
    f.in<QCheckBox>(form, "Check1")->setChecked(false);
    f.in<QCheckBox>(form, "Check2")->setChecked(false);
    f.in<QCheckBox>(form, "Check3")->setChecked(true);
    // Row 0 is "None", so row 1 is a.png, the only picture in the folder.
    f.in<QListWidget>(form, "listback")->setCurrentRow(1);
    auto *apply = f.in<QPushButton>(form, "Command1");
    QCOMPARE(apply->text(), QStringLiteral("Apply Changes"));
    // Taken before Apply, so that the later comparison counts only what Apply adds.
    const int steps = f.window->history().stack().count();
    QTest::mouseClick(apply, Qt::LeftButton);

    QVERIFY(!form->isVisible());
    const EditorState &s = f.window->editor().state;
    QCOMPARE(s.songTitle, std::string("Blue"));
    QCOMPARE(s.songAuthor, std::string());
    QCOMPARE(s.objectName, std::string("Player"));
    QCOMPARE(s.autoRests, kFalse);
    QCOMPARE(s.showSplash, kFalse);
    QCOMPARE(f.window->editor().document().title(), std::string("Blue"));
    // Check3 is the loop flag. It belongs to the song document, not to the editor state, so it is
    // read from there.
    QCOMPARE(f.window->editor().document().musicLoop(), kTrue);
    QCOMPARE(s.backgroundImage, std::string("a.png"));
    QCOMPARE(f.window->backgroundPicture().size(), QSize(8, 6));
    // The name line shows the name the exports write, at once; a preference is no undo step,
    // the song's title, author and loop (which the song file holds) are one.
    QCOMPARE(f.lines(), QStringList{QStringLiteral("@Player")});
    QCOMPARE(f.window->codeList()->item(0)->text(), QStringLiteral("@Player"));
    QCOMPARE(f.window->history().stack().count(), steps + 1);
    QCOMPARE(f.window->menu().undo->text(), QStringLiteral("Undo Song details"));
    EditorState expected = s;
    // There was no file before, so the result must equal the state patched into empty bytes.
    QCOMPARE(folder.config(), patchConfig({}, expected));
    // The picture name comes last: its length sits at 152 in two bytes and its text starts at 154,
    // so the five letters of "a.png" end the file at 159.
    QCOMPARE(folder.config().size(), std::size_t(159));
    QVERIFY(f.dialogs.messages.empty());

    // The next start reads it all back; the splash stays off.
    Fixture again;
    again.start(folder);
    QCOMPARE(again.window->editor().state.songTitle, std::string("Blue"));
    QCOMPARE(again.lines(), QStringList{QStringLiteral("@Player")});
    QCOMPARE(again.selectedBackground(), QStringLiteral("a.png"));
    // Check2 was cleared and stored as showSplash, so this start makes no intro window.
    QVERIFY(!again.frame()->intro());
}

// A name ZZT reads differently is allowed; the form only says so in a label, with no dialog to
// answer.
void AppFrameTest::objectNameZztCannotSendToIsTakenWithAWarning() {
    AppFolder folder;
    Fixture f;
    f.start(folder);
    f.window->show();
    f.window->findChild<QAction *>(QStringLiteral("mnusetup"))->trigger();
    SetupForm *form = f.setup();
    auto *name = f.in<QLineEdit>(form, "Objectname");
    auto *warning = f.in<QLabel>(form, "objectnamewarning");
    QCOMPARE(warning->text(), QString());
    // Remembered before the warning appears, since a long label text could make the form grow.
    const QSize size = form->size();

    // The keys are added to the default "Music" already in the box, which gives "Music Music!".
    QTest::keyClicks(name, QStringLiteral(" Music!"));
    // Reading stops at the space, the first character that is no letter, digit or _, and what came
    // before is put in capitals: "Music Music!" becomes "MUSIC".
    const QString said = QStringLiteral("ZZT reads this name as \"MUSIC\" (letters, digits and _ only): only #send "
                                        "MUSIC:label reaches it.");
    QCOMPARE(warning->text(), said);
    // The same text is set as the box's description, so a screen reader can get at it too.
    QCOMPARE(name->accessibleDescription(), said);
    QCOMPARE(form->size(), size); // the window keeps its size while the name is typed

    // Still the user's name: taken as typed, no box in the way.
    QTest::keyClick(name, Qt::Key_Return);
    // Enter in the name box works like Apply: the form closes and the name is taken.
    QVERIFY(!form->isVisible());
    QVERIFY(f.dialogs.messages.empty());
    QCOMPARE(f.window->editor().state.objectName, std::string("Music Music!"));
    QCOMPARE(f.lines(), QStringList{QStringLiteral("@Music Music!")});

    // Undo brings back no old name, and a song loaded or begun shows the present one.
    test::change(f.window->editor(), [&](SongWriter &w) { w.append("#PLAY c"); });
    // Clearing the song is made one undo step, so the single undo() below brings back its lines;
    // the name line must still show the present name.
    test::step(f.window->editor(), "x", [&] { f.window->editor().clearProject(); });
    f.window->history().undo();
    QCOMPARE(f.lines(), (QStringList{QStringLiteral("@Music Music!"), QStringLiteral("#PLAY c")}));

    // Opened again, the window shows the warning of the name it holds.
    f.frame()->showPreferences();
    QCOMPARE(warning->text(), said);
    // Letters, a digit and _ are all readable, so the warning empties as soon as the text changes,
    // without Apply.
    name->setText(QStringLiteral("Tune_2"));
    QCOMPARE(warning->text(), QString());
}

// Goes from a good picture to none and then to a file that only looks like one, all in one run of
// the program.
void AppFrameTest::applyNoneRemovesPictureAndBrokenPictureIsReported() {
    AppFolder folder;
    folder.picture("a.png", QSize(8, 6));
    // Plain text under a picture's name: the file gets into the list, but cannot be loaded as an
    // image.
    folder.writeBytes("\\skins\\back\\notes.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    EditorState s = customState();
    s.backgroundImage = "a.png";
    folder.writeConfig(s);
    Fixture f;
    f.start(folder);
    QVERIFY(!f.window->backgroundPicture().isNull());
    auto *list = f.in<QListWidget>(f.setup(), "listback");
    auto *apply = f.in<QPushButton>(f.setup(), "Command1");

    // Row 0 is "None". The form was never opened here; its controls work while it is hidden.
    list->setCurrentRow(0);
    QTest::mouseClick(apply, Qt::LeftButton);
    QVERIFY(f.window->backgroundPicture().isNull());
    Bytes cfg = folder.config();
    // The length becomes 4 and the text takes bytes 154 to 157. Byte 158 still holds the "g" of
    // "a.png", so readers must go by the length and not by the end of the file.
    QCOMPARE(ByteReader(cfg, 152).u16(), std::uint16_t(4));
    QCOMPARE(std::string(cfg.begin() + 154, cfg.begin() + 158), std::string("None"));
    // The longer former name's tail stays behind it.
    QCOMPARE(cfg.size(), std::size_t(159));
    QVERIFY(f.dialogs.messages.empty());

    // The last row is notes.png, as the rows are "None", "a.png", "notes.png".
    list->setCurrentRow(list->count() - 1);
    QCOMPARE(list->currentItem()->text(), QStringLiteral("notes.png"));
    QTest::mouseClick(apply, Qt::LeftButton);
    QVERIFY(f.window->backgroundPicture().isNull());
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QVERIFY(f.dialogs.messages[0].text.find("notes.png") != std::string::npos);
    // The name is kept although the picture could not be shown: the message tells the user, and
    // the choice stands.
    QCOMPARE(f.window->editor().state.backgroundImage, std::string("notes.png"));
}

// Fills each box to its limit and checks that the longest texts survive both the song's room check
// and a trip through the configuration file.
void AppFrameTest::textBoxesHoldOnlyTheirFieldsRoom() {
    AppFolder folder;
    Fixture f;
    f.start(folder);
    struct Box {
        const char *name;
        int room;
    };
    // The song file's room for title and author, the configuration's for the object name.
    for (const Box &b : {Box{"songtitle", 30}, Box{"songauthor", 35}, Box{"Objectname", 41}}) {
        auto *edit = f.in<QLineEdit>(f.setup(), b.name);
        edit->clear();
        // Sixty characters are more than any of the three boxes takes, so the length left is the
        // box's limit.
        QTest::keyClicks(edit, QString(60, QLatin1Char('x')));
        QCOMPARE(edit->text().size(), b.room);
    }
    QTest::mouseClick(f.in<QPushButton>(f.setup(), "Command1"), Qt::LeftButton);
    // What Apply took, a song file can hold.
    QVERIFY(!findRoomProblem(f.window->editor().song()));
    Fixture again;
    again.start(folder);
    const EditorState &s = again.window->editor().state;
    // The texts come back at full length, so neither the writing nor the reading cuts a field that
    // is exactly full.
    QCOMPARE(s.songTitle, std::string(30, 'x'));
    QCOMPARE(s.songAuthor, std::string(35, 'x'));
    QCOMPARE(s.objectName, std::string(41, 'x'));
    QVERIFY(again.dialogs.messages.empty());
}

// A stored flag of 1 counts as set but is not the value the program writes; reading keeps it and
// Apply replaces it.
void AppFrameTest::storedFlagOfOneKeepsBoxCheckedAndApplyStoresMinusOne() {
    AppFolder folder;
    Bytes b = patchConfig({}, EditorState{});
    // Overwrites the two bytes of autoRests at offset 99 and leaves the rest of the default file
    // alone.
    ByteWriter(b, 99).i16(1);
    folder.writeBytes(kConfigFileName, b);
    Fixture f;
    f.start(folder);
    QCOMPARE(f.window->editor().state.autoRests, std::int16_t(1));
    QVERIFY(f.in<QCheckBox>(f.setup(), "Check1")->isChecked());
    QTest::mouseClick(f.in<QPushButton>(f.setup(), "Command1"), Qt::LeftButton);
    QCOMPARE(f.window->editor().state.autoRests, kTrue);
    // Offset 99 is read back from the file, to show that the change reached the disk and not just
    // the state.
    QCOMPARE(ByteReader(folder.config(), 99).i16(), kTrue);
}

// Cancel throws away no typing: it hides the form, and the state, the song and the disk stay
// untouched.
void AppFrameTest::cancelKeepsStateAndEdits() {
    AppFolder folder;
    Fixture f;
    f.start(folder);
    f.window->findChild<QAction *>(QStringLiteral("mnusetup"))->trigger();
    auto *title = f.in<QLineEdit>(f.setup(), "songtitle");
    title->setText(QStringLiteral("Abandoned"));
    f.in<QCheckBox>(f.setup(), "Check3")->setChecked(true);
    auto *cancel = f.in<QPushButton>(f.setup(), "Command2");
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!f.setup()->isVisible());
    QCOMPARE(f.window->editor().state.songTitle, std::string("(Untitled)"));
    QCOMPARE(f.window->editor().document().musicLoop(), kFalse);
    // No file existed before, so its absence shows that Cancel wrote nothing.
    QVERIFY(!std::filesystem::exists(folder.path(kConfigFileName)));
    f.window->findChild<QAction *>(QStringLiteral("mnusetup"))->trigger();
    // Opening the form again does not refill it from the state, so the abandoned text is still in
    // the box.
    QCOMPARE(title->text(), QStringLiteral("Abandoned"));
    // The close box hides it like Cancel.
    f.setup()->close();
    QVERIFY(!f.setup()->isVisible());
    QCOMPARE(f.window->editor().state.songTitle, std::string("(Untitled)"));
}

// Loading a song refills only what a song file holds: title, author and loop. Edits of the other
// preferences that were not applied yet must survive it.
void AppFrameTest::loadedSongRefillsPreferences() {
    AppFolder folder;
    Fixture f;
    f.start(folder);
    f.in<QCheckBox>(f.setup(), "Check1")->setChecked(false);
    // A reference to the live state, so the checks after Apply see the new values.
    EditorState &s = f.window->editor().state;
    test::change(f.window->editor(), [](SongWriter &w) {
        w.setTitle("Loaded");
        w.setAuthor("Someone");
        w.setMusicLoop(kTrue);
    });
    // The signal is sent by hand in place of opening a file; the preferences window refills its
    // boxes in answer to it.
    emit f.program->files().songLoaded();
    QCOMPARE(f.in<QLineEdit>(f.setup(), "songtitle")->text(), QStringLiteral("Loaded"));
    QCOMPARE(f.in<QLineEdit>(f.setup(), "songauthor")->text(), QStringLiteral("Someone"));
    QVERIFY(f.in<QCheckBox>(f.setup(), "Check3")->isChecked());
    // Other edits in the window are left alone.
    QVERIFY(!f.in<QCheckBox>(f.setup(), "Check1")->isChecked());
    // Apply now takes both at once: the loaded title and loop, and the Check1 edit made before the
    // load.
    QTest::mouseClick(f.in<QPushButton>(f.setup(), "Command1"), Qt::LeftButton);
    QCOMPARE(s.songTitle, std::string("Loaded"));
    QCOMPARE(f.window->editor().document().title(), std::string("Loaded"));
    QCOMPARE(f.window->editor().document().musicLoop(), kTrue);
    QCOMPARE(s.autoRests, kFalse);
}

// Quits twice, from the menu and by the close box; each time the program asks once and has to be
// told yes.
void AppFrameTest::quitAnsweredOkEndsProgram() {
    AppFolder folder;
    Fixture f;
    f.startShowingASong(folder);
    // In these scripts 1 accepts the question and 2 cancels it.
    f.dialogs.answers = {1};
    QAction *quit = f.window->findChild<QAction *>(QStringLiteral("mnuleave"));
    QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->trigger();
    QCOMPARE(f.quits, 1);
    QCOMPARE(f.dialogs.questions.size(), std::size_t(1));
    QCOMPARE(f.dialogs.questions[0].title, std::string(kQuitTitle));
    // rfind with position 0 tests only whether the text begins this way; the rest of the question
    // is left open.
    QVERIFY(f.dialogs.questions[0].text.rfind("No! I'll feel so alooooone :~( Imagine", 0) == 0);
    QVERIFY(f.dialogs.messages.empty());
    // Nothing is saved on the way out.
    QVERIFY(!std::filesystem::exists(folder.path(kConfigFileName)));

    // The counter did not end the program, so the same window can be closed again; the second
    // question needs an answer of its own.
    f.dialogs.answers = {1};
    QVERIFY(f.window->close());
    QCOMPARE(f.quits, 2);
    // Counts questions that came without a scripted answer; 0 means the program asked no more than
    // expected.
    QCOMPARE(f.dialogs.unscriptedQuestions, 0);
}

// Each row names the way out, the answers given and the outcome. A quitAnswer of 0 means that the
// program's own question must not come at all.
void AppFrameTest::quitWithUnsavedChangesAsksToSaveFirst_data() {
    QTest::addColumn<bool>("byClose");
    QTest::addColumn<bool>("named");     // the song has a file of its own
    QTest::addColumn<int>("choice");     // 0 Save, 1 Discard, 2 Cancel
    QTest::addColumn<bool>("dialogOk");  // Save as, for an untitled song
    QTest::addColumn<int>("quitAnswer"); // the program's own question, when it comes
    QTest::addColumn<bool>("quits");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Save, named") << false << true << 0 << false << 1 << true << true;
    QTest::newRow("Save, untitled: Save as") << false << false << 0 << true << 1 << true << true;
    // Cancelling Save as gives up the whole quit: nothing is written and the second question is
    // not reached.
    QTest::newRow("Save, untitled, Save as cancelled") << false << false << 0 << false << 0 << false << false;
    QTest::newRow("Discard") << false << true << 1 << false << 1 << true << false;
    // Both questions are asked here and the second stops the quit, so a discard chosen first must
    // not have cost the user anything.
    QTest::newRow("Discard, then Cancel at the program's question")
        << false << true << 1 << false << 2 << false << false;
    QTest::newRow("Cancel") << false << true << 2 << false << 0 << false << false;
    QTest::newRow("Enter at the close box's question saves") << true << true << 0 << false << 1 << true << true;
    QTest::newRow("close box, Cancel") << true << false << 2 << false << 0 << false << false;
}

// Checks the order of the two questions, save first and the program's own second, and that
// stopping at either leaves the song and its recovery copy in place.
void AppFrameTest::quitWithUnsavedChangesAsksToSaveFirst() {
    QFETCH(bool, byClose);
    QFETCH(bool, named);
    QFETCH(int, choice);
    QFETCH(bool, dialogOk);
    QFETCH(int, quitAnswer);
    QFETCH(bool, quits);
    QFETCH(bool, saved);
    AppFolder folder;
    Fixture f;
    f.startShowingASong(folder);
    const std::string song = (folder.dir.path() + QStringLiteral("/tune.cbx")).toStdString();
    // This gives the song a file name but writes no file, so whether the file exists afterwards
    // tells if a save took place.
    if (named) test::change(f.window->editor(), [&](SongWriter &w) { w.setFileName(song); });
    // An unsaved change, and its recovery copy.
    test::step(f.window->editor(), "Add C3", [&] { f.window->editor().playnote("do3"); });
    // Writes the recovery copy now; the test then need not wait for the program to do it in its
    // own time.
    f.program->recovery().keepNow();
    const std::filesystem::path copy = f.program->recovery().file();
    QVERIFY(std::filesystem::exists(copy));

    f.dialogs.choices = {choice};
    // Scripts Save as: a path when it is to succeed, nullopt when the user cancels it. Named songs
    // get no script, so a file dialog there would be counted as unscripted.
    if (dialogOk)
        f.dialogs.files = {song};
    else if (!named)
        f.dialogs.files = {std::nullopt};
    if (quitAnswer) f.dialogs.answers = {quitAnswer};
    // close() returns whether the window accepted it, so it can be compared with the expected
    // outcome; the menu action returns nothing and is judged by the quit count below.
    if (byClose)
        QCOMPARE(f.window->close(), quits);
    else
        f.window->findChild<QAction *>(QStringLiteral("mnuleave"))->trigger();

    QCOMPARE(f.dialogs.choiceQuestions.size(), std::size_t(1));
    // The question gives the file name without its folder, and "untitled.cbx" for a song that has
    // no file yet.
    QCOMPARE(f.dialogs.choiceQuestions[0].text,
             std::string("Save changes to ") + (named ? "tune.cbx" : "untitled.cbx") + " before quitting?");
    QCOMPARE(f.dialogs.choiceButtons[0], (std::vector<std::string>{"Save", "Discard", "Cancel"}));
    // The program's own question follows as it is, unless the user stays.
    QCOMPARE(f.dialogs.questions.size(), std::size_t(quitAnswer ? 1 : 0));
    if (quitAnswer) QCOMPARE(f.dialogs.questions[0].title, std::string(kQuitTitle));
    QCOMPARE(f.quits, quits ? 1 : 0);
    QCOMPARE(std::filesystem::exists(song), saved);
    if (!quits) QVERIFY(f.window->isVisible());
    // The recovery copy goes only with a save or a discard the user confirmed.
    QCOMPARE(std::filesystem::exists(copy), !quits && !saved);
    QCOMPARE(f.dialogs.unscriptedFiles + f.dialogs.unscriptedQuestions, 0);
}

// Follows one song from untitled through edit, save, edit, undo and New; the label has to change
// at each of these without being asked to.
void AppFrameTest::songFileAndUnsavedMarkAreShown() {
    AppFolder folder;
    Fixture f;
    f.start(folder);
    f.window->show();
    QLabel *shown = f.window->songFileLabel();
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->text(), QStringLiteral("untitled.cbx"));
    test::step(f.window->editor(), "Add C3", [&] { f.window->editor().playnote("do3"); });
    QCOMPARE(shown->text(), QStringLiteral("untitled.cbx *"));
    const std::string song = (folder.dir.path() + QStringLiteral("/tune.cbx")).toStdString();
    // The song has no file yet, so saving asks for one, and this path is the answer.
    f.dialogs.files = {song};
    f.window->findChild<QAction *>(QStringLiteral("mnudirectsave"))->trigger();
    QCOMPARE(shown->text(), QStringLiteral("tune.cbx"));
    // The label shows the bare file name; the full path is in the tool tip.
    QCOMPARE(shown->toolTip(), toQtPath(song));
    test::step(f.window->editor(), "Add C3", [&] { f.window->editor().playnote("do3"); });
    QCOMPARE(shown->text(), QStringLiteral("tune.cbx *"));
    // The mark compares the song with its saved form. One edit after the save and one undo make it
    // equal again, so the star goes.
    f.program->history().undo(); // back to the song as saved
    QCOMPARE(shown->text(), QStringLiteral("tune.cbx"));
    // The song is as saved at this point, so New is called with no answer scripted for a save
    // question.
    f.window->findChild<QAction *>(QStringLiteral("mnunew"))->trigger();
    QCOMPARE(shown->text(), QStringLiteral("untitled.cbx"));
    // The window's title text stays as it is.
    QCOMPARE(f.window->windowTitle(), QStringLiteral(" Cantobox - by Varnok 1999"));
}

void AppFrameTest::quitAnsweredCancelKeepsRunning_data() {
    QTest::addColumn<bool>("byClose");
    QTest::newRow("File > Quit") << false;
    QTest::newRow("close box") << true;
}

// Refusing the program's question must leave everything running: no quit, the window still up, the
// song unchanged, and a message of thanks.
void AppFrameTest::quitAnsweredCancelKeepsRunning() {
    QFETCH(bool, byClose);
    AppFolder folder;
    Fixture f;
    f.startShowingASong(folder);
    // The answer 2 cancels, for both rows.
    f.dialogs.answers = {2};
    if (byClose)
        QVERIFY(!f.window->close());
    else
        f.window->findChild<QAction *>(QStringLiteral("mnuleave"))->trigger();
    QCOMPARE(f.quits, 0);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(f.dialogs.messages[0].title, std::string("Thanks a lot !"));
    QCOMPARE(f.dialogs.messages[0].text, std::string(":) ! ! You're so goooood ! I almost LOVE you :) !"));
    QCOMPARE(f.lines(), (QStringList{"@Music", "#PLAY cde"}));
}

// Opens About four times, closing it in turn by Esc, Enter, its button and the close box, which
// alone destroys it.
void AppFrameTest::aboutClosesWithEscEnterAndCloseBox() {
    AppFolder folder;
    Fixture f;
    f.start(folder);
    f.window->show();
    QAction *about = f.window->findChild<QAction *>(QStringLiteral("mnuabout"));

    about->trigger();
    // Watches the window without owning it and reads null once it is deleted; the test depends on
    // that after the close box.
    QPointer<AboutWindow> w = f.frame()->about();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(w->windowTitle(), QStringLiteral("About CANTOBOX"));
    QCOMPARE(f.in<QLabel>(w, "lblTitle")->text(), QStringLiteral("CANTOBOX"));
    QCOMPARE(f.in<QLabel>(w, "lblVersion")->text(), QStringLiteral("Version ") + QLatin1String(kVersionText));
    // The main window is locked while About is up; whichever way About closes must unlock it.
    QVERIFY(!f.window->isEnabled());
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QVERIFY(f.window->isEnabled());

    about->trigger();
    // Esc left the window hidden but alive, so the frame shows the same object again.
    QCOMPARE(f.frame()->about(), w.data());
    QVERIFY(!f.window->isEnabled());
    QTest::keyClick(w, Qt::Key_Return);
    // Enter may take effect only after a turn of the event loop, so the result is waited for.
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(f.window->isEnabled());

    about->trigger();
    QTest::mouseClick(f.in<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(f.window->isEnabled());

    // The close box destroys it; the next opening makes a new one.
    about->trigger();
    QVERIFY(w->close());
    QVERIFY(f.window->isEnabled());
    // The deletion may come after close() has returned; until the pointer is null the next opening
    // could find the old window.
    QTRY_VERIFY(w.isNull());
    about->trigger();
    // w is null by now, so the new window has to be fetched from the frame.
    QVERIFY(f.frame()->about() && f.frame()->about()->isVisible());
    QTest::keyClick(f.frame()->about(), Qt::Key_Escape);
    QVERIFY(f.window->isEnabled());
}

// All five links are clicked in one About window; the help window is shared, and its source has to
// move on with each click.
void AppFrameTest::aboutLinksAndEasterEgg() {
    AppFolder folder;
    Fixture f;
    f.start(folder);
    f.window->findChild<QAction *>(QStringLiteral("mnuabout"))->trigger();
    AboutWindow *w = f.frame()->about();
    // The links open the program's own documents.
    struct Row {
        const char *label;
        const char *document;
    };
    const Row rows[] = {{"Label2", "readme.txt"},
                        {"Label3", "help/help.html"},
                        {"Label10", "play.txt"},
                        {"Label13", "preview.txt"},
                        {"Label16", "credits.txt"}};
    QDir(folder.dir.path()).mkpath(QStringLiteral("help"));
    for (const Row &r : rows) {
        // Each document is written just before its click, so the test does not depend on any
        // shipped text.
        folder.writeBytes(r.document, Bytes{'x'});
        QTest::mouseClick(f.in<QLabel>(w, r.label), Qt::LeftButton);
        QVERIFY(f.shell.opened.empty());
        QCOMPARE(f.frame()->helpWindow()->source().toLocalFile().toStdString(), folder.path(r.document).string());
        // The label's text is the document's relative path, folder included, as in help/help.html.
        QCOMPARE(f.in<QLabel>(w, r.label)->text(), QString::fromLatin1(r.document));
    }
    QVERIFY(f.dialogs.messages.empty());

    // No egg window exists until its label is clicked.
    QVERIFY(!f.frame()->egg());
    QTest::mouseClick(f.in<QLabel>(w, "Label11"), Qt::LeftButton);
    QVERIFY(f.frame()->egg() && f.frame()->egg()->isVisible());
    QCOMPARE(f.frame()->egg()->objectName(), QStringLiteral("Egg"));
    QCOMPARE(f.frame()->egg()->windowTitle(), QStringLiteral("Easter Egg."));
    QVERIFY(f.frame()->egg()->close());
    // The egg is still asked after close(), so closing it may hide it but not delete it; the About
    // window stays open behind it.
    QVERIFY(!f.frame()->egg()->isVisible());
    QVERIFY(w->isVisible());
}

// Each row gives the menu entry's object name, its visible text and the document below the
// application folder.
void AppFrameTest::helpEntriesOpenTheirDocuments_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("target");
    QTest::newRow("How does it work?") << "mnuhow"
                                       << "How does it work?"
                                       << "help/help.html";
    QTest::newRow("Readme.txt") << "mnulismoi"
                                << "Readme.txt"
                                << "readme.txt";
    QTest::newRow("Preview.txt") << "mnuhelppreview"
                                 << "Preview.txt"
                                 << "preview.txt";
    QTest::newRow("#Play description") << "mnuhelpplay"
                                       << "#Play description"
                                       << "play.txt";
}

void AppFrameTest::helpEntriesOpenTheirDocuments() {
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QString, target);
    AppFolder folder;
    Fixture f;
    f.start(folder);
    QAction *a = f.window->findChild<QAction *>(entry);
    QVERIFY(a && a->isEnabled());
    QCOMPARE(a->text(), caption);
    // Tools > "Search the KRBS" is gone: it knew no address and only opened the credits.
    QVERIFY(!f.window->findChild<QAction *>(QStringLiteral("mnukrbs")));
    // Needed before help/help.html can be written; harmless for the rows whose file lies in the
    // folder itself.
    QDir(folder.dir.path()).mkpath(QStringLiteral("help"));
    folder.writeBytes(target.toStdString().c_str(), Bytes{'x'});
    a->trigger();
    // In the program's own help window: no browser is needed on the system.
    const std::string expected =
        (std::filesystem::path(folder.dir.path().toStdString()) / target.toStdString()).string();
    QVERIFY(f.shell.opened.empty());
    HelpWindow *help = f.frame()->helpWindow();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->source().toLocalFile().toStdString(), expected);
    // Reads the file's one letter back from the browser, which shows that the content was loaded
    // and not merely the address set.
    QCOMPARE(help->browser().toPlainText(), QStringLiteral("x"));
    QVERIFY(f.dialogs.messages.empty());
    // Only this entry is checked for a key: F1, the usual one for help.
    if (entry == QLatin1String("mnuhow")) QCOMPARE(a->shortcut(), QKeySequence(Qt::Key_F1));
}

// Qt's text browser knows less HTML than a web browser: the shipped page lays out as meant,
// its opening paragraph a few lines and its pictures drawn.
void AppFrameTest::theHelpPageReadsWellInOurWindow() {
    // This window stands alone, without a Fixture or an application folder, because the page comes
    // from the shipped files.
    HelpWindow help([](const std::string &) {});
    help.resize(720, 640);
    help.showDocument(CBX_APP_DIR "/help/help.html");
    QTextDocument &page = *help.browser().document();
    // Sets the wrapping width by hand; the window is not shown, and the height of the paragraph
    // depends on that width.
    page.setTextWidth(680);
    const QTextBlock opening = page.find(QStringLiteral("Cantobox writes music for ZZT")).block();
    // Fails when the opening words are no longer in the page: find() then gives a null cursor,
    // whose block is invalid.
    QVERIFY(opening.isValid());
    const QRectF box = page.documentLayout()->blockBoundingRect(opening);
    // Six line spacings of the page's own font is the limit, so the check holds at any font size;
    // at 20 a line the paragraph must stay below 120.
    QVERIFY2(box.height() < 6 * QFontMetrics(page.defaultFont()).lineSpacing(),
             qPrintable(QString::number(box.height())));
    // Looks for main.png under its bare name first and then under its address resolved against the
    // page, since either may be the key it is found by.
    QVERIFY(!page.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("main.png"))).isNull() ||
            !page.resource(QTextDocument::ImageResource, help.source().resolved(QUrl(QStringLiteral("main.png"))))
                 .isNull());
}

// Makes the QApplication the windows need and runs the slots. The moc file comes after it because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(AppFrameTest)
#include "test_appframe.moc"
