// Put into a world and Play in ZZT on the main window, with a stand-in emulator (a script
// that records its command line and copies the folder it was given), the Put dialog and
// the Preferences' ZZT page. CBX_SHOTS=<folder> saves pictures of the dialogs there.

#include "songedits.h"
#include "app/ui/application.h"
#include "app/ui/setupform.h"
#include "common/fileio.h"
#include "common/safewrite.h"
#include "common/ui/qtcodec.h"
#include "files/boardexport.h"
#include "game/ui/putdialog.h"
#include "game/ui/zztpage.h"
#include "platform/ui/qtshell.h"
#include "tools/worlddump.h"
#include "zzt/world.h"
#include "controls.h"
#include "program.h"
#include "gatedjobs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

using namespace cbx;
namespace fs = std::filesystem;

namespace {
// The tests only read this file or copy it into their own folder; the puts go to the copy.
const std::string kHarbour = std::string(CBX_WORLDS_DIR) + "/HARBOUR.ZZT";

// The object program the song's object runs on the board ZZT starts play on.
std::string programAtStart(const Bytes &world, int &board) {
    // Reads the start board straight from the header and then looks for the song there. A world
    // that cannot be read leaves board as it was, so callers set it to -1 first.
    const auto w = zzt::readWorld(world);
    if (!w || world.size() < 19) return {};
    // The number is stored low byte first: 24 and 0 give board 24. The size check above makes sure
    // that both bytes are there.
    board = world[17] | (world[18] << 8);
    std::string found;
    for (const auto &wb : w->boards)
        if (wb.index == board)
            for (const auto &e : wb.board.elements)
                if (e.program.find("#PLAY qcde") != std::string::npos) found = e.program;
    // The text searched for is also the beginning of "#PLAY qcdefg", so the changed song is found
    // too. If several programs match, the last one is returned; if none does, the result is empty.
    return found;
}
} // namespace

// Drives the real main window through its menu entries and checks what ends up in files and
// messages. Qt Test runs init before each test and cleanup after it, so each starts with a new
// folder, program and song. File choices are queued in dialogs.files before the menu entry is
// triggered, and what the program says is collected in dialogs.messages. The put spot, the ZZT
// settings and the search path are replaced through the function members of app->game().
class TestGameWindows : public QObject, public test::Program {
    Q_OBJECT

    QtShell realShell_; // the emulator stand-in is a real program, started for real

    fs::path file(const char *name) { return *folder / name; }
    // The program (again) with the song every test starts from.
    void open(JobRunner *jobs = nullptr) {
        // Without jobs the program is started with a null runner; putRunsAsAJob passes its own to
        // hold the work back.
        start(jobs, &realShell_);
        window().show();
        // In the object's program these lines become "@Music\r#PLAY qcde\r/i\r", the text the
        // tests look for in the worlds.
        test::change(editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY qcde", "/i"}); });
    }

    // A ZZT.EXE stand-in and an emulator script that records what it was given.
    ZztSettings standIns() {
        (void)writeFileTruncated(file("ZZT.EXE"), "MZ not really ZZT");
        (void)writeFileTruncated(file("ZZT.DAT"), "help");
        // The script gets the game folder as $1 and the "seen" folder as $2. It writes its
        // arguments one to a line and copies the game folder, because the program deletes that
        // folder when the emulator ends. If "copy" already existed, cp would put the folder inside
        // it, so a test can play only once with these files.
        const fs::path script = file("emulator.sh");
        (void)writeFileTruncated(script,
                                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$2/args.txt\"\ncp -r \"$1\" \"$2/copy\"\n");
        // Without the execute right the shell could not start the script.
        fs::permissions(script, fs::perms::owner_all);
        // The script writes into this folder but does not create it, so it must exist before the
        // first play.
        fs::create_directories(file("seen"));
        return {file("ZZT.EXE").string(), script.string() + " %1 " + file("seen").string()};
    }

private slots:
    void init() {
        // The folder has to be new before the program opens, since the program takes its board
        // template and settings from there.
        renew(test::ProgramFolder::BoardTemplate);
        open();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
    }
    // Ends the program after each test, before the next init renews the folder under it.
    void cleanup() { app.reset(); }

    void menuEntriesAreInPlace() {
        // The entries are found by object name, the same names that trigger uses in the other
        // tests, so renaming one breaks more than this test.
        QAction *put = window().findChild<QAction *>(QStringLiteral("mnuputworld"));
        QVERIFY(put && put->isEnabled());
        QCOMPARE(put->text(), QStringLiteral("Put into a world\u2026"));
        QAction *play = window().findChild<QAction *>(QStringLiteral("mnuplayzzt"));
        QVERIFY(play && play->isEnabled());
        QCOMPARE(play->text(), QStringLiteral("Play in ZZT"));
        QCOMPARE(play->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    }

    void playInASmallWorldOfItsOwn() {
        const ZztSettings s = standIns();
        // The settings are captured by value because the function stays in the program until
        // cleanup, after this test's local variables are gone.
        app->game().settings = [s] { return s; };
        trigger("mnuplayzzt");
        // The message argument may be evaluated even when the check passes, and back() on an empty
        // list is not allowed, hence the second look at empty().
        QVERIFY2(dialogs.messages.empty(), dialogs.messages.empty() ? "" : dialogs.messages.back().text.c_str());
        // The emulator is a process of its own and is still running when trigger returns. Its
        // files are complete, and the folder is gone, only after the count is back to 0.
        QTRY_COMPARE_WITH_TIMEOUT(app->game().runningCount(), std::size_t{0}, 10000);
        const Bytes args = test::fileBytes(file("seen/args.txt"));
        const std::string recorded(args.begin(), args.end());
        // The first line the script wrote is $1, the folder that took the place of %1 in the
        // command.
        const std::string folder = recorded.substr(0, recorded.find('\n'));
        QVERIFY2(folder.find("cantobox-zzt-") != std::string::npos, recorded.c_str());
        QVERIFY2(!fs::exists(folder), "the temporary folder is still there");
        QCOMPARE(test::fileBytes(file("seen/copy/ZZT.EXE")), test::fileBytes(file("ZZT.EXE")));
        QVERIFY(fs::exists(file("seen/copy/ZZT.DAT")));
        int board = -1;
        // The world to play lies in the temporary folder as TOWN.ZZT, whatever the user's own
        // world is called.
        const std::string program = programAtStart(test::fileBytes(file("seen/copy/TOWN.ZZT")), board);
        // With no world chosen by a put, the song is alone in a small world and play starts on its
        // board 0.
        QCOMPARE(board, 0);
        QVERIFY2(program.find("#PLAY qcde\r/i\r") != std::string::npos, program.c_str());
    }

    void putThenPlayUsesTheUsersWorldAndLeavesItAlone() {
        fs::copy_file(kHarbour, file("HARBOUR.ZZT"));
        // The answer for the file dialog has to be queued before the menu entry is triggered, as
        // nobody is there to choose.
        dialogs.files.push_back(file("HARBOUR.ZZT").string());
        app->game().choosePut = [](const std::string &, const zzt::World &) -> std::optional<PutSpot> {
            return PutSpot{24, 54, 4, 0};
        };
        // The spot's element: the music program at 54,4 of board 24.
        const auto harbour = zzt::readWorld(test::fileBytes(kHarbour));
        // A spot that replaces a program needs the index of its status element, which is found
        // here by its place. The function set above is then replaced by one with the real index.
        for (const auto &wb : harbour->boards)
            if (wb.index == 24)
                for (std::size_t i = 0; i < wb.board.elements.size(); ++i)
                    if (wb.board.elements[i].x == 54 && wb.board.elements[i].y == 4) {
                        const int element = static_cast<int>(i);
                        // The index is copied into the function, since the loop variable is gone
                        // by the time the menu entry calls it.
                        app->game().choosePut = [element](const std::string &,
                                                          const zzt::World &) -> std::optional<PutSpot> {
                            return PutSpot{24, 54, 4, element};
                        };
                    }
        trigger("mnuputworld");
        QVERIFY(!dialogs.messages.empty());
        // This refers to an entry of dialogs.messages and must not be used after the list is
        // cleared further down.
        const std::string &said = dialogs.messages.back().text;
        QVERIFY2(said.find("The song is on board 24") != std::string::npos, said.c_str());
        // The command line's sentences: the backup, and the cycle of that cycle-1 object.
        QVERIFY2(said.find("\nThe world as it was is kept as " + file("HARBOUR.ZZT.bak").string() + ".") !=
                     std::string::npos,
                 said.c_str());
        // The new cycle comes from the board template in the program's folder, and the old one
        // from the object in the world.
        QVERIFY2(said.find("\nThe object's cycle was 1; it is now 3, the cycle the song is timed for.") !=
                     std::string::npos,
                 said.c_str());
        QCOMPARE(test::fileBytes(file("HARBOUR.ZZT.bak")), test::fileBytes(kHarbour));
        // Kept to show later that playing does not touch the file, although its song is by then
        // older than the one in the editor.
        const Bytes put = test::fileBytes(file("HARBOUR.ZZT"));

        // The song changes; Play puts the song of the moment into a copy of the user's world.
        test::change(app->editor(), [&](SongWriter &w) { w.assign({"@Music", "#PLAY qcdefg", "/i"}); });
        const ZztSettings s = standIns();
        app->game().settings = [s] { return s; };
        // The message about the put is removed, so that an empty list means that Play had nothing
        // to complain about.
        dialogs.messages.clear();
        trigger("mnuplayzzt");
        QVERIFY(dialogs.messages.empty());
        QTRY_COMPARE_WITH_TIMEOUT(app->game().runningCount(), std::size_t{0}, 10000);
        int board = -1;
        const std::string program = programAtStart(test::fileBytes(file("seen/copy/TOWN.ZZT")), board);
        // After a put, play starts on the board that got the song and not on the one the user's
        // world starts with.
        QCOMPARE(board, 24);
        // The carriage return after the g matters: it tells the changed song from the one that the
        // put wrote to the file.
        QVERIFY2(program.find("#PLAY qcdefg\r") != std::string::npos, program.c_str());
        QCOMPARE(test::fileBytes(file("HARBOUR.ZZT")), put); // the user's files are never written
        QCOMPARE(test::fileBytes(file("HARBOUR.ZZT.bak")), test::fileBytes(kHarbour));
    }

    // The put waits up to 10 s for another program's lock on the world: it runs as a job, so
    // the window goes on (its timers run, the progress shows after half a second), and what
    // it did is told when it is done.
    void putRunsAsAJob() {
        // Work handed to these jobs is held back until open() is called, which gives the test time
        // to look at the program while a put is pending.
        test::GatedJobs jobs;
        // Replaces the program that init opened with one that uses the gated jobs.
        open(&jobs);
        fs::copy_file(kHarbour, file("HARBOUR.ZZT"));
        const auto harbour = zzt::readWorld(test::fileBytes(kHarbour));
        QVERIFY(harbour.ok());
        // Two free tiles are needed, one for each put, because the first is taken once the first
        // put is done.
        std::vector<std::pair<int, int>> free;
        for (const auto &wb : harbour->boards)
            if (wb.index == 1)
                for (int y = 1; y <= zzt::kBoardHeight && free.size() < 2; ++y)
                    for (int x = 1; x <= zzt::kBoardWidth && free.size() < 2; ++x)
                        if (TileMap::isFree(wb.board, x, y)) free.emplace_back(x, y);
        QCOMPARE(free.size(), std::size_t{2});
        const auto at = [&free](std::size_t i) {
            return std::to_string(free[i].first) + "," + std::to_string(free[i].second);
        };
        app->game().choosePut = [&free](const std::string &, const zzt::World &) -> std::optional<PutSpot> {
            return PutSpot{1, free[0].first, free[0].second, -1};
        };
        dialogs.files.push_back(file("HARBOUR.ZZT").string());
        trigger("mnuputworld");
        QVERIFY(jobs.busy());
        test::LoopTurns turns;
        // The loop goes on turning while the job is pending; a put run directly in the window
        // would have stopped it.
        QTRY_VERIFY(turns.count() >= 5);
        QTRY_VERIFY(jobs.real.progressDialog()); // after half a second
        QCOMPARE(jobs.real.progressDialog()->windowTitle(), QStringLiteral("Put into a world"));
        QVERIFY(dialogs.messages.empty());
        // Nothing has been told and nothing written while the job is held back.
        QCOMPARE(test::fileBytes(file("HARBOUR.ZZT")), test::fileBytes(kHarbour));
        jobs.open();
        QTRY_VERIFY(!jobs.busy());
        QCOMPARE(dialogs.messages.size(), std::size_t{1});
        QVERIFY2(dialogs.messages.back().text.find("The song is on board 1 at " + at(0)) != std::string::npos,
                 dialogs.messages.back().text.c_str());
        QVERIFY(test::fileBytes(file("HARBOUR.ZZT")) != test::fileBytes(kHarbour));

        // Another program holds the world's lock: the window runs while the put waits for it,
        // and the put goes in once it is let go.
        auto held = lockFile(file("HARBOUR.ZZT"), 0);
        // The lock must really be held, or the second put would go straight through and the wait
        // would not be tested.
        QVERIFY2(held.ok(), held.message().c_str());
        const Bytes before = test::fileBytes(file("HARBOUR.ZZT"));
        dialogs.files.push_back(file("HARBOUR.ZZT").string());
        app->game().choosePut = [&free](const std::string &, const zzt::World &) -> std::optional<PutSpot> {
            return PutSpot{1, free[1].first, free[1].second, -1};
        };
        // The gate is open since the first put, so this job really starts, and only the lock on
        // the world keeps it from finishing.
        trigger("mnuputworld");
        QVERIFY(jobs.busy());
        turns.restart();
        QTRY_VERIFY(turns.count() >= 20);
        QVERIFY(jobs.busy());
        QCOMPARE(test::fileBytes(file("HARBOUR.ZZT")), before);
        *held = FileLock();
        // Assigning an empty lock just before this lets the old one go, and the waiting put can
        // then finish by itself.
        QTRY_VERIFY(!jobs.busy());
        QCOMPARE(dialogs.messages.size(), std::size_t{2});
        QVERIFY2(dialogs.messages.back().text.find("The song is on board 1 at " + at(1)) != std::string::npos,
                 dialogs.messages.back().text.c_str());
        // The program still uses jobs, a local variable that is gone before cleanup runs, so it
        // has to end here.
        app.reset();
    }

    void missingZztOrEmulatorSaysWhatToSet() {
        // The steps of this test supply what was missing one at a time, so each message is about
        // the next thing that Play needs. back() is always the newest one.
        app->game().settings = [] { return ZztSettings{}; };
        trigger("mnuplayzzt");
        QVERIFY(!dialogs.messages.empty());
        QVERIFY2(dialogs.messages.back().text.find("ZZT 3.2 (ZZT.EXE)") != std::string::npos,
                 dialogs.messages.back().text.c_str());
        QVERIFY(dialogs.messages.back().text.find("Preferences") != std::string::npos);

        ZztSettings s = standIns();
        // ZZT.EXE is there now, but with no emulator named the program looks for DOSBox itself.
        s.emulator.clear();
        app->game().settings = [s] { return s; };
        // An empty place to search, so the result does not depend on whether DOSBox is installed
        // on the machine that runs the test.
        app->game().searchPath = [] { return std::string("/nowhere"); };
        trigger("mnuplayzzt");
        QVERIFY2(dialogs.messages.back().text.find("DOSBox is not on the PATH") != std::string::npos,
                 dialogs.messages.back().text.c_str());
        s.emulator = "emulator-that-is-not-there %1";
        app->game().settings = [s] { return s; };
        trigger("mnuplayzzt");
        QVERIFY(dialogs.messages.back().text.find("is not found") != std::string::npos);
        // The script exists and can be run, but without %1 it would never learn which folder to
        // play from.
        s.emulator = file("emulator.sh").string();
        app->game().settings = [s] { return s; };
        trigger("mnuplayzzt");
        QVERIFY(dialogs.messages.back().text.find("no %1") != std::string::npos);
        // None of the four refusals may have started a process.
        QCOMPARE(app->game().runningCount(), std::size_t{0});
    }

    void putDialogChoosesATileOrAProgram() {
        const auto harbour = zzt::readWorld(test::fileBytes(kHarbour));
        QVERIFY(harbour.ok());
        PutDialog dialog(kHarbour, *harbour);
        QCOMPARE(dialog.boards()->count(), static_cast<int>(harbour->boards.size()));
        QCOMPARE(dialog.boards()->itemText(1), QStringLiteral("1: ") + toQt(harbour->boards[1].board.name));
        // A new dialog offers no spot until a tile or a program has been chosen.
        QVERIFY(!dialog.spot());
        dialog.boards()->setCurrentIndex(1);
        QCOMPARE(dialog.programs()->topLevelItemCount(), 1); // "Harbour of Tunes" at 30,15
        dialog.tileMap()->choose(2, 2);                      // a breakable wall: not free
        QVERIFY(!dialog.spot());
        int fx = 0, fy = 0;
        // Columns start at 1, so fx stays 0 until a free tile is found and then ends both loops.
        for (int y = 1; y <= 25 && !fx; ++y)
            for (int x = 1; x <= 60 && !fx; ++x)
                if (TileMap::isFree(harbour->boards[1].board, x, y)) fx = x, fy = y;
        QVERIFY(fx > 0);
        // A tile is 9 by 12 pixels, and tiles count from 1. The added 4 and 6 aim at its middle:
        // tile 3,2 is clicked at 22,18.
        QTest::mouseClick(dialog.tileMap(), Qt::LeftButton, {}, QPoint((fx - 1) * 9 + 4, (fy - 1) * 12 + 6));
        auto spot = dialog.spot();
        QVERIFY(spot);
        QCOMPARE(spot->board, 1);
        QCOMPARE(spot->x, fx);
        QCOMPARE(spot->y, fy);
        // -1 asks for a new object on the tile, in contrast to the index that choosing a program
        // gives below.
        QCOMPARE(spot->replace, -1);
        dialog.programs()->setCurrentItem(dialog.programs()->topLevelItem(0));
        spot = dialog.spot();
        // Index 0 is the player, so the index of a program to replace is above 0.
        QVERIFY(spot && spot->replace > 0);
        QCOMPARE(spot->x, 30);
        QCOMPARE(spot->y, 15);
        // By the keyboard: the arrows move from the chosen tile, choosing each free one.
        dialog.tileMap()->choose(fx, fy);
        const zzt::Board &one = harbour->boards[1].board;
        struct Move {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int dx, dy;
        };
        // Shift makes a step five tiles long. The moves build on each other, each one starting
        // where the last one ended.
        for (const Move &m : {Move{Qt::Key_Right, {}, 1, 0}, Move{Qt::Key_Down, {}, 0, 1},
                              Move{Qt::Key_Left, Qt::ShiftModifier, -5, 0}, Move{Qt::Key_Up, {}, 0, -1}}) {
            const auto [cx, cy] = dialog.tileMap()->cursor();
            // The cursor stops at the edge of the board: from column 3, five to the left would be
            // -2 and becomes 1.
            const int nx = std::clamp(cx + m.dx, 1, 60), ny = std::clamp(cy + m.dy, 1, 25);
            QTest::keyClick(dialog.tileMap(), m.key, m.modifiers);
            QCOMPARE(dialog.tileMap()->cursor(), std::make_pair(nx, ny));
            spot = dialog.spot();
            // The cursor moves onto taken tiles as well, but only a free one gives a spot, so an
            // earlier choice must not linger.
            QCOMPARE(spot.has_value(), TileMap::isFree(one, nx, ny));
            if (spot) QCOMPARE(std::make_pair(spot->x, spot->y), std::make_pair(nx, ny));
        }
        auto *choice = dialog.findChild<QLabel *>(QStringLiteral("choice"));
        QVERIFY(choice);
        // A new object has no earlier cycle, so there is no change to tell about.
        QVERIFY2(!choice->text().contains(QStringLiteral("cycle")), qPrintable(choice->text()));
        // The object at 54,4 of board 24 runs at cycle 1: the dialog says what the put will.
        dialog.boards()->setCurrentIndex(dialog.boards()->findData(24));
        // The second column shows the tile as "x,y", which is how the program is recognised here.
        for (int i = 0; i < dialog.programs()->topLevelItemCount(); ++i)
            if (dialog.programs()->topLevelItem(i)->text(1) == QStringLiteral("54,4"))
                dialog.programs()->setCurrentItem(dialog.programs()->topLevelItem(i));
        QVERIFY2(choice->text().contains(QStringLiteral("its cycle goes from 1 to 3, the cycle the song is timed for")),
                 qPrintable(choice->text()));
        dialog.boards()->setCurrentIndex(2);
        dialog.tileMap()->choose(fx, fy);
        test::shoot(dialog, "putworld");
    }

    void preferencesCheckTheZztPage() {
        app->frame().showPreferences();
        SetupForm *form = app->frame().setupForm();
        QVERIFY(form);
        // The page is brought to the front so that the picture taken below shows it.
        form->pages()->setCurrentWidget(form->zztPage());
        auto *exe = form->zztPage()->findChild<QLineEdit *>(QStringLiteral("zztexe"));
        auto *emulator = form->zztPage()->findChild<QLineEdit *>(QStringLiteral("emulator"));
        // This path does not exist, so applying has to fail on it.
        exe->setText(toQtPath(file("nothing/ZZT.EXE")));
        form->apply();
        QVERIFY(!dialogs.messages.empty());
        QVERIFY2(dialogs.messages.back().text.find("is no file") != std::string::npos,
                 dialogs.messages.back().text.c_str());
        QVERIFY(form->isVisible());
        // Read back from the settings file: a refused page must not have saved its values, and the
        // form stays open for correcting them.
        QCOMPARE(ZztPage::load(toQtPath(file(kSettingsFileName))).zztExe, std::string());

        const ZztSettings s = standIns();
        exe->setText(toQtPath(fs::path(s.zztExe)));
        emulator->setText(QString::fromStdString(s.emulator));
        test::shoot(*form, "preferences-zzt");
        dialogs.messages.clear();
        form->apply();
        QVERIFY2(dialogs.messages.empty(), dialogs.messages.empty() ? "" : dialogs.messages.back().text.c_str());
        // Loaded anew from the file, so this shows what the next start of the program would get
        // and not what the form still holds.
        const ZztSettings kept = ZztPage::load(toQtPath(file(kSettingsFileName)));
        QCOMPARE(kept.zztExe, s.zztExe);
        QCOMPARE(kept.emulator, s.emulator);
    }
};

// Supplies a main that creates the application object and runs the private slots. The moc file is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestGameWindows)
#include "test_gamewindows.moc"
