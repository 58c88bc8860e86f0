// The file commands of the main window, driven through their menu entries and buttons
// with scripted dialogs in a throw-away application folder.

#include "songedits.h"
#include <QPushButton>
#include <QLineEdit>
#include "files/recovery.h"
#include "app/ui/setupform.h"
#include "app/commandline.h"
#include "app/ui/application.h"
#include "common/bytes.h"
#include "common/ui/qtcodec.h"
#include "controls.h"
#include "program.h"
#include "files/songfile.h"
#include "zzt/board.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sstream>

using namespace cbx;
using namespace cbx::test;

// A test queues its answers in dialogs.files and dialogs.choices, runs a command through trigger()
// or press(), then reads what was asked and reported from fileRequests, choiceQuestions and
// messages. Those records grow in order during a test, so the indexes and sizes compared below
// count every dialog since the test began, unless it clears them itself.
class TestFileActions : public QObject, public test::Program {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> songs_;
    // Not owned. init() points it at the window of the new application and cleanup() drops that
    // application, so it holds for one test only.
    MainWindow *w_ = nullptr;

    Editor &ed() { return w_->editor(); }
    // Only joins the names and creates nothing, so a name with a missing folder in it gives a path
    // that cannot be written.
    std::string songPath(const char *name) { return (songs_->path() + "/" + name).toStdString(); }
    // A song with a few committed lines, a line under construction and one line selected:
    // an edit of the open song (its file name stays), one undo step, unsaved.
    void compose(const std::string &title) {
        test::step(w_->editor(), "Compose", [&] {
            // clearProject() puts the name back to untitled.cbx, so the name is read before it and
            // set again after it. Without this, a Save after a second compose() would open a
            // dialog.
            const std::string name = ed().document().fileName();
            ed().clearProject();
            test::change(ed(), [&](SongWriter &w) { w.setFileName(name); });
            test::change(ed(), [&](SongWriter &w) { w.setTitle(title); });
            test::change(ed(), [&](SongWriter &w) { w.setAuthor("Composer"); });
            test::change(ed(), [&](SongWriter &w) { w.setMusicLoop(kTrue); });
            // The title is part of the line, so songs with different titles differ in their code
            // too: "Rondo" gives "#PLAY +cxxx-dxxxRondo". The fixed part takes 16 characters,
            // which leaves a title of up to 30 within the 48 a song file's line holds.
            test::change(ed(), [&](SongWriter &w) { w.append("#PLAY +cxxx-dxxx" + title); });
            test::change(ed(), [&](SongWriter &w) { w.append("/i/i/i/i"); });
            test::change(ed(), [&](SongWriter &w) { w.setCurrentLine("#PLAY exx"); });
            test::change(ed(), [&](SongWriter &w) { w.setLineOctave(5); });
            test::change(ed(), [&](SongWriter &w) { w.setSpareOctave(4); });
            // The list is now the name line at 0 and two code lines at 1 and 2. Tests that later
            // expect a selection of -1 rely on this one being set, or they would prove nothing.
            test::change(ed(), [&](SongWriter &w) { w.select(1); });
        });
    }

private slots:
    // Qt Test runs this before each test function and each data row, so no song file or dialog
    // record carries over. The application folder comes with the board template cbx.dat, which the
    // board export needs.
    void init() {
        songs_ = std::make_unique<QTemporaryDir>();
        QVERIFY(songs_->isValid());
        w_ = &startAfresh(test::ProgramFolder::BoardTemplate).mainWindow();
    }
    void cleanup() {
        // A dialog or question for which a test queued no answer is counted, and fails the test
        // here. That is why many tests show that a command does not ask simply by queueing
        // nothing.
        QCOMPARE(dialogs.unscriptedFiles, 0);
        QCOMPARE(dialogs.unscriptedQuestions, 0);
        app.reset();
    }

    // A title or author changed in Preferences is a change of the song: marked unsaved,
    // asked about at Quit, and saved in the song file.
    void titleChangedInPreferencesIsSavedWithTheSong() {
        compose("Rondo");
        const std::string path = songPath("rondo.cbx");
        dialogs.files = {path};
        trigger("mnusave");
        // The song must be clean first, so that only the Preferences change can account for the
        // unsaved mark below.
        QVERIFY(w_->history().isClean());
        SetupForm *form = app->frame().setupForm();
        QVERIFY(form);
        form->findChild<QLineEdit *>(QStringLiteral("songtitle"))->setText(QStringLiteral("Rondo in blue"));
        form->findChild<QLineEdit *>(QStringLiteral("songauthor"))->setText(QStringLiteral("Someone else"));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(!w_->history().isClean());
        QVERIFY(w_->songFileLabel()->text().endsWith(QStringLiteral(" *")));
        // Quit asks; Cancel stays.
        dialogs.choices = {2};
        QVERIFY(!app->frame().Fquit());
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(1));
        QCOMPARE(dialogs.choiceQuestions[0].title, std::string("Quit"));
        // The only file answer went to the first save, so this one has to find the path by itself.
        trigger("mnudirectsave");
        QVERIFY(w_->history().isClean());
        const auto back = readSongFile(path, "@Music");
        QVERIFY(back);
        QCOMPARE(back->song.title, std::string("Rondo in blue"));
        QCOMPARE(back->song.author, std::string("Someone else"));
        // Undone, the song is as saved before.
        w_->menu().undo->trigger();
        QCOMPARE(ed().document().title(), std::string("Rondo"));
    }

    // A Save as that fails leaves the song's name as it was, in the window and in the
    // recovery copy: the next Save writes where the user thinks.
    void aFailedSaveAsKeepsTheName() {
        compose("Rondo");
        const std::string path = songPath("rondo.cbx");
        dialogs.files = {path};
        trigger("mnusave");
        // Changes the song but keeps rondo.cbx as its name, so the failing Save as starts from a
        // named song with unsaved changes.
        compose("Rondo, longer");
        // The dialog succeeds and the write fails, since the folder does not exist.
        dialogs.files = {songPath("no such folder/other.cbx")};
        trigger("mnusave");
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].title, std::string("Song not saved"));
        QCOMPARE(ed().document().fileName(), path);
        // Only the start is compared, because a song with unsaved changes has " *" after its name.
        QVERIFY(w_->songFileLabel()->text().startsWith(QStringLiteral("rondo.cbx")));
        // Writes the copy at once, so the file read below holds the state after the failed save.
        app->recovery().keepNow();
        QFile copy(toQtPath(app->recovery().file()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray bytes = copy.readAll();
        const auto kept = decodeRecovery(Bytes(bytes.begin(), bytes.end()));
        QVERIFY(kept);
        QCOMPARE(kept->currentFileName, path);
    }

    // A click on a current line without notes leaves it where it is: no line, no idles,
    // nothing unsaved.
    void aClickOnAnEmptyCurrentLineAddsNothing() {
        w_->show();
        QLabel *current = w_->currentLineLabel();
        // Once nothing follows the word and once only spaces do; both count as a line without
        // notes.
        for (const char *line : {"#PLAY ", "#PLAY   "}) {
            test::change(ed(), [&](SongWriter &w) { w.setCurrentLine(line); });
            QTest::mouseClick(current, Qt::LeftButton);
            // The name line alone.
            QCOMPARE(ed().document().count(), 1);
            QVERIFY2(w_->history().isClean(), line);
        }
        test::change(ed(), [&](SongWriter &w) { w.setCurrentLine("#PLAY c"); });
        QTest::mouseClick(current, Qt::LeftButton);
        // The click adds two lines to the name line: the current line and one of idles, 1 + 2 = 3.
        QCOMPARE(ed().document().count(), 3);
    }

    // Saves a composed song, puts a different one in its place and loads the first again. The
    // values set in between differ from the saved ones, so whatever comes back right must have
    // come from the file.
    void saveAsThenLoadGivesTheSongBack() {
        compose("Rondo");
        const std::string path = songPath("rondo.cbx");
        dialogs.files = {path};
        trigger("mnusave");
        QCOMPARE(dialogs.fileRequests.size(), std::size_t(1));
        const FileDialogRequest &req = dialogs.fileRequests[0];
        QCOMPARE(req.dialogName, std::string("CommonDialog1"));
        QVERIFY(req.save);
        QCOMPARE(req.title, std::string("Save as Cantobox file"));
        QCOMPARE(req.filterDescription, std::string("Cantobox files (*.cbx) "));
        QCOMPARE(req.filterPattern, std::string("*.cbx"));
        QCOMPARE(req.initialName, std::string("untitled.cbx"));
        QCOMPARE(ed().document().fileName(), path);
        QCOMPARE(ed().document().selected(), -1);
        QVERIFY(dialogs.messages.empty());
        const std::vector<std::string> saved = ed().document().lines();

        // As an edit step this leaves unsaved changes, which is what makes Load ask. The file name
        // is not set again after clearProject(), hence the untitled.cbx in the question below.
        test::step(w_->editor(), "Other song", [&] {
            ed().clearProject();
            test::change(ed(), [&](SongWriter &w) { w.setTitle("Other"); });
            // Set to something other than the saved name line, to show which of the two the loaded
            // song gets.
            ed().state.objectName = "Tune";
            test::change(ed(), [&](SongWriter &w) { w.setMusicLoop(kFalse); });
        });
        QSignalSpy loaded(&app->files(), &FileCommands::songLoaded);
        dialogs.files = {path};
        dialogs.choices = {1}; // Discard
        press("Loadsong");
        // The save request is still first in the list, so the load request is taken from the end.
        const FileDialogRequest &open = dialogs.fileRequests.back();
        QCOMPARE(open.dialogName, std::string("CommonDialog1"));
        QVERIFY(!open.save);
        QCOMPARE(open.title, std::string("Load a Cantobox file"));
        QCOMPARE(open.filterDescription, std::string("Cantobox files (*.cbx) "));
        // Save as suggests a name, Load does not.
        QCOMPARE(open.initialName, std::string());
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(1));
        QCOMPARE(dialogs.choiceQuestions[0].title, std::string("Load a Cantobox file"));
        QCOMPARE(dialogs.choiceQuestions[0].text,
                 std::string("Save changes to untitled.cbx before loading another song?"));
        QCOMPARE(loaded.count(), 1);

        // Comes to "@Tune", "#PLAY +cxxx-dxxxRondo" and "/i/i/i/i": the code lines from the file,
        // the name line from the editor.
        std::vector<std::string> expected = saved;
        expected[0] = "@Tune"; // line 0 comes from the present object name
        QCOMPARE(ed().document().lines(), expected);
        QCOMPARE(ed().document().title(), std::string("Rondo"));
        QCOMPARE(ed().document().author(), std::string("Composer"));
        QCOMPARE(ed().document().musicLoop(), kTrue);
        QCOMPARE(ed().document().lineOctave(), std::int16_t(5));
        QCOMPARE(ed().document().spareOctave(), std::int16_t(4));
        QCOMPARE(ed().currentLine(), std::string("#PLAY exx"));
        QCOMPARE(ed().document().selected(), -1);
        // The window shows it.
        QCOMPARE(w_->codeList()->count(), 3);
        QCOMPARE(w_->codeList()->item(1)->text(), QStringLiteral("#PLAY +cxxx-dxxxRondo"));
        QCOMPARE(w_->findChild<QLabel *>(QStringLiteral("nextcode"))->text(), QStringLiteral("#PLAY exx"));
    }

    // Bytes such as E9, 80 and FF standing alone are not valid UTF-8, so any step that took the
    // texts for UTF-8 would spoil them. The test follows them through the editor, the file and the
    // code list.
    void bytesAboveAsciiSurvive() {
        compose("Caf\xE9");
        test::change(ed(), [&](SongWriter &w) { w.append("'\xFC\x80\xFF"); });
        const std::string path = songPath("bytes.cbx");
        dialogs.files = {path};
        trigger("mnusave");
        const std::vector<std::string> saved = ed().document().lines();
        // The song was saved just now, so loading it again asks nothing and no choice is queued.
        dialogs.files = {path};
        trigger("mnuload");
        QCOMPARE(ed().document().title(), std::string("Caf\xE9"));
        QCOMPARE(ed().document().lines(), saved);
        QCOMPARE(w_->codeList()->item(3)->text(), toQt("'\xFC\x80\xFF"));
        // The letter must stay one byte. Written as UTF-8 it would be C3 A9, and these four bytes
        // would end in C3 instead of E9.
        QCOMPARE(test::fileText(path).substr(2, 4), std::string("Caf\xE9"));
    }

    void saveAfterSaveAsWritesWithoutADialog() {
        // With no file chosen yet, Save asks like Save as.
        compose("First");
        // An empty answer stands for Cancel in the file dialog.
        dialogs.files = {std::nullopt};
        trigger("mnudirectsave");
        QCOMPARE(dialogs.fileRequests.size(), std::size_t(1));
        QCOMPARE(dialogs.fileRequests[0].title, std::string("Save as Cantobox file"));
        QCOMPARE(ed().document().fileName(), std::string("untitled.cbx"));

        const std::string path = songPath("song.cbx");
        dialogs.files = {path};
        press("saveascbx");
        // The new song keeps the file name chosen before, which is what lets the next Save go
        // without a dialog.
        compose("Second");
        trigger("mnudirectsave");
        // One request from the cancelled Save and one from Save as; the last Save added none.
        QCOMPARE(dialogs.fileRequests.size(), std::size_t(2));
        auto back = readSongFile(path, "@Music");
        // A file can be readable and still give only part of its song, so both are checked.
        QVERIFY(back && back->complete());
        QCOMPARE(back->song.title, std::string("Second"));
        QCOMPARE(ed().document().selected(), -1);
        QVERIFY(dialogs.messages.empty());
    }

    void saveAfterLoadWritesToTheLoadedFile() {
        // Save as X last, then load Y: Save must go to Y, not X.
        const std::string x = songPath("x.cbx"), y = songPath("y.cbx");
        compose("Ysong");
        dialogs.files = {y};
        trigger("mnusave");
        compose("Xsong");
        dialogs.files = {x};
        trigger("mnusave");
        // Read after X was saved and before Y is loaded, so any later write to X shows up as a
        // difference.
        const std::string xBefore = test::fileText(x);

        // X has just been saved, so nothing is unsaved and Load asks no question.
        dialogs.files = {y};
        trigger("mnuload");
        QCOMPARE(ed().document().fileName(), y);
        test::change(ed(), [&](SongWriter &w) { w.setTitle("Yedited"); });
        trigger("mnudirectsave");
        QCOMPARE(test::fileText(x), xBefore);
        auto back = readSongFile(y, "@Music");
        QVERIFY(back && back->complete());
        QCOMPARE(back->song.title, std::string("Yedited"));
        // Two for Save as and one for Load. A fourth would mean that Save had asked for the name
        // of a file it already knows.
        QCOMPARE(dialogs.fileRequests.size(), std::size_t(3));
    }

    void cancelReadsNothing() {
        compose("Keep");
        const std::string path = songPath("keep.cbx");
        dialogs.files = {path};
        trigger("mnusave");
        compose("Current");
        // A line other than the one compose() selects. A load or save would reset it to -1, so
        // finding 2 again shows that neither got through.
        test::change(ed(), [&](SongWriter &w) { w.select(2); });
        const std::vector<std::string> lines = ed().document().lines();
        QSignalSpy loaded(&app->files(), &FileCommands::songLoaded);

        // Cancel at the question.
        dialogs.files = {path};
        // The song has changes since it was saved, so choosing a file leads to the question, and 2
        // cancels there.
        dialogs.choices = {2};
        trigger("mnuload");
        // Cancel in the dialog: no question at all.
        dialogs.files = {std::nullopt};
        press("Loadsong");

        // Two attempts but one question: the attempt cancelled in the file dialog never reached
        // it.
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(1));
        QCOMPARE(ed().document().lines(), lines);
        QCOMPARE(ed().document().title(), std::string("Current"));
        QCOMPARE(ed().currentLine(), std::string("#PLAY exx"));
        QCOMPARE(ed().document().lineOctave(), std::int16_t(5));
        // compose() kept the name of the saved file, and the cancelled loads must not change it.
        QCOMPARE(ed().document().fileName(), path);
        QCOMPARE(ed().document().selected(), 2);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(dialogs.messages.empty());
    }

    // A file that cannot be read whole is refused before the question: the open song stays.
    void damagedOrUnreadableFileKeepsTheSong() {
        compose("Broken");
        const std::string cut = songPath("cut.cbx"), junk = songPath("junk.cbx");
        dialogs.files = {cut};
        trigger("mnusave");
        // Cut inside the second code line.
        QVERIFY(QFile(QString::fromStdString(cut)).resize(245));
        {
            QFile f(QString::fromStdString(junk));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Long enough to be opened and read, but not a song.
            f.write(QByteArray(40, '\xff'));
        }
        // A folder with a song's ending: the path exists, yet it cannot be read as a file.
        QVERIFY(QDir(songs_->path()).mkdir(QStringLiteral("folder.cbx")));

        // Leaves unsaved changes, so a load that got as far as the question would have to ask it.
        // The song still carries the name of the cut file, since compose() keeps it.
        compose("Open");
        test::change(ed(), [&](SongWriter &w) { w.select(2); });
        const std::vector<std::string> lines = ed().document().lines();
        const std::string name = ed().document().fileName();
        QSignalSpy loaded(&app->files(), &FileCommands::songLoaded);
        // Cut short, wrong content, a folder, and no file at all. The messages are matched to
        // these paths by position, so the order matters for the checks below.
        const std::string unreadable[] = {cut, junk, songPath("folder.cbx"), songPath("missing.cbx")};
        for (const std::string &path : unreadable) {
            dialogs.files = {path};
            trigger("mnuload");
        }
        QVERIFY(dialogs.questions.empty());
        QCOMPARE(dialogs.messages.size(), std::size_t(4));
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string &text = dialogs.messages[i].text;
            QCOMPARE(dialogs.messages[i].title, std::string("Load a Cantobox file"));
            QVERIFY2(text.find(unreadable[i]) != std::string::npos, text.c_str());
            QVERIFY2(text.find("Nothing was loaded. The song in the editor stays as it was.") != std::string::npos,
                     text.c_str());
        }
        // The first message belongs to the cut file. It counts code lines without the name line:
        // compose() made two, and the cut fell in the second.
        QVERIFY(dialogs.messages[0].text.find("line 2 of 2") != std::string::npos);
        QCOMPARE(ed().document().lines(), lines);
        QCOMPARE(ed().document().title(), std::string("Open"));
        QCOMPARE(ed().currentLine(), std::string("#PLAY exx"));
        QCOMPARE(ed().document().lineOctave(), std::int16_t(5));
        QCOMPARE(ed().document().fileName(), name);
        QCOMPARE(ed().document().selected(), 2);
        QCOMPARE(loaded.count(), 0);
    }

    void textAndBoardExports() {
        compose("Exp");
        const std::string txt = songPath("song.txt"), brd = songPath("song.brd");
        dialogs.files = {txt};
        press("saveastextfile");
        QCOMPARE(dialogs.fileRequests[0].dialogName, std::string("CommonDialog2"));
        QCOMPARE(dialogs.fileRequests[0].title, std::string("Save as text file"));
        QCOMPARE(dialogs.fileRequests[0].filterDescription, std::string("text files (*.txt) "));
        QCOMPARE(dialogs.fileRequests[0].filterPattern, std::string("*.txt"));
        // The title and author become comment lines after the name line, and the line under
        // construction, "#PLAY exx", follows the committed ones. Lines end with CR LF here.
        QCOMPARE(test::fileText(txt),
                 std::string(
                     "@Music\r\n'Exp\r\n'By Composer\r\n#PLAY +cxxx-dxxxExp\r\n/i/i/i/i\r\n#PLAY exx\r\n#restart\r\n"));
        QCOMPARE(ed().document().selected(), -1);

        // The text export took the selection away, so it is set again to see that the board export
        // does the same.
        test::change(ed(), [&](SongWriter &w) { w.select(1); });
        dialogs.files = {brd};
        trigger("mnusavebrd");
        QCOMPARE(dialogs.fileRequests[1].dialogName, std::string("CommonDialog3"));
        QCOMPARE(dialogs.fileRequests[1].title, std::string("Save as zzt board file"));
        QCOMPARE(dialogs.fileRequests[1].filterDescription, std::string("ZZT board files (*.brd) "));
        QCOMPARE(dialogs.fileRequests[1].filterPattern, std::string("*.brd"));
        QCOMPARE(ed().document().selected(), -1);
        const std::string board = test::fileText(brd);
        auto back = zzt::readBoardFile(Bytes(board.begin(), board.end()));
        QVERIFY2(back, back.message().c_str());
        // The size word at the start of a board file does not count its own two bytes.
        QCOMPARE(std::size_t(back->sizeWord), board.size() - 2);
        // The same program as in the text file, but with a lone CR after each line, as ZZT keeps
        // it. It sits in the board's last element.
        QCOMPARE(back->board.elements.back().program,
                 std::string("@Music\r'Exp\r'By Composer\r#PLAY +cxxx-dxxxExp\r/i/i/i/i\r#PLAY exx\r#restart\r"));
        QVERIFY(dialogs.messages.empty());

        // Cancel is silent and writes nothing.
        dialogs.files = {std::nullopt, std::nullopt};
        press("saveasbrd");
        trigger("mnusavetxt");
        QVERIFY(dialogs.messages.empty());
    }

    // One pipeline a format: the File menu's exports write the bytes --convert writes of the
    // same song.
    void exportsWriteWhatTheCommandLineWrites() {
        compose("Same");
        // Through the editor's current line and undo history, not only the code list.
        test::change(ed(), [&](SongWriter &w) { w.setCurrentLine("#PLAY i+c"); });
        const std::string cbx = songPath("same.cbx");
        // Taken in this order by the three commands below, so the answers and the triggers have to
        // stay in step.
        dialogs.files = {cbx, songPath("window.txt"), songPath("window.brd")};
        // The song file has to be written first, as it is what the command line converts.
        trigger("mnusave");
        trigger("mnusavetxt");
        trigger("mnusavebrd");
        QVERIFY(dialogs.messages.empty());
        for (const char *kind : {"txt", "brd"}) {
            const std::string cli = songPath(kind) + "-cli." + kind;
            std::ostringstream out, err;
            // Runs in this process with the same application folder, so both ways use the same
            // board template.
            const auto status = runCommandLine({"cantobox", "--convert", cbx, cli}, folder->paths(), out, err);
            QVERIFY2(status && *status == 0, err.str().c_str());
            const std::string window = test::fileText(songPath("window.") + kind);
            // Two empty texts would compare equal and prove nothing.
            QVERIFY(!window.empty());
            QCOMPARE(test::fileText(cli), window);
        }
    }

    // The text plays what the board and every other export play: the current line's notes
    // too, with no word needed; a current line without notes adds no line.
    void theTextExportTakesTheCurrentLinesNotes() {
        for (bool notes : {false, true}) {
            // Replaces the whole code list, so the second round does not build on the first.
            test::change(ed(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY cde"}); });
            // Puts notes into the current line; the round without it exports a current line that
            // has none.
            if (notes) press("Command31");
            const std::string txt = songPath(notes ? "notes.txt" : "empty.txt");
            dialogs.files = {txt};
            trigger("mnusavetxt");
            const std::string text = test::fileText(txt);
            QCOMPARE(text.find(ed().currentLine() + "\r\n") != std::string::npos, notes);
            // The current line is the only difference between the two texts: 5 lines without it, 6
            // with it.
            QCOMPARE(std::count(text.begin(), text.end(), '\n'), notes ? 6 : 5);
            QVERIFY(!app->mainWindow().statusText().contains(QStringLiteral("press Enter first")));
        }
    }

    void aTextNoBoardHoldsIsSavedWithAWord() {
        std::vector<std::string> lines{"@Music"};
        // Each line has 6 + 30 = 36 characters, so 700 of them make 25,200 even without line ends,
        // well past the 19,639 a board program may have. A text file has no such limit.
        for (int i = 0; i < 700; ++i) lines.push_back("#PLAY " + std::string(30, 'c'));
        test::change(ed(), [&](SongWriter &w) { w.assign(lines); });
        const std::string txt = songPath("big.txt");
        dialogs.files = {txt};
        trigger("mnusavetxt");
        QVERIFY(QFile::exists(QString::fromStdString(txt)));
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        // rfind with position 0 finds the text only at the very start, so this checks how the
        // message begins.
        QVERIFY2(dialogs.messages[0].text.rfind("The text file was saved, but no ZZT board can hold this program.\n",
                                                0) == 0,
                 dialogs.messages[0].text.c_str());
    }

    // A board name ZZT's import cannot take is questioned, and the shortened one offered.
    void boardNamesZztCannotImportAreQuestioned_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("choice"); // -1: no question
        QTest::addColumn<QString>("written");
        QTest::newRow("a name ZZT takes") << "tune-2.brd" << -1 << "tune-2.brd";
        // Ten letters, cut to the first eight.
        QTest::newRow("too long: shortened") << "mylongsong.brd" << 0 << "mylongso.brd";
        // The space and the sign are dropped, and the six letters left need no cutting.
        QTest::newRow("spaces and signs: shortened") << "my song!.brd" << 0 << "mysong.brd";
        QTest::newRow("nothing left: SONG") << "\u00e9\u00e9 !.brd" << 0 << "SONG.brd";
        QTest::newRow("kept as chosen") << "my song!.brd" << 1 << "my song!.brd";
        // An empty name stands for no file written.
        QTest::newRow("cancelled") << "my song!.brd" << 2 << "";
    }
    void boardNamesZztCannotImportAreQuestioned() {
        QFETCH(QString, chosen);
        QFETCH(int, choice);
        QFETCH(QString, written);
        compose("Board");
        // The row with accented letters needs its name as UTF-8 bytes, since songPath() takes
        // plain characters.
        dialogs.files = {songPath(chosen.toUtf8().constData())};
        if (choice >= 0) dialogs.choices = {choice};
        trigger("mnusavebrd");
        QCOMPARE(dialogs.choiceQuestions.size(), std::size_t(choice >= 0 ? 1 : 0));
        if (choice >= 0) {
            QVERIFY(dialogs.choiceQuestions[0].text.find("at most 8 letters, digits or \"-\"") != std::string::npos);
            // The first button names the shortened file whichever button is then pressed. The rows
            // that keep the name or cancel both start from "my song!.brd", so they expect
            // "mysong.brd" on it although that file is not written.
            QCOMPARE(QString::fromStdString(dialogs.choiceButtons[0][0]),
                     QStringLiteral("Save as ") +
                         (written.isEmpty() || choice != 0 ? QStringLiteral("mysong.brd") : written));
        }
        // Lists the whole folder, so a file written under both the chosen and the shortened name
        // would be found. compose() saves nothing, so the folder is empty before the export.
        const QStringList files = QDir(songs_->path()).entryList(QDir::Files);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    }

    void previewWritesTheFileAndStartsThePreviewer() {
        compose("Pre");
        test::change(ed(), [&](SongWriter &w) { w.select(2); });
        press("preview");
        // The number of lines comes first, then each line in quotes. The line under construction
        // is not among them.
        QCOMPARE(test::fileText(*folder / "preview.tmp"),
                 std::string("3\r\n\"@Music\"\r\n\"#PLAY +cxxx-dxxxPre\"\r\n\"/i/i/i/i\"\r\n"));
        // The previewer is started detached, not as a child the composer goes on managing.
        QCOMPARE(shell.detached.size(), std::size_t(1));
        QVERIFY(shell.started.empty());
        const std::string root = folder->path().string();
        QCOMPARE(shell.detached[0].program, AppPaths(root).program("preview").string());
        // The file last; before it where the main window is, so that the previewer opens beside it.
        const std::vector<std::string> &args = shell.detached[0].args;
        QCOMPARE(args.back(), std::string("preview.tmp"));
        // Position and size of the window with its frame, passed as x, y, width and height with
        // commas between.
        const QRect at = w_->frameGeometry();
        QCOMPARE(args.at(0), std::string("--beside"));
        QCOMPARE(QString::fromStdString(args.at(1)),
                 QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()));
        // It goes when this composer goes.
        const auto composer = std::find(args.begin(), args.end(), "--composer");
        // The option may stand anywhere before the file, so it is searched for, and a value has to
        // follow it before that value is read.
        QVERIFY(composer != args.end() && composer + 1 != args.end());
        QCOMPARE(*(composer + 1), std::to_string(QCoreApplication::applicationPid()));
        // The file is passed by its bare name, so the previewer finds it only when started in the
        // application folder.
        QCOMPARE(shell.detached[0].workingDir, root);
        QCOMPARE(ed().document().selected(), -1);
        QVERIFY(dialogs.fileRequests.empty());
    }

    void failuresAfterTheDialogAreReported() {
        compose("Fail");
        // Without an ending, so one search text fits the messages of all three formats.
        const std::string nowhere = songPath("missing-folder/song");
        dialogs.files = {nowhere + ".cbx", nowhere + ".txt", nowhere + ".brd"};
        trigger("mnusave");
        trigger("mnusavetxt");
        trigger("mnusavebrd");
        QCOMPARE(dialogs.messages.size(), std::size_t(3));
        for (const auto &m : dialogs.messages) QVERIFY2(m.text.find(nowhere) != std::string::npos, m.text.c_str());

        // A failed Save as leaves the song unnamed, so Save asks for a name again.
        dialogs.messages.clear();
        const std::size_t asked = dialogs.fileRequests.size();
        dialogs.files = {nowhere + ".cbx"};
        trigger("mnudirectsave");
        QCOMPARE(dialogs.fileRequests.size(), asked + 1);
        QCOMPARE(dialogs.messages.size(), std::size_t(1));

        // A preview file that cannot be written starts no previewer.
        QVERIFY(QFile::remove(folder->filePath(QStringLiteral("cbx.dat"))));
        // A folder of that name stands where the preview file should go, so the write fails.
        QVERIFY(QDir(toQtPath(folder->path())).mkdir(QStringLiteral("preview.tmp")));
        press("preview");
        QCOMPARE(dialogs.messages.size(), std::size_t(2));
        QVERIFY(shell.detached.empty() && shell.started.empty());

        // A missing template is named.
        dialogs.files = {songPath("song.brd")};
        trigger("mnusavebrd");
        QCOMPARE(dialogs.messages.size(), std::size_t(3));
        QVERIFY(dialogs.messages.back().text.find("cbx.dat") != std::string::npos);
        // The failed export leaves no file behind, not even an empty one.
        QVERIFY(!QFile::exists(QString::fromStdString(songPath("song.brd"))));
    }

    void songsThatDoNotFitAreNotWritten() {
        compose("Fits");
        const std::string path = songPath("song.cbx");
        dialogs.files = {path};
        trigger("mnusave");
        const std::string before = test::fileText(path);

        test::change(ed(), [&](SongWriter &w) { w.append("#PLAY " + std::string(45, 'c')); }); // 51 characters
        trigger("mnudirectsave");
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        const std::string &text = dialogs.messages[0].text;
        // The message gives both the length found and the length allowed.
        QVERIFY2(text.find("51") != std::string::npos && text.find("48") != std::string::npos, text.c_str());
        QVERIFY2(text.find(path) != std::string::npos, text.c_str());
        // The refused save leaves the earlier file byte for byte as it was.
        QCOMPARE(test::fileText(path), before);

        // Takes out the line that was too long, which followed the name line and the two from
        // compose(). The title, one character over its 30, is then the only thing left to refuse.
        test::change(ed(), [&](SongWriter &w) { w.remove(3); });
        test::change(ed(), [&](SongWriter &w) { w.setTitle(std::string(31, 'T')); });
        trigger("mnudirectsave");
        QCOMPARE(dialogs.messages.size(), std::size_t(2));
        QVERIFY(dialogs.messages[1].text.find("title") != std::string::npos);
        QCOMPARE(test::fileText(path), before);
    }

    void boardsOverZztsLimitAreNotWritten() {
        compose("Long");
        // 46 characters, within what a song file's line holds, so it is the total and not a single
        // line that is too long.
        std::string line = "#PLAY " + std::string(40, 'c');
        // Adds 497 lines to the 3 from compose(); with a line end each that is 497 * 47 = 23,359
        // characters.
        while (ed().document().count() < 500)
            test::change(ed(), [&](SongWriter &w) { w.append(line); }); // about 23,000 characters
        const std::string brd = songPath("long.brd");
        dialogs.files = {brd};
        press("saveasbrd");
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        const std::string &text = dialogs.messages[0].text;
        QVERIFY2(text.find("19,639") != std::string::npos, text.c_str());
        QVERIFY(!QFile::exists(QString::fromStdString(brd)));
    }
};

// Supplies main() with the Qt application the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFileActions)
#include "test_fileactions.moc"
