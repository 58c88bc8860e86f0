// Edit > Preferences: what Apply writes and shows, what Cancel keeps, the room of its boxes
// and the object name ZZT reads otherwise.

#include "controls.h"
#include "program.h"
#include "songedits.h"
#include "app/configfile.h"
#include "common/bytes.h"
#include "editor/ui/songhistory.h"
#include "files/songfile.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <filesystem>

using namespace cbx;

// Each test builds its own folder and program as locals. The folder comes first, so it is
// destroyed last and outlives the programs that use it. Some tests start a second program on the
// same folder to see what the first one stored there.
class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void applyWritesStateFileAndPicture();
    void objectNameZztCannotSendToIsTakenWithAWarning();
    void applyNoneRemovesPictureAndBrokenPictureIsReported();
    void textBoxesHoldOnlyTheirFieldsRoom();
    void storedFlagOfOneKeepsBoxCheckedAndApplyStoresMinusOne();
    void cancelKeepsStateAndEdits();
    void loadedSongRefillsPreferences();
};

void TestPreferences::applyWritesStateFileAndPicture() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    folder.writePicture("a.png", QSize(8, 6));
    test::Program f;
    // The folder has no configuration yet, so the program begins with its default settings.
    f.startIn(folder.paths());
    f.window().findChild<QAction *>(QStringLiteral("mnusetup"))->trigger();
    SetupForm *form = f.frame().setupForm();
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Cantobox Setup"));

    test::find<QLineEdit>(form, "songtitle")->setText(QStringLiteral("Blue"));
    test::find<QLineEdit>(form, "songauthor")->setText(QString());
    test::find<QLineEdit>(form, "Objectname")->setText(QStringLiteral("Player"));
    test::find<QCheckBox>(form, "Check1")->setChecked(false);
    test::find<QCheckBox>(form, "Check2")->setChecked(false);
    test::find<QCheckBox>(form, "Check3")->setChecked(true);
    // Row 0 stands for no picture; the one picture in the folder follows at row 1.
    test::find<QListWidget>(form, "listback")->setCurrentRow(1);
    auto *apply = test::find<QPushButton>(form, "Command1");
    QCOMPARE(apply->text(), QStringLiteral("Apply Changes"));
    // Counted before Apply, so the check below measures just the steps that Apply adds.
    const int steps = f.window().history().stack().count();
    QTest::mouseClick(apply, Qt::LeftButton);

    QVERIFY(!form->isVisible());
    // A reference to the live state, not a copy, so it shows what Apply has just stored.
    const EditorState &s = f.editor().state;
    QCOMPARE(s.songTitle, std::string("Blue"));
    QCOMPARE(s.songAuthor, std::string());
    QCOMPARE(s.objectName, std::string("Player"));
    QCOMPARE(s.autoRests, kFalse);
    QCOMPARE(s.showSplash, kFalse);
    // The title is kept twice: in the state, which goes to the configuration, and in the document,
    // which goes to the song file. Apply has to set both.
    QCOMPARE(f.editor().document().title(), std::string("Blue"));
    // Check3 is the music loop and belongs to the song, whereas Check1 and Check2 are settings of
    // the program.
    QCOMPARE(f.editor().document().musicLoop(), kTrue);
    QCOMPARE(s.backgroundImage, std::string("a.png"));
    QCOMPARE(f.window().backgroundPicture().size(), QSize(8, 6));
    // The name line shows the name the exports write, at once; a preference is no undo step,
    // the song's title, author and loop (which the song file holds) are one.
    QCOMPARE(test::songLines(f.editor()), QStringList{QStringLiteral("@Player")});
    QCOMPARE(f.window().codeList()->item(0)->text(), QStringLiteral("@Player"));
    // Title, author and loop were changed together but make a single step, so one Undo takes all
    // of them back.
    QCOMPARE(f.window().history().stack().count(), steps + 1);
    QCOMPARE(f.window().menu().undo->text(), QStringLiteral("Undo Song details"));
    EditorState expected = s;
    // Patching an empty configuration with the same state gives the bytes expected, so the whole
    // file is compared and not just the fields changed here.
    QCOMPARE(folder.config(), patchConfig({}, expected));
    // The picture name comes last: a two-byte length at 152, then its text from 154. The five
    // letters of a.png end the file at 159.
    QCOMPARE(folder.config().size(), std::size_t(159));
    QVERIFY(f.dialogs.messages.empty());

    // The next start reads it all back; the splash stays off.
    test::Program again;
    // A separate program with no memory of the first, so whatever it shows was read from the
    // folder.
    again.startIn(folder.paths());
    QCOMPARE(again.editor().state.songTitle, std::string("Blue"));
    QCOMPARE(test::songLines(again.editor()), QStringList{QStringLiteral("@Player")});
    QCOMPARE(test::chosenBackground(*again.frame().setupForm()), QStringLiteral("a.png"));
    QVERIFY(!again.frame().intro());
}

void TestPreferences::objectNameZztCannotSendToIsTakenWithAWarning() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    f.window().show();
    f.window().findChild<QAction *>(QStringLiteral("mnusetup"))->trigger();
    SetupForm *form = f.frame().setupForm();
    auto *name = test::find<QLineEdit>(form, "Objectname");
    auto *warning = test::find<QLabel>(form, "objectnamewarning");
    // The default name, Music, has nothing but letters and so gives no warning.
    QCOMPARE(warning->text(), QString());
    const QSize size = form->size();

    // The keys are typed after the name already there, which makes it "Music Music!". The part ZZT
    // reads ends at the space, the first character that is no letter, digit or underscore, and is
    // put in capitals: MUSIC.
    QTest::keyClicks(name, QStringLiteral(" Music!"));
    const QString said = QStringLiteral("ZZT reads this name as \"MUSIC\" (letters, digits and _ only): only #send "
                                        "MUSIC:label reaches it.");
    QCOMPARE(warning->text(), said);
    // The same words serve as the description of the box, so a screen reader can give the warning
    // too.
    QCOMPARE(name->accessibleDescription(), said);
    QCOMPARE(form->size(), size); // the window keeps its size while the name is typed

    // Still the user's name: taken as typed, no box in the way.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(!form->isVisible());
    QVERIFY(f.dialogs.messages.empty());
    QCOMPARE(f.editor().state.objectName, std::string("Music Music!"));
    QCOMPARE(test::songLines(f.editor()), QStringList{QStringLiteral("@Music Music!")});

    // Undo brings back no old name, and a song loaded or begun shows the present one.
    test::change(f.editor(), [&](SongWriter &w) { w.append("#PLAY c"); });
    // Clearing is recorded as one undo step. Undoing it brings the #PLAY line back, while the name
    // line is built from the present object name and not from the one in the history.
    test::step(f.editor(), "x", [&] { f.editor().clearProject(); });
    f.window().history().undo();
    QCOMPARE(test::songLines(f.editor()), (QStringList{QStringLiteral("@Music Music!"), QStringLiteral("#PLAY c")}));

    // Opened again, the window shows the warning of the name it holds.
    f.frame().showPreferences();
    QCOMPARE(warning->text(), said);
    // Digits and the underscore are allowed, so the warning goes away as soon as the text changes.
    name->setText(QStringLiteral("Tune_2"));
    QCOMPARE(warning->text(), QString());
}

void TestPreferences::applyNoneRemovesPictureAndBrokenPictureIsReported() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    folder.writePicture("a.png", QSize(8, 6));
    // Plain text under a picture's file name: it appears in the list, but cannot be loaded as an
    // image.
    folder.write("\\skins\\back\\notes.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    EditorState s = test::customState();
    s.backgroundImage = "a.png";
    folder.writeConfig(s);
    test::Program f;
    f.startIn(folder.paths());
    // The picture named in the stored configuration is loaded at the start, so there is one to
    // remove.
    QVERIFY(!f.window().backgroundPicture().isNull());
    auto *list = test::find<QListWidget>(f.frame().setupForm(), "listback");
    auto *apply = test::find<QPushButton>(f.frame().setupForm(), "Command1");

    list->setCurrentRow(0);
    QTest::mouseClick(apply, Qt::LeftButton);
    QVERIFY(f.window().backgroundPicture().isNull());
    Bytes cfg = folder.config();
    // The length now says 4 and the text None fills bytes 154 to 157. Byte 158 is left from a.png,
    // since Apply writes over the old file's bytes and does not shorten it; the length tells
    // readers where the name ends.
    QCOMPARE(ByteReader(cfg, 152).u16(), std::uint16_t(4));
    QCOMPARE(std::string(cfg.begin() + 154, cfg.begin() + 158), std::string("None"));
    // The longer former name's tail stays behind it.
    QCOMPARE(cfg.size(), std::size_t(159));
    QVERIFY(f.dialogs.messages.empty());

    // The last row is the broken file; the check of its text guards against a change in the list's
    // order.
    list->setCurrentRow(list->count() - 1);
    QCOMPARE(list->currentItem()->text(), QStringLiteral("notes.png"));
    QTest::mouseClick(apply, Qt::LeftButton);
    QVERIFY(f.window().backgroundPicture().isNull());
    QCOMPARE(f.dialogs.messages.size(), std::size_t(1));
    QVERIFY(f.dialogs.messages[0].text.find("notes.png") != std::string::npos);
    // The choice is stored although the picture could not be shown; the user gets one message that
    // names the file.
    QCOMPARE(f.editor().state.backgroundImage, std::string("notes.png"));
}

void TestPreferences::textBoxesHoldOnlyTheirFieldsRoom() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    struct Box {
        const char *name;
        int room;
    };
    // The song file's room for title and author, the configuration's for the object name.
    for (const Box &b : {Box{"songtitle", 30}, Box{"songauthor", 35}, Box{"Objectname", 41}}) {
        auto *edit = test::find<QLineEdit>(f.frame().setupForm(), b.name);
        // Emptied first, because text already in the box would use up part of its room.
        edit->clear();
        // Sixty characters are more than any of the three boxes takes. They are typed, not set, so
        // the limit is met the way a user meets it.
        QTest::keyClicks(edit, QString(60, QLatin1Char('x')));
        QCOMPARE(edit->text().size(), b.room);
    }
    QTest::mouseClick(test::find<QPushButton>(f.frame().setupForm(), "Command1"), Qt::LeftButton);
    // What Apply took, a song file can hold.
    QVERIFY(!findRoomProblem(f.editor().song()));
    test::Program again;
    again.startIn(folder.paths());
    const EditorState &s = again.editor().state;
    // All three come back at full length, so the configuration cuts none of them shorter than its
    // box does.
    QCOMPARE(s.songTitle, std::string(30, 'x'));
    QCOMPARE(s.songAuthor, std::string(35, 'x'));
    QCOMPARE(s.objectName, std::string(41, 'x'));
    QVERIFY(again.dialogs.messages.empty());
}

void TestPreferences::storedFlagOfOneKeepsBoxCheckedAndApplyStoresMinusOne() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    Bytes b = patchConfig({}, EditorState{});
    // Overwrites the two-byte flag for automatic rests, at offset 99, with 1. The rest of the
    // configuration stays valid.
    ByteWriter(b, 99).i16(1);
    folder.write(kConfigFileName, b);
    test::Program f;
    f.startIn(folder.paths());
    // The state keeps the number as it was read, and the box treats it as checked. The value
    // changes to kTrue, in memory and in the file, when Apply takes it from the box.
    QCOMPARE(f.editor().state.autoRests, std::int16_t(1));
    QVERIFY(test::find<QCheckBox>(f.frame().setupForm(), "Check1")->isChecked());
    QTest::mouseClick(test::find<QPushButton>(f.frame().setupForm(), "Command1"), Qt::LeftButton);
    QCOMPARE(f.editor().state.autoRests, kTrue);
    QCOMPARE(ByteReader(folder.config(), 99).i16(), kTrue);
}

void TestPreferences::cancelKeepsStateAndEdits() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    f.window().findChild<QAction *>(QStringLiteral("mnusetup"))->trigger();
    auto *title = test::find<QLineEdit>(f.frame().setupForm(), "songtitle");
    title->setText(QStringLiteral("Abandoned"));
    test::find<QCheckBox>(f.frame().setupForm(), "Check3")->setChecked(true);
    auto *cancel = test::find<QPushButton>(f.frame().setupForm(), "Command2");
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!f.frame().setupForm()->isVisible());
    QCOMPARE(f.editor().state.songTitle, std::string("(Untitled)"));
    QCOMPARE(f.editor().document().musicLoop(), kFalse);
    // There was no configuration at the start, so its absence shows that neither starting nor
    // Cancel writes one.
    QVERIFY(!std::filesystem::exists(folder.at(kConfigFileName)));
    f.window().findChild<QAction *>(QStringLiteral("mnusetup"))->trigger();
    // The form is hidden and shown again, not built anew, so the abandoned text is still in its
    // box although the state never took it.
    QCOMPARE(title->text(), QStringLiteral("Abandoned"));
    // The close box hides it like Cancel.
    f.frame().setupForm()->close();
    QVERIFY(!f.frame().setupForm()->isVisible());
    QCOMPARE(f.editor().state.songTitle, std::string("(Untitled)"));
}

void TestPreferences::loadedSongRefillsPreferences() {
    test::ProgramFolder folder(test::ProgramFolder::Backgrounds);
    test::Program f;
    f.startIn(folder.paths());
    // An edit that is not applied yet when the song arrives; it has to survive the refill.
    test::find<QCheckBox>(f.frame().setupForm(), "Check1")->setChecked(false);
    EditorState &s = f.editor().state;
    test::change(f.editor(), [](SongWriter &w) {
        w.setTitle("Loaded");
        w.setAuthor("Someone");
        w.setMusicLoop(kTrue);
    });
    // Sent by hand, so no song file is needed. The form takes title, author and loop from the
    // document, which was changed just before.
    emit f.app->files().songLoaded();
    QCOMPARE(test::find<QLineEdit>(f.frame().setupForm(), "songtitle")->text(), QStringLiteral("Loaded"));
    QCOMPARE(test::find<QLineEdit>(f.frame().setupForm(), "songauthor")->text(), QStringLiteral("Someone"));
    QVERIFY(test::find<QCheckBox>(f.frame().setupForm(), "Check3")->isChecked());
    // Other edits in the window are left alone.
    QVERIFY(!test::find<QCheckBox>(f.frame().setupForm(), "Check1")->isChecked());
    QTest::mouseClick(test::find<QPushButton>(f.frame().setupForm(), "Command1"), Qt::LeftButton);
    // Until Apply, the loaded title was in the document and the form; now it reaches the state as
    // well, together with the box unchecked before the load.
    QCOMPARE(s.songTitle, std::string("Loaded"));
    QCOMPARE(f.editor().document().title(), std::string("Loaded"));
    QCOMPARE(f.editor().document().musicLoop(), kTrue);
    QCOMPARE(s.autoRests, kFalse);
}

QTEST_MAIN(TestPreferences)
#include "test_preferences.moc"
