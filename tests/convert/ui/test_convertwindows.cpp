// The import, export and fitting commands on the main window, driven through their menu
// entries with stand-in services, and their dialogs. CBX_SHOTS=<folder> saves pictures of
// the dialogs there.

#include "songedits.h"
#include <deque>
#include "files/songfile.h"
#include "app/ui/application.h"
#include "common/fileio.h"
#include "common/ui/qtcodec.h"
#include "editor/ui/songhistory.h"
#include "convert/ui/importzzmdialog.h"
#include "convert/ui/importrecordingdialog.h"
#include "convert/conversion.h"
#include "recordings.h"
#include "convert/zzm.h"
#include "convert/ui/fitdialog.h"
#include "convert/ui/importmididialog.h"
#include "convert/ui/importzztdialog.h"
#include "convert/midifile.h"
#include "fakes.h"
#include "gatedjobs.h"
#include "platform/ui/qtjobrunner.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace cbx;
using Lines = std::vector<std::string>;

namespace {
// CBX_FIXTURES_DIR has to be a string literal set by the build. The tests that use this world
// count on at least 20 programs in it and on what its first and fifth programs are.
const std::string kTown = std::string(CBX_FIXTURES_DIR) + "/worlds/TOWN.ZZT";

// Reads at most 64 MiB (64 shifted left by 20 is 67,108,864 bytes). A file that can't be read
// comes back as empty bytes, so a caller has to check the size before it takes iterators into the
// result.
Bytes readBytes(const std::string &path) {
    auto bytes = readFile(path, std::size_t{64} << 20);
    return bytes ? *std::move(bytes) : Bytes{};
}

// Saves a picture of the widget when CBX_SHOTS names a folder.
void shoot(QWidget &w, const char *name) {
    // qgetenv gives an empty array when the variable is unset, so an ordinary run returns here
    // before the widget is shown or any time is spent.
    const QByteArray folder = qgetenv("CBX_SHOTS");
    if (folder.isEmpty()) return;
    // The widget is shown and the event loop runs for 50 ms so that layout and painting are done
    // before the picture is grabbed.
    w.show();
    QTest::qWait(50);
    // The result of save() is dropped: a folder that doesn't exist costs the picture but fails no
    // test.
    w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}
} // namespace

// Enter imports wherever the focus is, also from Listen; `heard` counts what Listen played.
static void enterImportsFromListen(QDialog &dialog, const int &heard) {
    // A child widget reports hasFocus() only while its window is the active one, so the dialog is
    // shown, activated and waited for before the focus is moved. QVERIFY in this helper returns
    // from the helper alone: the test is marked failed, but the calling slot goes on.
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *listenButton = dialog.findChild<QPushButton *>(QStringLiteral("listen"));
    listenButton->setFocus();
    QTRY_VERIFY(listenButton->hasFocus());
    // `heard` is a reference to the caller's variable, which its listen callback changes, so the
    // value before the key press is copied here to compare with.
    const int before = heard;
    QTest::keyClick(listenButton, Qt::Key_Return);
    // Return on a focused button could press that button. The value must be unchanged, and the
    // dialog must have closed as accepted.
    QCOMPARE(heard, before);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Qt Test runs init(), one private slot and cleanup() in turn, once for each test or data row. A
// test first queues answers in dialogs_ or replaces a chooser callback on convert(), then triggers
// a menu entry, then looks at the song, the undo stack and what dialogs_ recorded. The application
// sees answers queued after it was built, so it works on the same dialogs_ object. That is why
// app_ is declared last: members are destroyed in reverse order, so it goes before the services it
// uses.
class TestConvertWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    SilentSoundPlayer sound_;
    test::FakeShell shell_;
    test::FakeDialogs dialogs_;
    test::FixedRandom random_;
    std::unique_ptr<Application> app_;

    // This and list() go through app_ on each call, so they follow along when a test puts another
    // Application in its place. A reference kept from before such a change would dangle.
    MainWindow &window() { return app_->mainWindow(); }
    const SongDocument &list() { return app_->editor().document(); }
    // Looks the action up by object name and checks that it is enabled, because trigger() on a
    // disabled action does nothing and the test would then fail somewhere less clear. A failed
    // check leaves this function, not the calling test. With the application from init() the tests
    // read the outcome right after this returns; with GatedJobs they must open the gate and wait.
    void trigger(const char *name) {
        QAction *a = window().findChild<QAction *>(QLatin1String(name));
        QVERIFY2(a && a->isEnabled(), name);
        a->trigger();
    }
    // Gives a path inside this test's temporary folder and creates nothing. Tests also use it for
    // files that must not exist, such as "nowhere/out.mid", whose folder isn't there.
    std::string file(const char *name) { return fromQtPath(dir_->filePath(QLatin1String(name))).string(); }
    // Writes three quarter notes in a row: at 96 ticks a quarter they start at 0, 96 and 192 with
    // keys 60, 62 and 64, and the track ends at 288. The default tempo is 60,000,000 / 439,403 =
    // 136.55 quarters a minute, which the import shows as 137.
    std::string midiFile(int channel = 0, int microsecondsPerQuarter = 439403) {
        std::vector<MidiOutNote> notes;
        for (int i = 0; i < 3; ++i) notes.push_back({i * 96L, 96, channel, 60 + 2 * i, 100});
        const std::string path = file("tune.mid");
        // A failed write is a warning here and the path is returned all the same; the caller's own
        // read or import is then what fails.
        if (const Status written = writeMidiFile(path, 96, microsecondsPerQuarter, "Tune", notes, 288); !written)
            qWarning("%s", written.message().c_str());
        return path;
    }

private slots:
    // Builds a new folder, new dialog answers and a new application, so no test sees the files,
    // messages or undo steps of the one before.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Drops leftover queued answers and recorded messages. A test that cancels early may leave
        // an answer in the queue, which the next test's first dialog would otherwise take.
        dialogs_ = test::FakeDialogs{};
        app_ = std::make_unique<Application>(
            Services{sound_, shell_, dialogs_, random_, AppPaths(dir_->path().toStdString())});
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // The song the tests start from. test::change puts no step on the undo stack, and later
        // tests count on that when they check that nothing can be undone, or that the first undo
        // brings these three lines back.
        test::change(app_->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY c", "/i"}); });
    }
    // The application ends here, before the next init() replaces the temporary folder and the
    // dialog answers under it.
    void cleanup() { app_.reset(); }

    // Compares name, text, shortcut and state of each entry. The object names matter as much as
    // the texts, since trigger() finds the actions by them.
    void menuEntriesAreInPlace() {
        struct Entry {
            const char *name, *text;
            QKeySequence keys;
        };
        // An empty key sequence is a check too: the entry must have no shortcut. Of these eight
        // only the ZZT import has one.
        const Entry entries[] = {{"mnuimportzzt", "Import from ZZT\u2026", QKeySequence(Qt::CTRL | Qt::Key_I)},
                                 {"mnuimportmidi", "Import MIDI\u2026", {}},
                                 {"mnuexportwav", "Export WAV\u2026", {}},
                                 {"mnuexportmidi", "Export MIDI\u2026", {}},
                                 {"mnufit", "Fit timing", {}},
                                 {"mnuimportzzm", "Import ZZM\u2026", {}},
                                 {"mnusavezzm", "Save as *.zzm", {}},
                                 {"mnuimportrecording", "Import recording\u2026", {}}};
        for (const Entry &e : entries) {
            QAction *a = window().findChild<QAction *>(QLatin1String(e.name));
            QVERIFY2(a, e.name);
            QCOMPARE(a->text(), QString::fromUtf8(e.text));
            QCOMPARE(a->shortcut(), e.keys);
            QVERIFY(a->isEnabled());
        }
    }

    // New, Load and the imports replace the song in one way: a song with unsaved changes is
    // asked about (Save, Discard or Cancel, titled by the command), a saved one is not.
    void everySongThatReplacesUnsavedWorkAsksTheSameWay() {
        // Its lines differ from the song init() sets, so that a Load can be told from no change.
        const std::string songFile = file("other.cbx");
        {
            Song other;
            other.lines = {"@Music", "#PLAY qgfe", "/i"};
            QVERIFY(writeSongFile(songFile, other));
        }
        // Stands in for the program dialog. The number is an index from 0, so 4 is the fifth
        // program; an empty optional would mean Cancel.
        app_->convert().chooseProgram = [](const std::string &, const ProgramListing &) -> std::optional<int> {
            return 4;
        };
        struct Command {
            const char *title;
            std::function<void()> run;
            std::deque<std::optional<std::string>> files; // what its own file dialog chooses
        };
        const Command commands[] = {
            {"New project", [&] { trigger("mnunew"); }, {}},
            {"Load a Cantobox file", [&] { trigger("mnuload"); }, {songFile}},
            {"Import from ZZT", [&] { trigger("mnuimportzzt"); }, {kTown}},
        };
        // Makes the open song count as changed by adding one undo step. The name is set back to
        // untitled because the song may have a file of its own by then, as after Load, and Save
        // would write there without using the queued name.
        auto unsaved = [&] {
            test::step(app_->editor(), "Add", [&] {
                test::change(app_->editor(), [](SongWriter &w) {
                    w.append("#PLAY abc");
                    w.setFileName(kUntitledFileName); // Save asks for a name
                });
            });
        };
        // Numbers the saved files (saved1.cbx, saved2.cbx, saved3.cbx), so that reading one back
        // can't succeed on the file of an earlier command.
        int saves = 0;
        for (const Command &c : commands) {
            qInfo() << c.title;
            // Unsaved: Cancel keeps it.
            unsaved();
            Lines before = list().lines();
            // The number of questions so far. Each run below is measured against it: +1 after
            // Cancel, +2 after Discard, +3 after Save, and still +3 for the saved song.
            std::size_t asked = dialogs_.choiceQuestions.size();
            // The queue is assigned, not added to, before each run, so an answer that a cancelled
            // command didn't use can't reach the next one.
            dialogs_.files = c.files;
            // An answer is the index of a button in the order checked below: 0 is Save, 1 Discard,
            // 2 Cancel.
            dialogs_.choices = {2};
            c.run();
            QCOMPARE(dialogs_.choiceQuestions.size(), asked + 1);
            QCOMPARE(dialogs_.choiceQuestions.back().title, std::string(c.title));
            QCOMPARE(dialogs_.choiceButtons.back(), (std::vector<std::string>{"Save", "Discard", "Cancel"}));
            QCOMPARE(list().lines(), before);
            // Discard lets it go.
            dialogs_.files = c.files;
            dialogs_.choices = {1};
            c.run();
            QCOMPARE(dialogs_.choiceQuestions.size(), asked + 2);
            // A different song is enough here; what each command brings is checked in its own
            // test.
            QVERIFY(list().lines() != before);
            // Save saves it first (under a name asked for), then replaces it.
            unsaved();
            // Taken again, because `unsaved` has just added a line to the song that Discard
            // brought in. This is the song the file must hold.
            before = list().lines();
            const std::string saved = file(("saved" + std::to_string(++saves) + ".cbx").c_str());
            dialogs_.files = c.files;
            (c.files.empty() ? dialogs_.files.push_front(saved) : dialogs_.files.push_back(saved));
            dialogs_.choices = {0};
            c.run();
            QCOMPARE(dialogs_.choiceQuestions.size(), asked + 3);
            const auto back = readSongFile(saved, "@Music");
            QVERIFY(back);
            // The file must hold the song from before the command, which shows that saving came
            // before replacing.
            QCOMPARE(back->song.lines, before);
            QVERIFY(list().lines() != before);
            // A saved song goes without a question.
            test::change(app_->editor(), [](SongWriter &w) { w.append("#PLAY d"); });
            // Marks the song as saved without writing a file. The line added just before is needed
            // for the last check: New on a song that is already new would otherwise leave equal
            // lines and look as if nothing had happened.
            app_->history().setClean();
            before = list().lines();
            dialogs_.files = c.files;
            c.run();
            QCOMPARE(dialogs_.choiceQuestions.size(), asked + 3);
            QVERIFY(list().lines() != before);
        }
        // This list is separate from choiceQuestions; it must stay empty, so the three-button
        // question is the one way these commands ask.
        QCOMPARE(dialogs_.questions.size(), std::size_t(0));
    }

    void importFromZztIsOneUndoStep() {
        dialogs_.files.push_back(kTown);
        // Filled by the chooser when it is called. If the chooser were not reached it would stay 0
        // and the check after the import would fail.
        std::size_t offered = 0;
        app_->convert().chooseProgram = [&](const std::string &, const ProgramListing &l) -> std::optional<int> {
            offered = l.programs.size();
            return 4; // the fifth: "It's not over yet!"
        };
        trigger("mnuimportzzt");
        QVERIFY(offered >= 20);
        QCOMPARE(dialogs_.fileRequests.back().title, std::string("Import from ZZT"));
        // Its object runs at cycle 1, and the song keeps that timing.
        QCOMPARE(list().lines(), (Lines{"@Music", "#cycle 1", "It's not over yet!", "#play s+fefc#fefc#fefc#"}));
        // The list widget has to follow the document: one row for each of the four lines.
        QCOMPARE(window().codeList()->count(), 4);
        // back() on an empty vector is undefined, so each test checks that there is a message
        // before it reads the last one.
        QVERIFY(!dialogs_.messages.empty());
        QVERIFY2(dialogs_.messages.back().text.find("cycle 1") != std::string::npos,
                 dialogs_.messages.back().text.c_str());
        QCOMPARE(window().menu().undo->text(), QStringLiteral("Undo Import song"));
        // A single undo must bring back the whole earlier song; a command split into several steps
        // would stop halfway.
        app_->history().undo();
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
    }

    // The import runs off the window's thread: the window goes on handling events and takes
    // no input meanwhile; the song changes once, at the end, as one undo step.
    void aLongImportLeavesTheWindowRunning() {
        // Runs jobs as the real runner does but holds them at a gate until open(), so the test can
        // look at the window during a job without depending on how long the job takes. `jobs.real`
        // is the runner that owns the progress dialog.
        test::GatedJobs jobs;
        // Replaces the application from init() by one that uses `jobs`. The new one is built
        // before the old one is destroyed, and it needs its start song set again.
        app_ = std::make_unique<Application>(
            Services{sound_, shell_, dialogs_, random_, AppPaths(dir_->path().toStdString())}, &jobs);
        window().show();
        test::change(app_->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY c", "/i"}); });
        const Lines before = list().lines();
        // Kept to compare with after the key presses: a piano key that got through would change
        // the line being edited.
        const std::string current = app_->editor().currentLine();
        int chosen = 0;
        app_->convert().chooseMidi = [&](const std::string &, const MidiSong &) {
            // Counts the calls of the chooser. It must stay at 0 while the file read waits at the
            // gate, and be 1 after the import.
            ++chosen;
            return std::optional<MidiImportOptions>(MidiImportOptions{});
        };
        dialogs_.files.push_back(midiFile());
        trigger("mnuimportmidi");
        // The command has returned while its job is still held, so it doesn't block its caller.
        QVERIFY(jobs.busy());
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        // Five ticks of a 10 ms timer can arrive only if the event loop is running. QTRY_VERIFY
        // runs that loop while it waits.
        QTRY_VERIFY(ticks >= 5);
        // The keys go straight to the list widget, so it is the blocking of input that is tested
        // and not where the focus happens to be.
        QTest::keyClick(window().codeList(), Qt::Key_T); // a piano key
        QTest::keyClick(window().codeList(), Qt::Key_Return);
        QCOMPARE(app_->editor().currentLine(), current);
        QCOMPARE(list().lines(), before);
        QCOMPARE(chosen, 0);
        // The dialog doesn't come up at once, so this waits for it; the gate keeps the job alive
        // for as long as that takes.
        QTRY_VERIFY(jobs.real.progressDialog()); // after half a second
        QCOMPARE(jobs.real.progressDialog()->windowTitle(), QStringLiteral("Import MIDI"));
        shoot(*jobs.real.progressDialog(), "jobprogress");
        // Lets the read finish, after which the chooser is called and the import runs. Waiting for
        // !busy() covers both.
        jobs.open();
        QTRY_VERIFY(!jobs.busy());
        QCOMPARE(chosen, 1);
        // The three quarters with keys 60, 62 and 64 come out as C, D and E after one Q.
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY QCDE", "/i/i/i/i"}));
        QCOMPARE(app_->history().stack().count(), 1);
        QVERIFY(!jobs.real.progressDialog());
        // `jobs` is a local variable and dies when this function returns, before cleanup() runs.
        // The application holds a pointer to it, so it has to end first.
        app_.reset();
    }

    // A long song's MIDI file or sound takes seconds to write: the window runs meanwhile, and
    // what was written is told when it is done.
    void anExportLeavesTheWindowRunning() {
        test::GatedJobs jobs;
        app_ = std::make_unique<Application>(
            Services{sound_, shell_, dialogs_, random_, AppPaths(dir_->path().toStdString())}, &jobs);
        window().show();
        test::change(app_->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY c", "/i"}); });
        // The messages before either export, to show further down that something has been told
        // since.
        const std::size_t told = dialogs_.messages.size();
        dialogs_.files.push_back(file("later.mid"));
        trigger("mnuexportmidi");
        QVERIFY(jobs.busy());
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        QTRY_VERIFY(ticks >= 5);
        // The gate is still shut, so nothing may have been written yet: the file appears through
        // the job and not while the command starts.
        QVERIFY(!QFile::exists(QString::fromStdString(file("later.mid"))));
        jobs.open();
        QTRY_VERIFY(!jobs.busy());
        // Reads the file back with the import's own reader; the song plays one c, so one note is
        // expected.
        const Result<MidiSong> read = readMidiFile(file("later.mid"));
        QVERIFY2(read.ok(), read.message().c_str());
        QCOMPARE(read->notes.size(), std::size_t{1});
        // A write that fails is told as before.
        dialogs_.files.push_back(file("nowhere/later.wav"));
        // The folder "nowhere" was never made, so the write inside the job fails and its error has
        // to come back to the window as a message.
        trigger("mnuexportwav");
        jobs.open();
        QTRY_VERIFY(!jobs.busy());
        // `told` dates from before both exports, so the count alone doesn't point to the failed
        // one; the text checked next does.
        QVERIFY(dialogs_.messages.size() > told);
        QVERIFY(dialogs_.messages.back().text.find("Nothing was written") != std::string::npos);
        // As in the import test, the application must end before the local `jobs` it points to.
        app_.reset();
    }

    // Cancel in the progress bar, or a quit, stops the job and leaves the song as it was.
    void cancelOrQuitDuringAnImportChangesNothing() {
        // The first pass cancels from the progress dialog, the second quits; both must end with
        // the same untouched song.
        for (bool quit : {false, true}) {
            test::GatedJobs jobs;
            // One job may pass the gate. With the read done and the options chosen, the stop comes
            // in the middle of the import job itself, not before it.
            jobs.passing = 1; // the file is read; the import waits
            app_ = std::make_unique<Application>(
                Services{sound_, shell_, dialogs_, random_, AppPaths(dir_->path().toStdString())}, &jobs);
            window().show();
            test::change(app_->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY c", "/i"}); });
            app_->convert().chooseMidi = [](const std::string &, const MidiSong &) {
                return std::optional<MidiImportOptions>(MidiImportOptions{});
            };
            dialogs_.files.push_back(midiFile());
            trigger("mnuimportmidi");
            // Counts by title, so that messages from the quit or from elsewhere don't disturb the
            // check.
            auto told = [&] {
                return std::count_if(dialogs_.messages.begin(), dialogs_.messages.end(),
                                     [](const test::Message &m) { return m.title == "Import MIDI"; });
            };
            if (quit) {
                // The answer to the question that quitting asks. The application stays open, which
                // is what lets the song be checked afterwards.
                dialogs_.answers.push_back(2); // and stays
                app_->frame().Fquit();
                // The test opens no gate on this path: by the time Fquit() returns, the quit
                // itself must have ended the job.
                QVERIFY(!jobs.busy());
            } else {
                QTRY_VERIFY(jobs.real.progressDialog());
                // Found by type, without a name, as the progress dialog is expected to have one
                // button, Cancel.
                auto *cancel = jobs.real.progressDialog()->findChild<QPushButton *>();
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
                // The cancelled job is still held at the gate, so it has to be let through before
                // it can end and busy() can turn false.
                jobs.open();
                QTRY_VERIFY(!jobs.busy());
            }
            QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
            // Not even an empty step may be left, or Undo would offer something that changes
            // nothing.
            QCOMPARE(app_->history().stack().count(), 0);
            QCOMPARE(told(), 0); // no summary, no failure
            // Each pass has its own `jobs`, which dies at the end of the loop body, so the
            // application is taken down first.
            app_.reset();
        }
    }

    // Two ways for an import to come to nothing: the chooser returns no value, as Cancel does, or
    // the file isn't a world. In neither case may the song change or an undo step appear.
    void importCancelledOrDamagedChangesNothing() {
        dialogs_.files.push_back(kTown);
        app_->convert().chooseProgram = [](const std::string &, const ProgramListing &) {
            return std::optional<int>();
        };
        trigger("mnuimportzzt");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));

        QVERIFY(writeFileTruncated(file("bad.zzt"), "no world here"));
        dialogs_.files.push_back(file("bad.zzt"));
        trigger("mnuimportzzt");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QVERIFY(!dialogs_.messages.empty());
        // The message has to name the file, so the user can tell which one was refused.
        QVERIFY(dialogs_.messages.back().text.find("bad.zzt") != std::string::npos);
        QVERIFY(!app_->history().stack().canUndo());
    }

    // The same menu entry also takes a text file. Of its six lines, two arrive unchanged. "@Other"
    // gives way to the song's own "@Music", the first remark becomes the title, and "#restart"
    // becomes the loop setting and is no line of the song.
    void importTextExport() {
        QVERIFY(writeFileTruncated(file("song.txt"),
                                   "@Other\r\n'Title here\r\n'By Someone\r\n#PLAY qcde\r\n/i/i\r\n#restart\r\n"));
        dialogs_.files.push_back(file("song.txt"));
        trigger("mnuimportzzt");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY qcde", "/i/i"}));
        QCOMPARE(app_->editor().document().title(), std::string("Title here"));
        QCOMPARE(app_->editor().document().musicLoop(), kTrue);
        // Title and loop are part of the same undo step as the lines, so one undo has to put the
        // loop setting back as well.
        app_->history().undo();
        QCOMPARE(app_->editor().document().musicLoop(), kFalse);
    }

    // A line that is too long is imported uncut, and the user is told in two places: the closing
    // message and a mark in the list.
    void aLongLineIsKeptMarkedAndNamed() {
        const std::string text(60, 'z');
        QVERIFY(writeFileTruncated(file("long.txt"), "#PLAY c\r\n" + text + "\r\n"));
        dialogs_.files.push_back(file("long.txt"));
        trigger("mnuimportzzt");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", text}));
        QVERIFY(!dialogs_.messages.empty());
        // The message counts lines from 1 and in the song, not in the file: the long line is
        // second in the file but third once "@Music" stands before it. markOf() and item() below
        // count from 0, so the same line is 2 there.
        QVERIFY2(dialogs_.messages.back().text.find("Line 3 has 60 characters") != std::string::npos,
                 dialogs_.messages.back().text.c_str());
        // Brings the marks up to date at once, as the checks read them straight after the import.
        app_->listening().updateMarks();
        QVERIFY(app_->listening().markOf(2).contains(QStringLiteral("60")));
        QVERIFY(app_->listening().markOf(1).isEmpty());
        QVERIFY(!window().codeList()->item(2)->icon().isNull());
    }

    void importMidiShowsASummary() {
        dialogs_.files.push_back(midiFile());
        app_->convert().chooseMidi = [](const std::string &, const MidiSong &song) -> std::optional<MidiImportOptions> {
            MidiImportOptions o;
            // Takes the value the program itself proposes for the file, which is 8 for this tempo,
            // as the summary below confirms.
            o.ticksPerQuarter = defaultTicksPerQuarter(song);
            return o;
        };
        trigger("mnuimportmidi");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY QCDE", "/i/i/i/i"}));
        QVERIFY(!dialogs_.messages.empty());
        const std::string &summary = dialogs_.messages.back().text;
        // All three notes are taken: they follow one another without overlapping and lie in a
        // range that needs no shift.
        QVERIFY2(summary.find("Notes taken: 3. Lost to overlap: 0. Moved by octaves: 0.") != std::string::npos,
                 summary.c_str());
        QVERIFY(summary.find("Timing error: at most 0.0 ms") != std::string::npos);
        // 60,000,000 / 439,403 is 136.55, and both figures round to 137, so this file fits 8 ticks
        // a quarter with no error that shows.
        QVERIFY2(summary.find("Plays at 137 a minute; the file says 137 (8 ticks a quarter).") != std::string::npos,
                 summary.c_str());
        QCOMPARE(window().menu().undo->text(), QStringLiteral("Undo Import MIDI"));
    }

    // The three notes are all on the drum channel and the options leave drums out, so nothing
    // remains. The command must then say why and keep the song, not replace it with an empty one.
    void drumsLeftOutOfADrumTrackChangeNothing() {
        dialogs_.files.push_back(midiFile(kDrumChannel));
        app_->convert().chooseMidi = [](const std::string &, const MidiSong &) -> std::optional<MidiImportOptions> {
            MidiImportOptions o;
            o.drums = false;
            return o;
        };
        trigger("mnuimportmidi");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QVERIFY(!dialogs_.messages.empty());
        QVERIFY2(dialogs_.messages.back().text.find("only drums") != std::string::npos,
                 dialogs_.messages.back().text.c_str());
        QVERIFY(!app_->history().stack().canUndo());
    }

    // A note days long at the most ticks a quarter: told, the song kept, no hours of work.
    void aMidiTrackLongerThanASongChangesNothing() {
        const std::string path = file("days.mid");
        // 100,000,000 ticks at 96 a quarter are about 1,041,667 quarters; at half a second each
        // that is some 520,833 seconds, or six days.
        QVERIFY(writeMidiFile(path, 96, 500000, "Days", {{0, 100000000L, 0, 60, 100}}, 100000000L));
        dialogs_.files.push_back(path);
        app_->convert().chooseMidi = [](const std::string &, const MidiSong &) -> std::optional<MidiImportOptions> {
            MidiImportOptions o;
            // The most ticks a quarter make the track as long as the import can make it, so the
            // limit has to be met early and not after the lines are built.
            o.ticksPerQuarter = kMaxTicksPerQuarter;
            return o;
        };
        trigger("mnuimportmidi");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QVERIFY(!dialogs_.messages.empty());
        QCOMPARE(QString::fromStdString(dialogs_.messages.back().text),
                 QString::fromStdString("The chosen track of \"" + path +
                                        "\" is longer than a song can be: its lines make more than 32,767 code "
                                        "lines. Nothing was imported."));
        QVERIFY(!app_->history().stack().canUndo());
    }

    // New and every import start an untitled song: the next Save asks instead of writing
    // over the file the last song came from. Undo brings the name back with the song.
    void everySongThatReplacesTheOpenOneIsUntitled_data() {
        // Each row runs the test below on its own, with init() and cleanup() around it, so the
        // commands don't affect one another.
        QTest::addColumn<QString>("command");
        QTest::newRow("New") << "new";
        QTest::newRow("Import from ZZT, a world") << "world";
        QTest::newRow("Import from ZZT, a text") << "text";
        QTest::newRow("Import MIDI") << "midi";
        QTest::newRow("Import recording") << "recording";
    }
    void everySongThatReplacesTheOpenOneIsUntitled() {
        QFETCH(QString, command);
        const std::string mine = file("mine.cbx");
        // Sets the name alone and writes no file. That lets the test check at the end that nothing
        // was saved under this name.
        test::change(app_->editor(), [&](SongWriter &w) { w.setFileName(mine); }); // the song came from there
        app_->convert().chooseProgram = [](const std::string &, const ProgramListing &) {
            return std::optional<int>(4);
        };
        app_->convert().chooseMidi = [](const std::string &, const MidiSong &song) -> std::optional<MidiImportOptions> {
            MidiImportOptions o;
            o.ticksPerQuarter = defaultTicksPerQuarter(song);
            return o;
        };
        QVERIFY(writeFileTruncated(file("song.txt"), "#PLAY qcde\r\n"));
        if (command == "new")
            trigger("mnunew");
        else if (command == "world")
            dialogs_.files.push_back(kTown), trigger("mnuimportzzt");
        else if (command == "text")
            dialogs_.files.push_back(file("song.txt")), trigger("mnuimportzzt");
        else if (command == "midi")
            dialogs_.files.push_back(midiFile()), trigger("mnuimportmidi");
        else {
            Song tune;
            tune.lines = {"@music", "#play icde"};
            // Makes a recording out of a known song, so the test needs no sound file among its
            // fixtures.
            QVERIFY(test::writeRecording(file("tune.wav"), test::renderProgram(exportedProgram(tune, "music")), 44100));
            app_->convert().confirmRecording = [](const std::string &, const RecordingSummary &,
                                                  const std::vector<std::string> &) { return true; };
            dialogs_.files.push_back(file("tune.wav")), trigger("mnuimportrecording");
        }
        QVERIFY(list().lines() != (Lines{"@Music", "#PLAY c", "/i"}));
        QCOMPARE(app_->editor().document().fileName(), std::string("untitled.cbx"));
        const std::size_t asked = dialogs_.fileRequests.size();
        // An empty entry stands for Cancel in the file dialog: the test wants to see that Save
        // asks, not to save.
        dialogs_.files.push_back(std::nullopt);
        // With a file name kept from the last song this command would write there without a
        // question. One more file request and no file at `mine` show that it didn't.
        trigger("mnudirectsave");
        QCOMPARE(dialogs_.fileRequests.size(), asked + 1);
        QCOMPARE(dialogs_.fileRequests.back().title, std::string("Save as Cantobox file"));
        QVERIFY(!QFile::exists(toQtPath(mine)));
        app_->history().undo();
        // The name comes back with the lines, so a Save after the undo goes to the file the song
        // belongs to.
        QCOMPARE(app_->editor().document().fileName(), mine);
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
    }

    void fitTimingIsOneUndoStep() {
        // Four lines of forty notes with no waits between them. Some notes are dropped before the
        // fit and none after it, as checked below.
        const Lines song{"@Music", "#PLAY " + std::string(40, 'c'), "#PLAY " + std::string(40, 'd'),
                         "#PLAY " + std::string(40, 'e'), "#PLAY " + std::string(40, 'f')};
        test::change(app_->editor(), [&](SongWriter &w) { w.assign(song); });
        FitResult seen;
        app_->convert().confirmFit = [&](const FitResult &r) {
            // The result the dialog would show is copied out, so it can be compared with what the
            // command then puts into the song.
            seen = r;
            return true;
        };
        trigger("mnufit");
        QVERIFY(seen.before.dropped > 0);
        QCOMPARE(seen.after.dropped, 0);
        // The song must get exactly the lines that were confirmed, not those of a second
        // calculation.
        QCOMPARE(list().lines(), seen.lines);
        QVERIFY(list().lines() != song);
        app_->history().undo();
        QCOMPARE(list().lines(), song);
        // Cancel in the dialog leaves the song.
        app_->convert().confirmFit = [](const FitResult &) { return false; };
        trigger("mnufit");
        QCOMPARE(list().lines(), song);
    }

    void exportsWriteTheirFiles() {
        dialogs_.files.push_back(file("out.wav"));
        trigger("mnuexportwav");
        const Bytes wav = readBytes(file("out.wav"));
        // A plain WAV header takes 44 bytes, so a larger file holds sound as well. The check also
        // makes the next line's begin() + 4 valid.
        QVERIFY(wav.size() > 44);
        QCOMPARE(std::string(wav.begin(), wav.begin() + 4), std::string("RIFF"));
        QVERIFY2(dialogs_.messages.back().text.ends_with("s written."), dialogs_.messages.back().text.c_str());

        // A song that never ends: its length is asked, and said.
        test::change(app_->editor(), [&](SongWriter &w) { w.assign({"@Music", ":a", "#PLAY c", "/i", "#send a"}); });
        int asked = 0;
        // The comma counts the call and then returns 2. The question must come exactly once, and
        // the answer must turn up in the message.
        app_->convert().chooseEndlessSeconds = [&]() -> std::optional<int> { return ++asked, 2; };
        dialogs_.files.push_back(file("endless.wav"));
        trigger("mnuexportwav");
        QCOMPARE(asked, 1);
        QVERIFY2(dialogs_.messages.back().text.find("the song never ends: the first 2 seconds written") !=
                     std::string::npos,
                 dialogs_.messages.back().text.c_str());
        // One that plays nothing writes nothing, and says why.
        test::change(app_->editor(), [&](SongWriter &w) { w.assign({"@Music", "#end", ":touch", "#PLAY c"}); });
        dialogs_.files.push_back(file("silent.wav"));
        trigger("mnuexportwav");
        // "#end" stops the program before its first note, and the notes after ":touch" wait for a
        // message. No empty file may be left behind.
        QVERIFY(!QFile::exists(QString::fromStdString(file("silent.wav"))));
        QCOMPARE(dialogs_.messages.back().text,
                 std::string("Nothing was written: nothing plays: the program waits for a message at its first line."));
        // Back to a song that plays one note, so the MIDI file has a known content: one note, key
        // 60 for c.
        test::change(app_->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY c", "/i"}); });
        dialogs_.files.push_back(file("out.mid"));
        trigger("mnuexportmidi");
        const Result<MidiSong> read = readMidiFile(file("out.mid"));
        QVERIFY2(read.ok(), read.message().c_str());
        const MidiSong &song = *read;
        QCOMPARE(song.notes.size(), std::size_t{1});
        QCOMPARE(song.notes[0].key, 60);
        // A folder that does not exist: a message, nothing written.
        dialogs_.files.push_back(file("nowhere/out.mid"));
        trigger("mnuexportmidi");
        QVERIFY(dialogs_.messages.back().text.find("Nothing was written") != std::string::npos);
    }

    // The dialog is built directly here, without the window or its commands, from the same listing
    // function's result.
    void importDialogListsThePrograms() {
        const Result<ProgramListing> read = listWorldMusic(readBytes(kTown));
        QVERIFY(read.ok());
        const ProgramListing &listing = *read;
        ImportZztDialog dialog(kTown, listing);
        QTreeWidget *t = dialog.table();
        QCOMPARE(t->topLevelItemCount(), static_cast<int>(listing.programs.size()));
        QStringList first;
        for (int c = 0; c < t->columnCount(); ++c) first << t->topLevelItem(0)->text(c);
        // The whole first row, in column order, so a swapped or added column is noticed. Row 0 is
        // also chosen from the start, as the next check shows.
        QCOMPARE(first, (QStringList{"1", "1", "Room One", "30,15", "Town of ZZT", "46", "0.0 s", "0"}));
        QCOMPARE(dialog.chosen(), 0);
        t->setCurrentItem(t->topLevelItem(4));
        QCOMPARE(dialog.chosen(), 4);
        // Listen and Stop, as the ZZM import has them.
        int heard = 0, stopped = 0;
        dialog.listen = [&](const MusicProgram &p) { heard = p.number; };
        dialog.stopListening = [&] { ++stopped; };
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("listen")), Qt::LeftButton);
        // Listen hands over the selected program itself; its number comes from the listing and
        // need not equal the row index that chosen() returns.
        QCOMPARE(heard, listing.programs[4].number);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        QCOMPARE(stopped, 1);
        shoot(dialog, "importzzt");
        enterImportsFromListen(dialog, heard);
    }

    void midiDialogShowsSpeedAndError() {
        const Result<MidiSong> read = readMidiFile(midiFile());
        QVERIFY(read.ok());
        const MidiSong &song = *read;
        ImportMidiDialog dialog("tune.mid", song);
        QCOMPARE(dialog.table()->topLevelItemCount(), 1);
        QCOMPARE(dialog.table()->topLevelItem(0)->text(2), QString("Tune"));
        // Lowest and highest key of the track: key 60 is shown as C3 here, so 60 to 64 reads C3 to
        // E3.
        QCOMPARE(dialog.table()->topLevelItem(0)->text(4), QString::fromUtf8("C3 \u2013 E3"));
        QCOMPARE(dialog.ticksPerQuarter()->value(), 8);
        // The speed depends on the ticks a quarter alone: 8 give about 136.6 quarters a minute,
        // shown as 137. Half as many, 4, give twice the speed, 273.
        QVERIFY2(dialog.timing()->text().startsWith(QStringLiteral("Plays at 137 a minute; the file says 137.")),
                 qPrintable(dialog.timing()->text()));
        QVERIFY(dialog.wholeDurations()->isChecked());
        dialog.ticksPerQuarter()->setValue(4);
        QVERIFY(dialog.timing()->text().startsWith(QStringLiteral("Plays at 273 a minute")));
        // The value 4, set by hand, is neither the one for whole durations nor the one for the
        // file's tempo, so neither button may stay checked.
        QVERIFY(!dialog.wholeDurations()->isChecked() && !dialog.keepTempo()->isChecked());
        QCOMPARE(dialog.options().ticksPerQuarter, 4);

        // At 120 a minute the two ways differ: 8 ticks a quarter, or 9 to keep the tempo.
        const Result<MidiSong> fast = readMidiFile(midiFile(0, 500000));
        QVERIFY(fast.ok());
        ImportMidiDialog other("fast.mid", *fast);
        QCOMPARE(other.ticksPerQuarter()->value(), 8);
        QVERIFY(other.timing()->text().startsWith(QStringLiteral("Plays at 137 a minute; the file says 120.")));
        other.keepTempo()->click();
        // With 9 ticks a quarter the speed is 136.55 × 8 / 9 = 121.4, closer to the file's 120
        // than the 137 that 8 ticks give. The price is that 9 doesn't halve evenly.
        QCOMPARE(other.options().ticksPerQuarter, 9);
        QVERIFY(other.keepTempo()->isChecked());
        QVERIFY(other.timing()->text().startsWith(QStringLiteral("Plays at 121 a minute; the file says 120.")));
        other.wholeDurations()->click();
        QCOMPARE(other.options().ticksPerQuarter, 8);
        shoot(dialog, "importmidi");
    }

    void midiDialogChoosesChordsListensAndShowsTheSize() {
        // A C major chord held for four quarters.
        std::vector<MidiOutNote> notes;
        // Three keys that all start at 0 and last 384 ticks, four quarters of 96. A single voice
        // can play one of them, so the other two are lost unless a chord rule is chosen.
        for (int key : {60, 64, 67}) notes.push_back({0, 384, 0, key, 100});
        const std::string path = file("chord.mid");
        QVERIFY(writeMidiFile(path, 96, 439403, "Chord", notes, 384).ok());
        const Result<MidiSong> read = readMidiFile(path);
        QVERIFY(read.ok());
        ImportMidiDialog dialog("chord.mid", *read);
        // The order has a meaning for arpeggios alone, so its box stays off until that rule is
        // chosen.
        QVERIFY(!dialog.arpeggioOrder()->isEnabled());
        QVERIFY2(dialog.timing()->text().contains(QStringLiteral("Notes taken 1, 2 lost to overlap.")),
                 qPrintable(dialog.timing()->text()));
        // Brings the size text up to date now, so that the next line doesn't read an earlier one.
        dialog.settleSize();
        QVERIFY2(dialog.size()->text().startsWith(QStringLiteral("The board: 4")), qPrintable(dialog.size()->text()));
        const QString held = dialog.size()->text();

        // The box's index stands for a rule: 2 is Arpeggio and 3 is Alternate, as options() and
        // the listen callback show. A new entry placed before them would shift these numbers.
        dialog.chords()->setCurrentIndex(2);
        QVERIFY(dialog.arpeggioOrder()->isEnabled());
        dialog.arpeggioOrder()->setCurrentIndex(2);
        QCOMPARE(dialog.options().chords, ChordRule::Arpeggio);
        QCOMPARE(dialog.options().order, ArpeggioOrder::UpDown);
        // All three keys now get their turn, so the text changes from 1 taken and 2 lost to 3
        // taken.
        QVERIFY2(dialog.timing()->text().contains(QStringLiteral("Notes taken 3, 0 could not be placed.")),
                 qPrintable(dialog.timing()->text()));
        // 32 one-tick notes take more room than one held note.
        dialog.settleSize();
        QVERIFY(dialog.size()->text() != held);
        QVERIFY(dialog.size()->text().contains(QStringLiteral("of ZZT's 20,000 bytes")));

        std::optional<MidiImportOptions> heard;
        int stopped = 0;
        // The options are copied out, to check that Listen plays the dialog's present choice and
        // not the one it opened with. An optional shows whether it was called at all.
        dialog.listen = [&](const MidiImportOptions &o) { heard = o; };
        dialog.stopListening = [&] { ++stopped; };
        dialog.chords()->setCurrentIndex(3);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("listen")), Qt::LeftButton);
        QVERIFY(heard && heard->chords == ChordRule::Alternate);
        // Alternating keeps the two outer notes of the three, 60 and 67, and leaves out the one
        // between.
        QVERIFY(dialog.timing()->text().contains(QStringLiteral("1 middle voice left out")));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        QCOMPARE(stopped, 1);
        shoot(dialog, "importmidichords");
        int listened = 0;
        // The helper needs an int to watch, so the callback that stored the options is exchanged
        // for a counter.
        dialog.listen = [&](const MidiImportOptions &) { ++listened; };
        enterImportsFromListen(dialog, listened);
    }

    void fitDialogShowsBeforeAndAfter() {
        const Lines song{"@Music", "#PLAY " + std::string(40, 'c'), "#PLAY " + std::string(40, 'd'),
                         "#PLAY " + std::string(40, 'e'), "#PLAY " + std::string(40, 'f')};
        // Worked out directly, without the window, so the figures in the table can be compared
        // with the result they come from.
        const FitResult r = fitTiming(song, "#PLAY ", kFalse);
        FitDialog dialog(r);
        QTableWidget *f = dialog.figures();
        // Column 0 holds the figures before the fit, column 1 those after it; row 0 is the number
        // of dropped notes.
        QCOMPARE(f->item(0, 0)->text(), QString::number(r.before.dropped));
        QCOMPARE(f->item(0, 1)->text(), QString("0"));
        QCOMPARE(f->item(1, 1)->text(), QString("0"));
        shoot(dialog, "fittiming");
        // A quarter note followed by one wait leaves nothing to improve. The dialog must then say
        // so in its verdict.
        const FitResult fine = fitTiming({"@Music", "#PLAY qc", "/i"}, "#PLAY ", kFalse);
        FitDialog nothing(fine);
        QVERIFY(nothing.findChild<QLabel *>(QStringLiteral("verdict"))
                    ->text()
                    .contains(QStringLiteral("nothing to change")));
    }

    // Enter takes the fit only when it is better in every start; else Cancel is the default.
    void fitDialogDefaultsToCancelUnlessBetterEverywhere() {
        // A crowded opening followed by a loop that already has its waits. The fit helps the
        // opening but does nothing better for a start at ":top", so it isn't better everywhere.
        Lines part{"@Music", "#PLAY " + std::string(100, 'c'), "#PLAY " + std::string(40, 'd'), ":top"};
        for (int i = 0; i < 3; ++i) part.insert(part.end(), {"#play icdefgab", "/i/i/i/i"});
        part.push_back("#send top");
        struct Case {
            const char *name;
            Lines lines;
            bool better;
        };
        const Case cases[] = {
            {"fitted", {"@Music", "#PLAY " + std::string(100, 'c'), "#PLAY " + std::string(40, 'd'), "/i"}, true},
            {"only in part", part, false},
        };
        for (const Case &c : cases) {
            const FitResult r = fitTiming(c.lines, "#PLAY ", kFalse);
            // The fit's own result is checked before the dialog is built, so a failure tells
            // whether the calculation or the dialog is at fault.
            QVERIFY2(r.changed, c.name);
            QCOMPARE(r.betterEverywhere, c.better);
            FitDialog dialog(r);
            dialog.show();
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            QPushButton *fit = buttons->button(QDialogButtonBox::Ok),
                        *cancel = buttons->button(QDialogButtonBox::Cancel);
            // Exactly one of the two buttons may be the default, since that is the one Return
            // presses.
            QCOMPARE(fit->isDefault(), c.better);
            QCOMPARE(cancel->isDefault(), !c.better);
            // The key goes to the dialog and not to a button, so it is the default button that
            // answers: accepted for the better fit, rejected for the partial one.
            QTest::keyClick(&dialog, Qt::Key_Return);
            QCOMPARE(dialog.result(), c.better ? int(QDialog::Accepted) : int(QDialog::Rejected));
            if (!c.better) {
                shoot(dialog, "fittimingpart");
                QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("verdict"))
                            ->text()
                            .contains(QStringLiteral("Only part")));
                QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("problems")));
            }
        }
    }

    void importZzmIsOneUndoStepAndExportReadsBack() {
        const std::string zzmText =
            "; ZZT Music File v1.0\r\n; $SONG TITLE 1 First\r\n; $SONG 1\r\nqc\r\n; $SONG ENDS\r\n"
            "; $SONG TITLE 2 Second~song\r\n; $SONG 2\r\nicde\r\nqg\r\n; $SONG ENDS\r\n; $EOF\r\n";
        QVERIFY(writeFileTruncated(file("set.zzm"), zzmText));
        dialogs_.files.push_back(file("set.zzm"));
        // A title of its own lets the last check show that undo restores the title along with the
        // lines.
        test::change(app_->editor(), [](SongWriter &w) { w.setTitle("Before"); });
        std::vector<std::string> offered;
        app_->convert().chooseSong = [&](const std::string &, const zzm::Collection &c) -> std::optional<int> {
            for (const auto &s : c.songs) offered.push_back(s.title);
            // Index 1, the second song. Choosing the first would not show whether the chooser's
            // answer is used.
            return 1;
        };
        trigger("mnuimportzzm");
        // The "~" in the file's title is read as a space.
        QCOMPARE(offered, (Lines{"First", "Second song"}));
        QCOMPARE(app_->editor().document().title(), std::string("Second song"));
        QCOMPARE(list().lines().front(), std::string("@Music"));
        QCOMPARE(list().lines()[1], std::string("#PLAY icde"));
        // Searched for and not expected at a fixed index, because the import may put other lines,
        // such as waits, between the two.
        QVERIFY(std::find(list().lines().begin(), list().lines().end(), "#PLAY qg") != list().lines().end());
        QCOMPARE(window().menu().undo->text(), QStringLiteral("Undo Import ZZM"));

        dialogs_.files.push_back(file("out.zzm"));
        trigger("mnusavezzm");
        const Bytes written = readBytes(file("out.zzm"));
        const auto back = zzm::readCollection(std::string(written.begin(), written.end()));
        QVERIFY2(back.ok(), back.message().c_str());
        QCOMPARE(back->songs.size(), std::size_t{1});
        QCOMPARE(back->songs[0].title, std::string("Second song"));
        // The way out reverses the way in: the "#PLAY " that the import put before each line is
        // taken off again, and lines that play nothing are left out.
        QCOMPARE(back->songs[0].lines, (Lines{"icde", "qg"}));

        // One undo is enough even though a save came in between, so saving as *.zzm adds no step
        // of its own.
        app_->history().undo();
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QCOMPARE(app_->editor().document().title(), std::string("Before"));
    }

    // A recording read as a job, told and heard before it is taken; then one undo step, and
    // the song shown in the piano roll.
    void importRecordingIsOneUndoStepAndOpensTheRoll() {
        Song tune;
        tune.lines = {"@music", "#play icdeq.g"};
        QVERIFY(test::writeRecording(file("tune.flac"), test::renderProgram(exportedProgram(tune, "music")), 44100));
        // The roll is hidden first, so that finding it visible at the end is the work of the
        // import.
        window().showPianoRoll(false);
        dialogs_.files.push_back(file("tune.flac"));
        std::string told;
        std::vector<std::string> heard;
        app_->convert().listen = [&](std::vector<std::string> program) { heard = std::move(program); };
        app_->convert().confirmRecording = [&](const std::string &, const RecordingSummary &s,
                                               const std::vector<std::string> &program) {
            told = s.figures();
            // Plays the part of the dialog's Listen button: the callback is called with the
            // program before the import is accepted, as a user would hear it.
            app_->convert().listen(program);
            return true;
        };
        trigger("mnuimportrecording");
        QCOMPARE(dialogs_.fileRequests.back().title, std::string("Import recording"));
        QCOMPARE(dialogs_.fileRequests.back().filterPattern, std::string("*.wav *.flac *.ogg *.oga *.mp3"));
        // Three eighths of 4 ticks and a dotted quarter of 12 make 24 ticks; at about 55 ms each
        // that is 1.3 s.
        QCOMPARE(told, std::string("4 notes, 0 drums, 1.3 s"));
        // The notes come back as they were rendered, in capitals. What was heard and what ends up
        // in the song must be the same line.
        QVERIFY(std::find(heard.begin(), heard.end(), "#PLAY ICDEQ.G") != heard.end());
        QCOMPARE(list().lines()[1], std::string("#PLAY ICDEQ.G"));
        QCOMPARE(window().menu().undo->text(), QStringLiteral("Undo Import recording"));
        QVERIFY(window().pianoRoll()->isVisible());
        app_->history().undo();
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));

        // Declined, or unreadable: the song stays.
        app_->convert().confirmRecording = [](const std::string &, const RecordingSummary &,
                                              const std::vector<std::string> &) { return false; };
        dialogs_.files.push_back(file("tune.flac"));
        trigger("mnuimportrecording");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QVERIFY(writeFileTruncated(file("words.wav"), "no sound at all"));
        dialogs_.files.push_back(file("words.wav"));
        trigger("mnuimportrecording");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        // The confirm callback from the declined import is still in place and would keep the song
        // too, so the message is what shows that the file was refused as unreadable.
        QVERIFY2(dialogs_.messages.back().text.find("is no recording that can be read") != std::string::npos,
                 dialogs_.messages.back().text.c_str());
    }

    void recordingDialogTellsAndListens() {
        // Filled in by hand, so the wording can be tested with no recording. The file name is made
        // up as well.
        RecordingSummary s;
        s.kind = RecordingSummary::Voice;
        s.notes = 312;
        s.ticksPerQuarter = 12;
        s.seconds = 41.2;
        s.warnings = {"several notes sound at once from 0:12: only the loudest is kept."};
        ImportRecordingDialog dialog("hum.mp3", s);
        auto *summary = dialog.findChild<QLabel *>(QStringLiteral("summary"));
        QVERIFY(summary);
        // The 12 ticks a quarter are told as 3 a sixteenth (12 / 4), and the warning gets a
        // capital letter because it starts a line of its own.
        QCOMPARE(summary->text(), QStringLiteral("312 notes, tempo 3 ticks a sixteenth, 41.2 s; read as a single "
                                                 "voice, by its pitch.\nSeveral notes sound at once from 0:12: "
                                                 "only the loudest is kept."));
        int heard = 0, stopped = 0;
        dialog.listen = [&] { ++heard; };
        dialog.stopListening = [&] { ++stopped; };
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("listen")), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        QCOMPARE(heard, 1);
        QCOMPARE(stopped, 1);
        shoot(dialog, "importrecording");
        enterImportsFromListen(dialog, heard);
    }

    void zzmDialogListsAndListens() {
        // Two songs, the first with no lines. That gives one entry that can't be imported and one
        // that can, in the same dialog.
        const auto read = zzm::readCollection("; $TITLE Tunes\n; $SONG 1\n; $SONG ENDS\n; $SONG TITLE 2 A~tune\n"
                                              "; $SONG 2\nicdefgab\nq+c\n; $SONG ENDS\n");
        QVERIFY(read.ok());
        ImportZzmDialog dialog("tunes.zzm", *read);
        QTreeWidget *t = dialog.table();
        QCOMPARE(t->topLevelItemCount(), 2);
        QStringList second;
        for (int c = 0; c < t->columnCount(); ++c) second << t->topLevelItem(1)->text(c);
        // Number, title, lines and length. Seven eighths of 4 ticks and one quarter of 8 make 36
        // ticks, about 2.0 s.
        QCOMPARE(second, (QStringList{"2", "A tune", "2", "2.0 s"}));
        auto *import = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // The first row is selected when the dialog opens. Its song is empty, so importing stays
        // off until a song with lines is chosen.
        QVERIFY(!import->isEnabled()); // the empty first song
        int heard = 0, stopped = 0;
        dialog.listen = [&](const zzm::Song &s) { heard = s.number; };
        dialog.stopListening = [&] { ++stopped; };
        t->setCurrentItem(t->topLevelItem(1));
        QVERIFY(import->isEnabled());
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("listen")), Qt::LeftButton);
        // 2 is the number the song has in the file, while chosen() further down gives 1, its index
        // from 0.
        QCOMPARE(heard, 2);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("stop")), Qt::LeftButton);
        QCOMPARE(stopped, 1);
        QCOMPARE(dialog.chosen(), 1);
        shoot(dialog, "importzzm");
        enterImportsFromListen(dialog, heard);
    }
};

// Supplies main() with the Qt application object that widgets need. The .moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file, and it has to come after the class.
QTEST_MAIN(TestConvertWindows)
#include "test_convertwindows.moc"
