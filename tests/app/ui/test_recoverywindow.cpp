// The recovery copy in the running program: composing keeps a copy in the user's data
// folder; after a crash (the program gone, the copy left) the next start offers it back,
// and Restore gives the whole editor state again; Discard, a clean save and a confirmed
// quit remove it.

#include "songedits.h"
#include "app/ui/application.h"
#include "common/fileio.h"
#include "common/bytes.h"
#include "common/safewrite.h"
#include "controls.h"
#include "program.h"
#include "files/recovery.h"
#include "files/songfile.h"
#include "platform/processes.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

using namespace cbx;
using namespace cbx::test;

namespace {
// Everything of the editor a user sees or works with.
struct Seen {
    EditorState state;
    Song song;
    std::string fileName;
    std::vector<std::string> lines;
    std::string currentLine, idles;
    int selected = -1;
    QString nextcode, tempo;
};

Seen seen(Application &a) {
    const Editor &ed = a.editor();
    return {ed.state,
            ed.song(),
            ed.document().fileName(),
            ed.document().lines(),
            ed.currentLine(),
            ed.idlesText(),
            ed.document().selected(),
            a.mainWindow().findChild<QLabel *>(QStringLiteral("nextcode"))->text(),
            a.mainWindow().findChild<QLabel *>(QStringLiteral("Tempo"))->text()};
}

void compareState(const EditorState &a, const EditorState &b) {
    QCOMPARE(a.tempo, b.tempo);
    QCOMPARE(a.keyOctave, b.keyOctave);
    QCOMPARE(a.recording, b.recording);
    QCOMPARE(a.noteLetter, b.noteLetter);
    QCOMPARE(a.autoRests, b.autoRests);
    QCOMPARE(a.songTitle, b.songTitle);
    QCOMPARE(a.songAuthor, b.songAuthor);
    QCOMPARE(a.showSplash, b.showSplash);
    QCOMPARE(a.objectName, b.objectName);
    QCOMPARE(a.backgroundImage, b.backgroundImage);
}
} // namespace

// The programs one after another (the crash and the next start) on the same stand-ins.
class TestRecovery : public QObject, public StandIns {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder_;

    std::unique_ptr<Application> start() {
        auto a = std::make_unique<Application>(services(folder_->paths()));
        a->recovery().setInterval(20);
        a->frame().setQuitFunction([] {});
        return a;
    }
    QString copyPath(Application &a) { return QString::fromStdString(a.recovery().file().string()); }
    // A few notes, enough for a committed line, the tempo and the record switch changed, and
    // a line selected.
    void compose(Application &a) {
        for (const char *key : {"Command31", "Command9", "Command37", "Command20", "Command31", "Command44"})
            press(&a.mainWindow(), key);
        press(&a.mainWindow(), "tempoup");
        for (const char *key : {"Command25", "Command26"}) press(&a.mainWindow(), key);
        press(&a.mainWindow(), "record");
        a.mainWindow().findChild<QListWidget *>(QStringLiteral("codetext"))->setCurrentRow(1);
        QVERIFY(a.editor().document().count() > 1);
    }
    // The copy on disk holds the editor as it is now.
    void waitForTheCopy(Application &a) {
        const QString path = copyPath(a);
        QTRY_VERIFY(QFile::exists(path));
        QTRY_VERIFY(readFile(a.recovery().file(), kMaxRecoveryBytes).ok() &&
                    *readFile(a.recovery().file(), kMaxRecoveryBytes) == encodeRecovery(recoveryOf(a.editor())));
    }
    // A disk whose syncs hang until released (two seconds at most).
    class HeldSync : public SystemFileLayer {
    public:
        std::atomic<bool> holding{false}, release{false};
        std::error_code sync(std::FILE *file) override {
            holding = true;
            for (int i = 0; i < 400 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            holding = false;
            return SystemFileLayer::sync(file);
        }
    };

private slots:
    void init() {
        folder_ = std::make_unique<ProgramFolder>(ProgramFolder::BoardTemplate);
        dialogs = FakeDialogs{};
    }
    void cleanup() {
        QCOMPARE(dialogs.unscriptedFiles, 0);
        QCOMPARE(dialogs.unscriptedQuestions, 0);
    }

    // The timer's copy is written away from the window's thread: while the disk holds the
    // write, the window goes on.
    void aSlowDiskNeverHoldsTheWindow() {
        auto a = start();
        a->recovery().setInterval(3600 * 1000); // this test's keeper writes the copy
        HeldSync disk;
        RecoveryKeeper keeper(a->editor(), a->mainWindow(), services(folder_->paths()), disk);
        keeper.setInterval(20);
        press(&a->mainWindow(), "Command31");
        QTRY_VERIFY(disk.holding);
        bool ranMeanwhile = false;
        QTimer::singleShot(0, [&] { ranMeanwhile = disk.holding; });
        QTRY_VERIFY(ranMeanwhile);
        disk.release = true;
        waitForTheCopy(*a);
        keeper.discard();
    }

    void crashThenRestoreGivesTheSameSong() {
        auto first = start();
        QVERIFY(!first->offerRecovery());
        QVERIFY(dialogs.questions.empty());
        compose(*first);
        waitForTheCopy(*first);
        const Seen before = seen(*first);
        const QString path = copyPath(*first);
        first.reset(); // the crash: gone without a quit, nothing saved
        QVERIFY(QFile::exists(path));

        auto second = start();
        dialogs.answers = {1};
        QVERIFY(second->offerRecovery());
        QCOMPARE(dialogs.questions.size(), std::size_t(1));
        QCOMPARE(dialogs.questions[0].title, std::string("Restore song"));
        QVERIFY(dialogs.questions[0].text.find("OK restores it; Cancel discards it.") != std::string::npos);
        const std::size_t n = before.lines.size();
        QVERIFY(dialogs.questions[0].text.find(", " + std::to_string(n) + (n == 1 ? " code line)" : " code lines)")) !=
                std::string::npos);
        const Seen after = seen(*second);
        compareState(after.state, before.state);
        QVERIFY(after.song == before.song);
        QCOMPARE(after.fileName, before.fileName);
        QCOMPARE(after.lines, before.lines);
        QCOMPARE(after.currentLine, before.currentLine);
        QCOMPARE(after.idles, before.idles);
        QCOMPARE(after.selected, before.selected);
        QCOMPARE(after.nextcode, before.nextcode);
        QCOMPARE(after.tempo, before.tempo);
        QCOMPARE(second->mainWindow().findChild<QListWidget *>(QStringLiteral("codetext"))->count(),
                 static_cast<int>(before.lines.size()));
        // Still unsaved: the copy stays, and the restore can be undone.
        QVERIFY(QFile::exists(path));
        QVERIFY(!second->history().isClean());
        second.reset();

        auto third = start();
        dialogs.answers = {2};
        QVERIFY(!third->offerRecovery());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(third->editor().document().lines(), std::vector<std::string>{"@Music"});
        third.reset();
        auto fourth = start();
        QVERIFY(!fourth->offerRecovery());
        QCOMPARE(dialogs.questions.size(), std::size_t(2));
    }

    // A song longer than a song file holds gets no copy, and the user is told so once.
    void songTooLongForACopyIsTold() {
        auto a = start();
        compose(*a);
        waitForTheCopy(*a);
        const Bytes kept = *readFile(a->recovery().file(), kMaxRecoveryBytes);
        std::vector<std::string> lines = a->editor().document().lines();
        lines.resize(songfile::kCountLimit + 1, "#play c");
        test::step(a->editor(), "Paste", [&] { test::change(a->editor(), [&](SongWriter &w) { w.assign(lines); }); });
        QTRY_COMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].title, std::string(kRecoveryTitle));
        QVERIFY(dialogs.messages[0].text.find("32767") != std::string::npos);
        QTest::qWait(100);
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY(*readFile(a->recovery().file(), kMaxRecoveryBytes) == kept);
    }

    void cleanSaveAndConfirmedQuitRemoveTheCopy() {
        auto a = start();
        compose(*a);
        waitForTheCopy(*a);
        dialogs.files = {folder_->filePath(QStringLiteral("song.cbx")).toStdString()};
        trigger(&a->mainWindow(), "mnusave");
        QVERIFY(dialogs.messages.empty());
        QVERIFY(!QFile::exists(copyPath(*a)));
        QTest::qWait(60);
        QVERIFY(!QFile::exists(copyPath(*a)));

        press(&a->mainWindow(), "record"); // compose left it off
        press(&a->mainWindow(), "Command31");
        waitForTheCopy(*a);
        // Cancel at the question whether to save keeps it, and so does Discard followed by
        // Cancel at the quit confirmation; Discard and OK remove it.
        dialogs.choices = {2};
        trigger(&a->mainWindow(), "mnuleave");
        QVERIFY(QFile::exists(copyPath(*a)));
        dialogs.choices = {1};
        dialogs.answers = {2};
        trigger(&a->mainWindow(), "mnuleave");
        QVERIFY(QFile::exists(copyPath(*a)));
        dialogs.choices = {1};
        dialogs.answers = {1};
        trigger(&a->mainWindow(), "mnuleave");
        QVERIFY(!QFile::exists(copyPath(*a)));
    }

    // Each running program keeps its own copy; only one whose program has ended is offered.
    void onlyCopiesOfEndedProgramsAreOffered() {
        auto first = start();
        compose(*first);
        waitForTheCopy(*first);
        const QString own = copyPath(*first);
        const Seen before = seen(*first);
        first.reset();
        // Another program that still runs (process 1 always does), one that has ended.
        const QString running = folder_->filePath(QString::fromStdString(recoveryFileName(1)));
        const QString ended = folder_->filePath(QString::fromStdString(recoveryFileName(999999999)));
        QVERIFY(QFile::copy(own, running));
        QVERIFY(QFile::rename(own, ended));

        auto second = start();
        dialogs.answers = {1};
        QVERIFY(second->offerRecovery());
        QCOMPARE(seen(*second).lines, before.lines);
        // The ended program's copy is this program's now; the running one's is not touched.
        QVERIFY(!QFile::exists(ended));
        QVERIFY(QFile::exists(copyPath(*second)));
        QVERIFY(QFile::exists(running));
        second.reset();
        // The second program's copy is offered (and discarded); the running one's never.
        auto third = start();
        dialogs.answers = {2};
        QVERIFY(!third->offerRecovery());
        QVERIFY(!third->offerRecovery());
        QCOMPARE(dialogs.questions.size(), std::size_t(2));
        QVERIFY(QFile::exists(running));
    }

    // New leaves nothing worth a copy.
    // Ended by the system (a logout, kill, Ctrl+C in the terminal): no question, the copy of
    // the unsaved song written at once and kept, and the run's private folder removed.
    void aQuitSignalEndsTheProgramAndKeepsTheCopy() {
        for (int signal : {SIGTERM, SIGINT}) {
            QTemporaryDir home;
            const PathEnvironment env{home.path().toStdString(), "", "",
                                      home.filePath(QStringLiteral("run")).toStdString(), ""};
            QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("run"))));
            QFile::setPermissions(home.filePath(QStringLiteral("run")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            auto paths = std::make_unique<AppPaths>(AppPaths::installed(CBX_APP_DIR, CBX_APP_DIR, false, env));
            const std::filesystem::path runFolder = paths->workFolder();
            QVERIFY(std::filesystem::is_directory(runFolder));
            auto a = std::make_unique<Application>(services(*paths));
            a->recovery().setInterval(60000); // only the signal writes the copy
            int quits = 0;
            a->frame().setQuitFunction([&] { ++quits; });
            a->endOnQuitSignals();
            press(&a->mainWindow(), "Command31");
            const QString path = copyPath(*a);
            QVERIFY(!QFile::exists(path));
            std::raise(signal);
            QTRY_COMPARE(quits, 1);
            QVERIFY(dialogs.questions.empty());
            QVERIFY(QFile::exists(path));
            a.reset();
            paths.reset();
            QVERIFY(!std::filesystem::exists(runFolder));
            QVERIFY(QFile::exists(path)); // offered at the next start
        }
    }

    void anEmptyProjectKeepsNoCopy() {
        auto a = start();
        compose(*a);
        waitForTheCopy(*a);
        dialogs.choices = {1}; // Discard
        trigger(&a->mainWindow(), "mnunew");
        QVERIFY(!a->history().isClean());
        QTRY_VERIFY(!QFile::exists(copyPath(*a)));
    }

    void damagedCopyIsReportedAndRemoved() {
        auto a = start();
        QFile f(copyPath(*a));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a copy");
        f.close();
        QVERIFY(!a->offerRecovery());
        QVERIFY(dialogs.questions.empty());
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY(dialogs.messages[0].text.find("cannot be read") != std::string::npos);
        QVERIFY(!QFile::exists(copyPath(*a)));
        QCOMPARE(a->editor().document().lines(), std::vector<std::string>{"@Music"});
    }
};

QTEST_MAIN(TestRecovery)
#include "test_recoverywindow.moc"
