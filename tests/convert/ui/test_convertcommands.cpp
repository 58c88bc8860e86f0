// The import, export and fitting commands on the main window, driven through their menu
// entries with stand-in services. CBX_SHOTS=<folder> saves pictures of the dialogs there.

#include "controls.h"
#include "gatedjobs.h"
#include "midifiles.h"
#include "program.h"
#include "recordings.h"
#include "songedits.h"
#include "common/fileio.h"
#include "common/ui/qtcodec.h"
#include "convert/conversion.h"
#include "convert/midifile.h"
#include "convert/zzm.h"
#include "editor/ui/songhistory.h"
#include "files/songfile.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>

using namespace cbx;
using Lines = std::vector<std::string>;

namespace {
// The world that the ZZT import tests read. They take the program at index 4, so both its place in
// the listing and its text matter to them.
const std::string kHarbour = std::string(CBX_WORLDS_DIR) + "/HARBOUR.ZZT";
} // namespace

class TestConvertCommands : public QObject, public test::Program {
    Q_OBJECT

    const SongDocument &list() { return editor().document(); }
    // Writes the tune to the same file name each time and returns its path. The default tempo fits
    // ZZT's clock: 8 ticks of 65536/1193181.8 s are 439,403 microseconds, so a quarter is a whole
    // number of ticks and the import has nothing to round.
    std::string midiFile(int channel = 0, int microsecondsPerQuarter = 439403) {
        return test::writeTune(folder->file("tune.mid"), channel, microsecondsPerQuarter);
    }
    // The program again, on `jobs`, with the song every test starts from.
    void startOn(JobRunner &jobs) {
        start(&jobs);
        window().show();
        // The song is set after the start, on the editor of the new program. Set this way it
        // leaves no undo step, which the tests that expect an empty history rely on.
        test::change(editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY c", "/i"}); });
    }

private slots:
    // Runs before each test, and before each row of a test with data, so that no song, history or
    // queued answer is carried over.
    void init() {
        startAfresh();
        QVERIFY(test::shown(window()));
        test::change(editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY c", "/i"}); });
    }
    // Ends the program after each test. Tests with a job runner of their own call app.reset()
    // themselves, because their local runner is gone by the time this runs.
    void cleanup() { app.reset(); }

    void menuEntriesAreInPlace() {
        struct Entry {
            const char *name, *text;
            // An empty sequence stands for an entry without a shortcut. It is compared too, so a
            // shortcut added by accident fails the test.
            QKeySequence keys;
        };
        const Entry entries[] = {{"mnuimportzzt", "Import from ZZT\u2026", QKeySequence(Qt::CTRL | Qt::Key_I)},
                                 {"mnuimportmidi", "Import MIDI\u2026", {}},
                                 {"mnuexportwav", "Export WAV\u2026", {}},
                                 {"mnuexportmidi", "Export MIDI\u2026", {}},
                                 {"mnufit", "Fit timing", {}},
                                 {"mnuimportzzm", "Import ZZM\u2026", {}},
                                 {"mnusavezzm", "Save as *.zzm", {}},
                                 {"mnuimportrecording", "Import recording\u2026", {}}};
        for (const Entry &e : entries) {
            // Entries are found by object name, so the names are as binding as the texts. A
            // missing one gives null, and the check after it leaves the test before the pointer is
            // used.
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
        // A file for Load to read, with notes other than those of the starting song, so that a
        // load can be told from a song left alone.
        const std::string songFile = folder->file("other.cbx");
        {
            Song other;
            other.lines = {"@Music", "#PLAY qgfe", "/i"};
            QVERIFY(writeSongFile(songFile, other));
        }
        // Stands in for the dialog that offers the programs of a world. The answer is an index
        // counted from 0, and an empty optional would mean Cancel.
        app->convert().chooseProgram = [](const std::string &, const ProgramListing &) -> std::optional<int> {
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
            {"Import from ZZT", [&] { trigger("mnuimportzzt"); }, {kHarbour}},
        };
        // Makes the open song count as changed: the line is added inside a named step, which puts
        // it on the history. The file name is reset each time because a load or a save may have
        // given the song another one.
        auto unsaved = [&] {
            test::step(app->editor(), "Add", [&] {
                test::change(app->editor(), [](SongWriter &w) {
                    w.append("#PLAY abc");
                    w.setFileName(kUntitledFileName); // Save asks for a name
                });
            });
        };
        int saves = 0;
        for (const Command &c : commands) {
            // The loop runs several commands through the same checks, and a failed QCOMPARE tells
            // only its line. This output shows which command was at work.
            qInfo() << c.title;
            // Unsaved: Cancel keeps it.
            unsaved();
            // Taken after unsaved(), so that it holds the added line. Taken earlier, the check
            // after Cancel would compare with the wrong song.
            Lines before = list().lines();
            std::size_t asked = dialogs.choiceQuestions.size();
            dialogs.files = c.files;
            // The number is a place in the button list checked below: 0 is Save, 1 is Discard, 2
            // is Cancel.
            dialogs.choices = {2};
            c.run();
            QCOMPARE(dialogs.choiceQuestions.size(), asked + 1);
            QCOMPARE(dialogs.choiceQuestions.back().title, std::string(c.title));
            QCOMPARE(dialogs.choiceButtons.back(), (std::vector<std::string>{"Save", "Discard", "Cancel"}));
            QCOMPARE(list().lines(), before);
            // Discard lets it go.
            dialogs.files = c.files;
            dialogs.choices = {1};
            c.run();
            QCOMPARE(dialogs.choiceQuestions.size(), asked + 2);
            QVERIFY(list().lines() != before);
            // Save saves it first (under a name asked for), then replaces it.
            unsaved();
            before = list().lines();
            const std::string saved = folder->file(("saved" + std::to_string(++saves) + ".cbx").c_str());
            // Names are handed out in the order they are asked for. Load and Import choose their
            // own file first and ask for the name to save under afterwards, so that name goes to
            // the back. New opens no file, so it is the sole entry.
            dialogs.files = c.files;
            (c.files.empty() ? dialogs.files.push_front(saved) : dialogs.files.push_back(saved));
            dialogs.choices = {0};
            c.run();
            QCOMPARE(dialogs.choiceQuestions.size(), asked + 3);
            // The saved file must hold the song as it was before the command ran. If the replacing
            // came first, the new song would be in it.
            const auto back = readSongFile(saved, "@Music");
            QVERIFY(back);
            QCOMPARE(back->song.lines, before);
            QVERIFY(list().lines() != before);
            // A saved song goes without a question.
            test::change(app->editor(), [](SongWriter &w) { w.append("#PLAY d"); });
            // Marks the present state as saved without writing a file, which is enough for the
            // program to see no unsaved work.
            app->history().setClean();
            before = list().lines();
            dialogs.files = c.files;
            c.run();
            // Still three questions, the ones from Cancel, Discard and Save: the fourth run has
            // added none.
            QCOMPARE(dialogs.choiceQuestions.size(), asked + 3);
            QVERIFY(list().lines() != before);
        }
        // Questions of the other kind are recorded in a list of their own. It stays empty, so no
        // command asks in a second way beside the three buttons.
        QCOMPARE(dialogs.questions.size(), std::size_t(0));
    }

    void importFromZztIsOneUndoStep() {
        dialogs.files.push_back(kHarbour);
        std::size_t offered = 0;
        app->convert().chooseProgram = [&](const std::string &, const ProgramListing &l) -> std::optional<int> {
            offered = l.programs.size();
            return 4; // the fifth: "Keep rowing, the shore is near!"
        };
        trigger("mnuimportzzt");
        // The chooser is handed the whole listing, and its size is noted there because the listing
        // is gone once the import has finished.
        QCOMPARE(offered, std::size_t{21});
        QCOMPARE(dialogs.fileRequests.back().title, std::string("Import from ZZT"));
        // Its object runs at cycle 1, and the song keeps that timing.
        QCOMPARE(list().lines(),
                 (Lines{"@Music", "#cycle 1", "Keep rowing, the shore is near!", "#play s-gag#agag#agag#a"}));
        QCOMPARE(window().codeList()->count(), 4);
        QVERIFY(!dialogs.messages.empty());
        QVERIFY2(dialogs.messages.back().text.find("cycle 1") != std::string::npos,
                 dialogs.messages.back().text.c_str());
        QCOMPARE(window().menu().undo->text(), QStringLiteral("Undo Import song"));
        // A single undo has to bring back the full starting song. If the import had changed it in
        // several steps, part of the import would remain.
        app->history().undo();
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
    }

    // The import runs off the window's thread: the window goes on handling events and takes
    // no input meanwhile; the song changes once, at the end, as one undo step.
    void aLongImportLeavesTheWindowRunning() {
        // A runner that holds its jobs back until open() is called, so the state during a job can
        // be checked without depending on how fast the machine is. It is local to the test, so the
        // program that uses it has to end first.
        test::GatedJobs jobs;
        startOn(jobs);
        const Lines before = list().lines();
        const std::string current = app->editor().currentLine();
        // Counts how often the options are asked for. They depend on what is in the file, so the
        // count must be 0 while reading is held back and 1 at the end.
        int chosen = 0;
        app->convert().chooseMidi = [&](const std::string &, const MidiSong &) {
            ++chosen;
            return std::optional<MidiImportOptions>(MidiImportOptions{});
        };
        dialogs.files.push_back(midiFile());
        trigger("mnuimportmidi");
        QVERIFY(jobs.busy());
        // Five turns of the event loop while the job is held show that the trigger has returned
        // and the window still handles events.
        test::LoopTurns turns;
        QTRY_VERIFY(turns.count() >= 5);
        // With no job running, these keys would write a note and finish the line. Both the line
        // being written and the list have to stay as they were, since the import will replace the
        // song afterwards.
        QTest::keyClick(window().codeList(), Qt::Key_T); // a piano key
        QTest::keyClick(window().codeList(), Qt::Key_Return);
        QCOMPARE(app->editor().currentLine(), current);
        QCOMPARE(list().lines(), before);
        QCOMPARE(chosen, 0);
        QTRY_VERIFY(jobs.real.progressDialog()); // after half a second
        QCOMPARE(jobs.real.progressDialog()->windowTitle(), QStringLiteral("Import MIDI"));
        test::shoot(*jobs.real.progressDialog(), "jobprogress");
        jobs.open();
        QTRY_VERIFY(!jobs.busy());
        QCOMPARE(chosen, 1);
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY QCDE", "/i/i/i/i"}));
        // One entry on the undo stack, although the import took more than one stage: reading,
        // asking and building the song.
        QCOMPARE(app->history().stack().count(), 1);
        QVERIFY(!jobs.real.progressDialog());
        // Ends the program while the runner still exists. Locals are destroyed when the test
        // returns, before cleanup() runs, and the program would be left with a runner that is
        // gone.
        app.reset();
    }

    // A long song's MIDI file or sound takes seconds to write: the window runs meanwhile, and
    // what was written is told when it is done.
    void anExportLeavesTheWindowRunning() {
        test::GatedJobs jobs;
        startOn(jobs);
        const std::size_t told = dialogs.messages.size();
        dialogs.files.push_back(folder->file("later.mid"));
        trigger("mnuexportmidi");
        QVERIFY(jobs.busy());
        test::LoopTurns turns;
        QTRY_VERIFY(turns.count() >= 5);
        // The job is still held, so no file may be there yet. This shows that the writing belongs
        // to the job and is not done before it.
        QVERIFY(!QFile::exists(QString::fromStdString(folder->file("later.mid"))));
        jobs.open();
        QTRY_VERIFY(!jobs.busy());
        // The export is checked by reading it back, so a file that exists but cannot be read fails
        // here too.
        const Result<MidiSong> read = readMidiFile(folder->file("later.mid"));
        QVERIFY2(read.ok(), read.message().c_str());
        QCOMPARE(read->notes.size(), std::size_t{1});
        // A write that fails is told as before.
        dialogs.files.push_back(folder->file("nowhere/later.wav"));
        trigger("mnuexportwav");
        jobs.open();
        QTRY_VERIFY(!jobs.busy());
        QVERIFY(dialogs.messages.size() > told);
        QVERIFY(dialogs.messages.back().text.find("Nothing was written") != std::string::npos);
        app.reset();
    }

    // Cancel in the progress bar, or a quit, stops the job and leaves the song as it was.
    void cancelOrQuitDuringAnImportChangesNothing() {
        // Both ways of stopping must leave the same result, so they share the setup and the checks
        // at the end. Each pass starts a new program with a new runner.
        for (bool quit : {false, true}) {
            test::GatedJobs jobs;
            jobs.passing = 1; // the file is read; the import waits
            startOn(jobs);
            app->convert().chooseMidi = [](const std::string &, const MidiSong &) {
                return std::optional<MidiImportOptions>(MidiImportOptions{});
            };
            dialogs.files.push_back(midiFile());
            trigger("mnuimportmidi");
            // Counts just the messages titled by the import, so that others told on the way, for
            // instance while quitting, do not disturb the check.
            auto told = [&] {
                return std::count_if(dialogs.messages.begin(), dialogs.messages.end(),
                                     [](const test::Message &m) { return m.title == "Import MIDI"; });
            };
            if (quit) {
                // The answer is queued before quitting because the program asks about it. It stays
                // open, so the song can still be looked at below.
                dialogs.answers.push_back(2); // and stays
                app->frame().Fquit();
                // The gate was never opened here, so quitting has to end the job by itself.
                // Waiting for the job to finish would not do.
                QVERIFY(!jobs.busy());
            } else {
                QTRY_VERIFY(jobs.real.progressDialog());
                auto *cancel = jobs.real.progressDialog()->findChild<QPushButton *>();
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
                // The gate opens after Cancel was pressed. A job that gets to run then has to end
                // without its result reaching the song.
                jobs.open();
                QTRY_VERIFY(!jobs.busy());
            }
            QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
            QCOMPARE(app->history().stack().count(), 0);
            QCOMPARE(told(), 0); // no summary, no failure
            app.reset();
        }
    }

    void importCancelledOrDamagedChangesNothing() {
        dialogs.files.push_back(kHarbour);
        // An empty answer is Cancel in the chooser. The world has been read by then, so nothing
        // may be changed before a program is chosen.
        app->convert().chooseProgram = [](const std::string &, const ProgramListing &) { return std::optional<int>(); };
        trigger("mnuimportzzt");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));

        QVERIFY(writeFileTruncated(folder->file("bad.zzt"), "no world here"));
        dialogs.files.push_back(folder->file("bad.zzt"));
        trigger("mnuimportzzt");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QVERIFY(!dialogs.messages.empty());
        // The message has to name the file, and the refused import must not leave an undo step
        // that does nothing.
        QVERIFY(dialogs.messages.back().text.find("bad.zzt") != std::string::npos);
        QVERIFY(!app->history().stack().canUndo());
    }

    // The export's own parts are sorted out: "@Other" gives way to "@Music", the first remark
    // becomes the title, "'By Someone" is kept out of the lines, and "#restart" turns into the
    // loop setting.
    void importTextExport() {
        QVERIFY(writeFileTruncated(folder->file("song.txt"),
                                   "@Other\r\n'Title here\r\n'By Someone\r\n#PLAY qcde\r\n/i/i\r\n#restart\r\n"));
        dialogs.files.push_back(folder->file("song.txt"));
        trigger("mnuimportzzt");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY qcde", "/i/i"}));
        QCOMPARE(app->editor().document().title(), std::string("Title here"));
        QCOMPARE(app->editor().document().musicLoop(), kTrue);
        // The loop setting belongs to the same step as the lines. Undo has to switch it off again,
        // or the old song would start to repeat.
        app->history().undo();
        QCOMPARE(app->editor().document().musicLoop(), kFalse);
    }

    void aLongLineIsKeptMarkedAndNamed() {
        const std::string text(60, 'z');
        QVERIFY(writeFileTruncated(folder->file("long.txt"), "#PLAY c\r\n" + text + "\r\n"));
        dialogs.files.push_back(folder->file("long.txt"));
        trigger("mnuimportzzt");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", text}));
        QVERIFY(!dialogs.messages.empty());
        QVERIFY2(dialogs.messages.back().text.find("Line 3 has 60 characters") != std::string::npos,
                 dialogs.messages.back().text.c_str());
        // Brings the marks up to date at once, so that the checks below do not have to wait for
        // the program to do it in its own time.
        app->listening().updateMarks();
        QVERIFY(app->listening().markOf(2).contains(QStringLiteral("60")));
        QVERIFY(app->listening().markOf(1).isEmpty());
        QVERIFY(!window().codeList()->item(2)->icon().isNull());
    }

    void importMidiShowsASummary() {
        dialogs.files.push_back(midiFile());
        app->convert().chooseMidi = [](const std::string &, const MidiSong &song) -> std::optional<MidiImportOptions> {
            MidiImportOptions o;
            o.ticksPerQuarter = defaultTicksPerQuarter(song);
            return o;
        };
        trigger("mnuimportmidi");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY QCDE", "/i/i/i/i"}));
        QVERIFY(!dialogs.messages.empty());
        const std::string &summary = dialogs.messages.back().text;
        QVERIFY2(summary.find("Notes taken: 3. Lost to overlap: 0. Moved by octaves: 0.") != std::string::npos,
                 summary.c_str());
        QVERIFY(summary.find("Timing error: at most 0.0 ms") != std::string::npos);
        // The tempo is rounded for display: 60,000,000 / 439,403 is 136.55, shown as 137. The song
        // at 8 ticks a quarter plays at the same speed, so both numbers agree.
        QVERIFY2(summary.find("Plays at 137 a minute; the file says 137 (8 ticks a quarter).") != std::string::npos,
                 summary.c_str());
        QCOMPARE(window().menu().undo->text(), QStringLiteral("Undo Import MIDI"));
    }

    void drumsLeftOutOfADrumTrackChangeNothing() {
        // The same tune written on the drum channel. With drums switched off in the options no
        // note is left, and an import with nothing in it must keep the old song instead of
        // emptying it.
        dialogs.files.push_back(midiFile(kDrumChannel));
        app->convert().chooseMidi = [](const std::string &, const MidiSong &) -> std::optional<MidiImportOptions> {
            MidiImportOptions o;
            o.drums = false;
            return o;
        };
        trigger("mnuimportmidi");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QVERIFY(!dialogs.messages.empty());
        QVERIFY2(dialogs.messages.back().text.find("only drums") != std::string::npos,
                 dialogs.messages.back().text.c_str());
        QVERIFY(!app->history().stack().canUndo());
    }

    // A note days long at the most ticks a quarter: told, the song kept, no hours of work.
    void aMidiTrackLongerThanASongChangesNothing() {
        const std::string path = folder->file("days.mid");
        // One note of 100,000,000 units at 96 units a quarter is about 1,041,667 quarters. At half
        // a second each that is 520,833 seconds, some six days.
        QVERIFY(writeMidiFile(path, 96, 500000, "Days", {{0, 100000000L, 0, 60, 100}}, 100000000L));
        dialogs.files.push_back(path);
        app->convert().chooseMidi = [](const std::string &, const MidiSong &) -> std::optional<MidiImportOptions> {
            MidiImportOptions o;
            o.ticksPerQuarter = kMaxTicksPerQuarter;
            return o;
        };
        trigger("mnuimportmidi");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QVERIFY(!dialogs.messages.empty());
        // The full text is compared, as QString, so that a failure prints both versions. The path
        // in it is the one chosen in the dialog.
        QCOMPARE(QString::fromStdString(dialogs.messages.back().text),
                 QString::fromStdString("The chosen track of \"" + path +
                                        "\" is longer than a song can be: its lines make more than 32,767 code "
                                        "lines. Nothing was imported."));
        QVERIFY(!app->history().stack().canUndo());
    }

    // New and every import start an untitled song: the next Save asks instead of writing
    // over the file the last song came from. Undo brings the name back with the song.
    void everySongThatReplacesTheOpenOneIsUntitled_data() {
        // The rows for the test of the same name without "_data". Each one runs on its own with
        // init() and cleanup() around it, so a failure in one row does not stop the others.
        QTest::addColumn<QString>("command");
        QTest::newRow("New") << "new";
        QTest::newRow("Import from ZZT, a world") << "world";
        QTest::newRow("Import from ZZT, a text") << "text";
        QTest::newRow("Import MIDI") << "midi";
        QTest::newRow("Import recording") << "recording";
    }

    void everySongThatReplacesTheOpenOneIsUntitled() {
        QFETCH(QString, command);
        const std::string mine = folder->file("mine.cbx");
        // Gives the song a file name without writing the file. Because "mine.cbx" does not exist,
        // its absence later proves that Save did not write to it.
        test::change(app->editor(), [&](SongWriter &w) { w.setFileName(mine); }); // the song came from there
        app->convert().chooseProgram = [](const std::string &, const ProgramListing &) {
            return std::optional<int>(4);
        };
        app->convert().chooseMidi = [](const std::string &, const MidiSong &song) -> std::optional<MidiImportOptions> {
            MidiImportOptions o;
            o.ticksPerQuarter = defaultTicksPerQuarter(song);
            return o;
        };
        QVERIFY(writeFileTruncated(folder->file("song.txt"), "#PLAY qcde\r\n"));
        // In each branch the file is queued before the command is triggered. The comma keeps the
        // two in one statement, so that both belong to the branch.
        if (command == "new")
            trigger("mnunew");
        else if (command == "world")
            dialogs.files.push_back(kHarbour), trigger("mnuimportzzt");
        else if (command == "text")
            dialogs.files.push_back(folder->file("song.txt")), trigger("mnuimportzzt");
        else if (command == "midi")
            dialogs.files.push_back(midiFile()), trigger("mnuimportmidi");
        else {
            Song tune;
            tune.lines = {"@music", "#play icde"};
            // The recording is made from a small song of its own, rendered and written as WAV, so
            // the test needs no sound file from elsewhere.
            QVERIFY(test::writeRecording(folder->file("tune.wav"), test::renderProgram(exportedProgram(tune, "music")),
                                         44100));
            app->convert().confirmRecording = [](const std::string &, const RecordingSummary &,
                                                 const std::vector<std::string> &) { return true; };
            dialogs.files.push_back(folder->file("tune.wav")), trigger("mnuimportrecording");
        }
        QVERIFY(list().lines() != (Lines{"@Music", "#PLAY c", "/i"}));
        QCOMPARE(app->editor().document().fileName(), std::string("untitled.cbx"));
        // The empty answer cancels the save dialog. That it was asked at all is the point: a
        // direct save writes without asking when the song has a file.
        const std::size_t asked = dialogs.fileRequests.size();
        dialogs.files.push_back(std::nullopt);
        trigger("mnudirectsave");
        QCOMPARE(dialogs.fileRequests.size(), asked + 1);
        QCOMPARE(dialogs.fileRequests.back().title, std::string("Save as Cantobox file"));
        QVERIFY(!QFile::exists(toQtPath(mine)));
        // The name is part of the undo step. If undo restored just the lines, the old song would
        // be back but no longer tied to its file.
        app->history().undo();
        QCOMPARE(app->editor().document().fileName(), mine);
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
    }

    void fitTimingIsOneUndoStep() {
        // Four lines of forty notes with no idle between them, so the program sends more than can
        // be played in time and notes are dropped. A song without drops would give the fitter
        // nothing to show.
        const Lines song{"@Music", "#PLAY " + std::string(40, 'c'), "#PLAY " + std::string(40, 'd'),
                         "#PLAY " + std::string(40, 'e'), "#PLAY " + std::string(40, 'f')};
        test::change(app->editor(), [&](SongWriter &w) { w.assign(song); });
        FitResult seen;
        // The dialog gets the result before it is applied. The copy in seen lets the test compare
        // what was shown with what ended up in the song.
        app->convert().confirmFit = [&](const FitResult &r) {
            seen = r;
            return true;
        };
        trigger("mnufit");
        QVERIFY(seen.before.dropped > 0);
        QCOMPARE(seen.after.dropped, 0);
        // The song must take exactly the lines that were confirmed, not those of a second fitting
        // that might come out differently.
        QCOMPARE(list().lines(), seen.lines);
        QVERIFY(list().lines() != song);
        app->history().undo();
        QCOMPARE(list().lines(), song);
        // Cancel in the dialog leaves the song.
        app->convert().confirmFit = [](const FitResult &) { return false; };
        trigger("mnufit");
        QCOMPARE(list().lines(), song);
    }

    void exportsWriteTheirFiles() {
        dialogs.files.push_back(folder->file("out.wav"));
        trigger("mnuexportwav");
        const Bytes wav = test::fileBytes(folder->file("out.wav"));
        // A plain WAV header is 44 bytes long, so a larger file holds sound as well.
        QVERIFY(wav.size() > 44);
        QCOMPARE(std::string(wav.begin(), wav.begin() + 4), std::string("RIFF"));
        QVERIFY2(dialogs.messages.back().text.ends_with("s written."), dialogs.messages.back().text.c_str());

        // A song that never ends: its length is asked, and said.
        test::change(app->editor(), [&](SongWriter &w) { w.assign({"@Music", ":a", "#PLAY c", "/i", "#send a"}); });
        int asked = 0;
        // Counts the call and answers 2 through the comma operator. An empty answer would be a
        // Cancel.
        app->convert().chooseEndlessSeconds = [&]() -> std::optional<int> { return ++asked, 2; };
        dialogs.files.push_back(folder->file("endless.wav"));
        trigger("mnuexportwav");
        QCOMPARE(asked, 1);
        QVERIFY2(dialogs.messages.back().text.find("the song never ends: the first 2 seconds written") !=
                     std::string::npos,
                 dialogs.messages.back().text.c_str());
        // One that plays nothing writes nothing, and says why.
        test::change(app->editor(), [&](SongWriter &w) { w.assign({"@Music", "#end", ":touch", "#PLAY c"}); });
        dialogs.files.push_back(folder->file("silent.wav"));
        trigger("mnuexportwav");
        QVERIFY(!QFile::exists(QString::fromStdString(folder->file("silent.wav"))));
        QCOMPARE(dialogs.messages.back().text,
                 std::string("Nothing was written: nothing plays: the program waits for a message at its first line."));
        test::change(app->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY c", "/i"}); });
        dialogs.files.push_back(folder->file("out.mid"));
        trigger("mnuexportmidi");
        const Result<MidiSong> read = readMidiFile(folder->file("out.mid"));
        QVERIFY2(read.ok(), read.message().c_str());
        const MidiSong &song = *read;
        QCOMPARE(song.notes.size(), std::size_t{1});
        // MIDI key 60 is middle C, the octave in which a plain "c" has to arrive.
        QCOMPARE(song.notes[0].key, 60);
        // A folder that does not exist: a message, nothing written.
        dialogs.files.push_back(folder->file("nowhere/out.mid"));
        trigger("mnuexportmidi");
        QVERIFY(dialogs.messages.back().text.find("Nothing was written") != std::string::npos);
    }

    void importZzmIsOneUndoStepAndExportReadsBack() {
        // Two songs, so that taking the second shows the choice is followed. Its title has a
        // tilde, which has to reach the chooser as a space.
        const std::string zzmText =
            "; ZZT Music File v1.0\r\n; $SONG TITLE 1 First\r\n; $SONG 1\r\nqc\r\n; $SONG ENDS\r\n"
            "; $SONG TITLE 2 Second~song\r\n; $SONG 2\r\nicde\r\nqg\r\n; $SONG ENDS\r\n; $EOF\r\n";
        QVERIFY(writeFileTruncated(folder->file("set.zzm"), zzmText));
        dialogs.files.push_back(folder->file("set.zzm"));
        // A title that differs from those in the file, so that undo can be seen to restore the
        // title and not just the lines.
        test::change(app->editor(), [](SongWriter &w) { w.setTitle("Before"); });
        std::vector<std::string> offered;
        app->convert().chooseSong = [&](const std::string &, const zzm::Collection &c) -> std::optional<int> {
            for (const auto &s : c.songs) offered.push_back(s.title);
            // The answer is a place in the list, counted from 0, and not the song's number: 1 is
            // the song numbered 2.
            return 1;
        };
        trigger("mnuimportzzm");
        QCOMPARE(offered, (Lines{"First", "Second song"}));
        QCOMPARE(app->editor().document().title(), std::string("Second song"));
        QCOMPARE(list().lines().front(), std::string("@Music"));
        QCOMPARE(list().lines()[1], std::string("#PLAY icde"));
        // Searched for instead of read from a fixed place, since the import may put idles between
        // the two lines.
        QVERIFY(std::find(list().lines().begin(), list().lines().end(), "#PLAY qg") != list().lines().end());
        QCOMPARE(window().menu().undo->text(), QStringLiteral("Undo Import ZZM"));

        dialogs.files.push_back(folder->file("out.zzm"));
        trigger("mnusavezzm");
        const Bytes written = test::fileBytes(folder->file("out.zzm"));
        const auto back = zzm::readCollection(std::string(written.begin(), written.end()));
        QVERIFY2(back.ok(), back.message().c_str());
        QCOMPARE(back->songs.size(), std::size_t{1});
        QCOMPARE(back->songs[0].title, std::string("Second song"));
        // What comes out are the two lines that went in. Idles added by the import must not reach
        // the file.
        QCOMPARE(back->songs[0].lines, (Lines{"icde", "qg"}));

        // One undo goes straight back to the song before the import, so saving the collection has
        // put no step of its own on the history.
        app->history().undo();
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QCOMPARE(app->editor().document().title(), std::string("Before"));
    }

    // A recording read as a job, told and heard before it is taken; then one undo step, and
    // the song shown in the piano roll.
    void importRecordingIsOneUndoStepAndOpensTheRoll() {
        Song tune;
        tune.lines = {"@music", "#play icdeq.g"};
        QVERIFY(test::writeRecording(folder->file("tune.flac"), test::renderProgram(exportedProgram(tune, "music")),
                                     44100));
        // The roll is hidden first. Otherwise it might be visible already, and the check below
        // would pass without the import having shown it.
        window().showPianoRoll(false);
        dialogs.files.push_back(folder->file("tune.flac"));
        std::string told;
        std::vector<std::string> heard;
        // Catches the program instead of playing it. The confirmation below calls it as a listener
        // would, so it has to be set before the command runs.
        app->convert().listen = [&](std::vector<std::string> program) { heard = std::move(program); };
        app->convert().confirmRecording = [&](const std::string &, const RecordingSummary &s,
                                              const std::vector<std::string> &program) {
            told = s.figures();
            app->convert().listen(program);
            return true;
        };
        trigger("mnuimportrecording");
        QCOMPARE(dialogs.fileRequests.back().title, std::string("Import recording"));
        QCOMPARE(dialogs.fileRequests.back().filterPattern, std::string("*.wav *.flac *.ogg *.oga *.mp3"));
        // Three eighths of 4 ticks and a dotted quarter of 12 make 24 ticks. At 65536/1193181.8 s
        // each that is 1.318 s, shown as 1.3.
        QCOMPARE(told, std::string("4 notes, 0 drums, 1.3 s"));
        QVERIFY(std::find(heard.begin(), heard.end(), "#PLAY ICDEQ.G") != heard.end());
        QCOMPARE(list().lines()[1], std::string("#PLAY ICDEQ.G"));
        QCOMPARE(window().menu().undo->text(), QStringLiteral("Undo Import recording"));
        QVERIFY(window().pianoRoll()->isVisible());
        app->history().undo();
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));

        // Declined, or unreadable: the song stays.
        app->convert().confirmRecording = [](const std::string &, const RecordingSummary &,
                                             const std::vector<std::string> &) { return false; };
        dialogs.files.push_back(folder->file("tune.flac"));
        trigger("mnuimportrecording");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        // Words in a file named .wav: what is inside decides, and the ending alone does not make
        // it a recording.
        QVERIFY(writeFileTruncated(folder->file("words.wav"), "no sound at all"));
        dialogs.files.push_back(folder->file("words.wav"));
        trigger("mnuimportrecording");
        QCOMPARE(list().lines(), (Lines{"@Music", "#PLAY c", "/i"}));
        QVERIFY2(dialogs.messages.back().text.find("is no recording that can be read") != std::string::npos,
                 dialogs.messages.back().text.c_str());
    }
};

// Supplies main() with an application object and runs the slots. The class with Q_OBJECT is
// defined in this source file, so its generated code has to be included below, after the class.
QTEST_MAIN(TestConvertCommands)
#include "test_convertcommands.moc"
