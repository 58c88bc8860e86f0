// The program as a desktop citizen: run from a program folder the user may not write to,
// its files go where the desktop expects them; names beyond Latin-1 show and load.

#include "songedits.h"
#include "app/ui/application.h"
#include "app/configfile.h"
#include "common/bytes.h"
#include "common/ui/qtcodec.h"
#include "controls.h"
#include "program.h"
#include "platform/ui/qtdialogs.h"
#include "platform/ui/qtshell.h"
#include "platform/savetarget.h"

#include <QTextBrowser>
#include <QApplication>
#include <QFileDialog>
#include "files/songfile.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <map>
#include <memory>

using namespace cbx;
using namespace cbx::test;
namespace fs = std::filesystem;

namespace {

// Every file below `root` with its bytes: what a run wrote shows as a difference.
std::map<std::string, std::string> snapshot(const fs::path &root) {
    std::map<std::string, std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (!e.is_regular_file()) {
            files[rel + "/"] = "";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        files[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

std::string readAll(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void savePicture(const fs::path &path, QSize size) {
    fs::create_directories(path.parent_path());
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(toQtPath(path), "PNG"));
}

// A program folder (its data and its companions), a home and a runtime folder.
// Closes the next file dialog with `result` once it is shown, noting the folder it shows.
// The answer waits for nothing but the dialog's own event loop: done() neither checks the
// chosen name nor needs the dialog to have listed its folder (that listing is asynchronous).
class AnswerFileDialog : public QObject {
public:
    AnswerFileDialog(int result, QString &seenFolder) : result_(result), seenFolder_(seenFolder) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (dialog && event->type() == QEvent::Show && !answered_) {
            answered_ = true;
            seenFolder_ = dialog->directory().absolutePath();
            // Queued: runs in the dialog's exec(), which has started by then.
            QMetaObject::invokeMethod(
                dialog, [dialog, r = result_] { static_cast<QDialog *>(dialog)->done(r); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    int result_;
    QString &seenFolder_;
    bool answered_ = false;
};

struct Machine {
    QTemporaryDir tmp;
    fs::path root = fromQtPath(tmp.path());
    fs::path app = root / "app", home = root / "home", config = root / "xdg-config", data = root / "xdg-data",
             runtime = root / "run";
    Machine() {
        for (const fs::path &p : {app, home, runtime}) fs::create_directories(p);
        fs::copy_file(fs::path(CBX_APP_DIR) / "cbx.dat", app / "cbx.dat");
        savePicture(app / "skins/back/Shipped.png", QSize(6, 4));
    }
    // Root may write anywhere, so the test says the folder is not writable.
    AppPaths readOnlyFolder() const {
        return AppPaths::forProgramFolder(
            app, PathEnvironment{home.string(), config.string(), data.string(), runtime.string(), ""},
            [](const fs::path &) { return false; });
    }
};

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
    // Qt's file dialog keeps its own state (folders visited, history) in the user's
    // QtProject.conf, which every test run on the machine would share under one file lock.
    QTemporaryDir qtUserConfig_;

private slots:
    void initTestCase() {
        QVERIFY(qtUserConfig_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(qtUserConfig_.path()));
    }
    void readOnlyProgramFolderWritesOnlyInTheUsersFolders();
    void backgroundNamesBeyondLatin1();
    void songGivenOnTheCommandLine();
    void startupFileIsASingleNameThatIsNoOption();
    void documentsThatCannotBeShownAreNamed();
    void desktopOpenerFailureIsHeard();
    void saveAsAndExportsAddTheExtensionAndAskBeforeReplacing();
    void fileDialogsOpenInTheFolderLastUsed();
    void ripperInAnInstalledCopyPointsAtItsSongs();
};

void TestDesktop::readOnlyProgramFolderWritesOnlyInTheUsersFolders() {
    Machine m;
    const auto before = snapshot(m.app);
    fs::path runFolder;
    {
        Program p;
        p.startIn(m.readOnlyFolder());
        p.window().show();

        // Preferences > Apply writes the configuration in $XDG_CONFIG_HOME/cantobox/.
        p.trigger("mnusetup");
        SetupForm *form = p.app->frame().setupForm();
        find<QLineEdit>(form, "songtitle")->setText(QStringLiteral("Installed"));
        QTest::mouseClick(find<QPushButton>(form, "Command1"), Qt::LeftButton);
        QVERIFY(p.dialogs.messages.empty());
        const fs::path cfg = m.config / "cantobox" / "cantobox.cfg";
        QVERIFY(fs::exists(cfg));
        EditorState expected = p.app->editor().state;
        const std::string written = readAll(cfg);
        QCOMPARE(Bytes(written.begin(), written.end()), patchConfig({}, expected));
        QCOMPARE(fs::status(cfg.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

        // Preview writes its file in the run's private folder and starts the previewer there.
        test::change(p.app->editor(), [&](SongWriter &w) { w.append("#PLAY cde"); });
        find<QAbstractButton>(&p.window(), "preview")->click();
        QCOMPARE(p.shell.detached.size(), std::size_t(1));
        const FakeShell::Start &started = p.shell.detached[0];
        runFolder = started.workingDir;
        QCOMPARE(runFolder.parent_path(), m.runtime);
        QCOMPARE(started.program, (m.app / "preview").string());
        QCOMPARE(started.args.back(), std::string("preview.tmp"));
        QCOMPARE(readAll(runFolder / "preview.tmp"), std::string("2\r\n\"@Music\"\r\n\"#PLAY cde\"\r\n"));

        // Nothing was written in the program folder.
        QVERIFY(snapshot(m.app) == before);

        // The next start reads the preferences back from there.
        Program again;
        again.startIn(m.readOnlyFolder());
        QCOMPARE(again.app->editor().document().title(), std::string("Installed"));
    }
    // The private folder goes with the program.
    QVERIFY(!fs::exists(runFolder));
    QVERIFY(snapshot(m.app) == before);
}

void TestDesktop::backgroundNamesBeyondLatin1() {
    Machine m;
    // A name that Latin-1 cannot hold, in the user's own background folder.
    const QString name = QStringLiteral(u"Ночь ♪.png");
    savePicture(m.data / "cantobox/skins/back" / fromQtPath(name), QSize(7, 5));
    const AppPaths paths = m.readOnlyFolder();
    {
        Program p;
        p.startIn(paths);
        QListWidget *list = find<QListWidget>(p.frame().setupForm(), "listback");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        // The shipped pictures and the user's own, in one list.
        QCOMPARE(shown, (QStringList{QStringLiteral("None"), QStringLiteral("Shipped.png"), name}));
        list->setCurrentRow(2);
        QTest::mouseClick(find<QPushButton>(p.app->frame().setupForm(), "Command1"), Qt::LeftButton);
        QVERIFY(p.dialogs.messages.empty());
        QCOMPARE(p.window().backgroundPicture().size(), QSize(7, 5));
        // The configuration keeps the file system's bytes of the name.
        QCOMPARE(p.app->editor().state.backgroundImage, fromQtPath(name).string());
    }
    // The next start finds the picture again by those bytes.
    Program again;
    again.startIn(paths);
    QCOMPARE(chosenBackground(*again.frame().setupForm()), name);
    QCOMPARE(again.window().backgroundPicture().size(), QSize(7, 5));
}

void TestDesktop::songGivenOnTheCommandLine() {
    Machine m;
    // The path goes beyond Latin-1 too; the song's own texts are bytes and stay as they are.
    const fs::path song = m.root / fromQtPath(QStringLiteral(u"Песни")) / "tune.cbx";
    fs::create_directories(song.parent_path());
    Song s;
    s.title = "Caf\xe9 tune";
    s.author = "Me";
    s.lines = {"@ignored", "#PLAY cde", "/i/i"};
    s.currentLine = "#PLAY g";
    s.lineOctave = 4;
    QVERIFY(writeSongFile(song, s).ok());

    Program p;
    p.startIn(AppPaths(m.app));
    p.app->openAtStartup(song.string());
    const Editor &ed = p.app->editor();
    QCOMPARE(ed.document().lines(), (std::vector<std::string>{"@Music", "#PLAY cde", "/i/i"}));
    QCOMPARE(ed.currentLine(), std::string("#PLAY g"));
    QCOMPARE(ed.document().title(), std::string("Caf\xe9 tune"));
    QCOMPARE(ed.document().fileName(), song.string());
    // Nothing to lose at start-up: no question, no message.
    QVERIFY(p.dialogs.questions.empty());
    QVERIFY(p.dialogs.messages.empty());

    // A file that cannot be read: Load's message, and the program starts empty.
    for (const fs::path &bad : {m.root / "missing.cbx", m.app / "skins"}) {
        Program q;
        q.startIn(AppPaths(m.app));
        q.app->openAtStartup(bad.string());
        QCOMPARE(q.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(q.dialogs.messages[0].title, std::string("Load a Cantobox file"));
        QVERIFY(q.dialogs.messages[0].text.find("Nothing was loaded.") != std::string::npos);
        QCOMPARE(q.app->editor().document().lines(), std::vector<std::string>{"@Music"});
        QCOMPARE(q.app->editor().document().fileName(), std::string(kUntitledFileName));
    }
}

void TestDesktop::startupFileIsASingleNameThatIsNoOption() {
    struct Case {
        std::vector<const char *> args;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {{"cantobox"}, std::nullopt},
        {{"cantobox", "song.cbx"}, "song.cbx"},
        {{"cantobox", "/home/u/My Songs/a.cbx"}, "/home/u/My Songs/a.cbx"},
        {{"cantobox", "--help"}, std::nullopt},
        {{"cantobox", ""}, std::nullopt},
        {{"cantobox", "a.cbx", "b.cbx"}, std::nullopt},
    };
    for (const Case &c : cases) QCOMPARE(startupFile(int(c.args.size()), c.args.data()), c.file);
}

void TestDesktop::documentsThatCannotBeShownAreNamed() {
    Machine m;
    std::ofstream(m.app / "readme.txt") << "read me";
    Program p;
    p.startIn(AppPaths(m.app));
    // No program on the system shows documents: the help window of our own does.
    p.shell.canOpen = false;
    p.trigger("mnulismoi");
    QVERIFY(p.shell.opened.empty());
    QVERIFY(p.dialogs.messages.empty());
    HelpWindow *help = p.app->frame().helpWindow();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->browser().toPlainText(), QStringLiteral("read me"));
    // An address outside goes to the system; when nothing there shows it, the message says what it was.
    emit help->browser().anchorClicked(QUrl(QStringLiteral("https://example.org/zzt")));
    QCOMPARE(p.shell.opened, std::vector<std::string>{"https://example.org/zzt"});
    QCOMPARE(p.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(p.dialogs.messages[0].title, std::string("Cantobox"));
    QCOMPARE(p.dialogs.messages[0].text, cannotOpenText("https://example.org/zzt"));
    // A document that is not there is said to be missing; nothing is asked to show it.
    p.shell.opened.clear();
    p.trigger("mnuhelpplay");
    QVERIFY(p.shell.opened.empty());
    QCOMPARE(p.dialogs.messages.size(), std::size_t(2));
    QCOMPARE(p.dialogs.messages[1].text, documentMissingText((m.app / "play.txt").string()));
}

// The real shell hands documents to xdg-open, whose exit status tells whether anything
// could show them; a stand-in xdg-open on PATH plays the desktop.
void TestDesktop::desktopOpenerFailureIsHeard() {
    Machine m;
    const fs::path bin = m.root / "bin";
    fs::create_directories(bin);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    std::vector<std::string> failed;
    {
        QtShell shell([&failed](const std::string &d) { failed.push_back(d); });
        // No opener at all: open() says so at once.
        QVERIFY(!shell.open("/nowhere/readme.txt"));
        // This desktop shows text files other than the readme; for that one it answers with
        // xdg-open's "no method available".
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\ncase \"$1\" in *readme*) exit 3;; esac\nexit 0\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        QVERIFY(shell.open("/nowhere/play.txt"));
        QVERIFY(shell.open("/nowhere/readme.txt"));
        QTRY_VERIFY(!failed.empty());
        QCOMPARE(failed, std::vector<std::string>{"/nowhere/readme.txt"});
    }
    qputenv("PATH", oldPath);
}

void TestDesktop::saveAsAndExportsAddTheExtensionAndAskBeforeReplacing() {
    Machine m;
    const fs::path songs = m.root / "songs";
    fs::create_directories(songs);
    Program p;
    p.startIn(AppPaths(m.app));
    test::change(p.app->editor(), [&](SongWriter &w) { w.append("#PLAY cde"); });
    const std::string typed = (songs / "tune").string();
    // Typed without an extension: each command adds its own.
    for (const char *entry : {"mnusave", "mnusavetxt", "mnusavebrd", "mnuexportwav", "mnuexportmidi"}) {
        p.dialogs.files = {typed};
        p.trigger(entry);
    }
    for (const char *ext : {".cbx", ".txt", ".brd", ".wav", ".mid"}) QVERIFY2(fs::exists(typed + ext), ext);
    QCOMPARE(p.app->editor().document().fileName(), typed + ".cbx");
    QVERIFY(p.dialogs.questions.empty());
    // Only Export WAV says what it wrote.
    QCOMPARE(p.dialogs.messages.size(), std::size_t(1));
    QVERIFY2(p.dialogs.messages[0].text.ends_with(" s written."), p.dialogs.messages[0].text.c_str());

    // The same name again: asked first; Cancel leaves every file as it was.
    test::change(p.app->editor(), [&](SongWriter &w) { w.append("#PLAY fga"); });
    const auto before = snapshot(songs);
    for (const char *entry : {"mnusave", "mnusavetxt", "mnusavebrd", "mnuexportwav", "mnuexportmidi"}) {
        p.dialogs.files = {typed};
        p.dialogs.answers = {2};
        p.trigger(entry);
    }
    QCOMPARE(p.dialogs.questions.size(), std::size_t(5));
    QCOMPARE(p.dialogs.questions[0].title, std::string("Save as Cantobox file"));
    QCOMPARE(p.dialogs.questions[0].text, replaceQuestionText(typed + ".cbx"));
    QCOMPARE(p.dialogs.questions[1].text, replaceQuestionText(typed + ".txt"));
    QCOMPARE(p.dialogs.questions[2].text, replaceQuestionText(typed + ".brd"));
    QVERIFY(snapshot(songs) == before);
    // OK replaces.
    p.dialogs.files = {typed + ".txt"};
    p.dialogs.answers = {1};
    p.trigger("mnusavetxt");
    QVERIFY(readAll(typed + ".txt").find("#PLAY fga") != std::string::npos);
}

// The real dialogs, answered from inside their own event loop.
void TestDesktop::fileDialogsOpenInTheFolderLastUsed() {
    Machine m;
    const fs::path songs = m.root / fromQtPath(QStringLiteral(u"Mélodies ♪"));
    fs::create_directories(songs);
    std::ofstream(songs / "old.cbx") << "x";
    const fs::path settings = m.config / "cantobox" / kSettingsFileName;
    auto dialogs = std::make_unique<QtDialogs>(settings);
    QString seenFolder;
    // Runs the next dialog and closes it with `result` as soon as it is shown, noting the
    // folder it shows.
    auto answered = [&dialogs, &seenFolder](int result, const FileDialogRequest &request) {
        AnswerFileDialog answer(result, seenFolder);
        return dialogs->chooseFile(request);
    };
    // Load from a folder...
    QCOMPARE(answered(QDialog::Accepted,
                      {"CommonDialog1", false, "Load a Cantobox file", "", "*.cbx", (songs / "old.cbx").string()}),
             std::optional<std::string>((songs / "old.cbx").string()));
    QCOMPARE(seenFolder, toQtPath(songs));
    // ...and the text export, never used before, opens there.
    QCOMPARE(answered(QDialog::Rejected, {"CommonDialog2", true, "Save as text file", "", "*.txt", ""}), std::nullopt);
    QCOMPARE(seenFolder, toQtPath(songs));
    // So does Save as with the fresh song's name, which names no folder.
    QCOMPARE(answered(QDialog::Rejected, {"CommonDialog1", true, "Save as Cantobox file", "", "*.cbx", "untitled.cbx"}),
             std::nullopt);
    QCOMPARE(seenFolder, toQtPath(songs));
    // The next run too.
    dialogs = std::make_unique<QtDialogs>(settings);
    QCOMPARE(answered(QDialog::Rejected, {"CommonDialog3", true, "Save as zzt board file", "", "*.brd", ""}),
             std::nullopt);
    QCOMPARE(seenFolder, toQtPath(songs));
}

// Real file dialogs; questions and messages scripted.
class RealFileDialogs : public FakeDialogs {
public:
    explicit RealFileDialogs(fs::path settings) : real_(std::move(settings)) {}
    std::optional<std::string> chooseFile(const FileDialogRequest &request) override {
        fileRequests.push_back(request);
        return real_.chooseFile(request);
    }

private:
    QtDialogs real_;
};

void TestDesktop::ripperInAnInstalledCopyPointsAtItsSongs() {
    Machine m;
    fs::create_directories(m.app / "ripper");
    std::ofstream(m.app / "ripper" / "zztff.sh") << "#!/bin/sh\n";
    const fs::path world = m.root / "world.zzt";
    std::ofstream(world) << "a world";
    const fs::path mySongs = m.home / "songs";
    fs::create_directories(mySongs);
    const AppPaths paths = m.readOnlyFolder();
    StandIns fakes;
    RealFileDialogs dialogs(m.config / "cantobox" / kSettingsFileName);
    Application app(fakes.services(paths, nullptr, &dialogs));
    QString seenFolder;
    auto trigger = [&app](const char *name) { test::trigger(&app.mainWindow(), name); };
    // The user saves a song of theirs: the dialogs' folder is theirs.
    test::change(app.editor(), [&](SongWriter &w) { w.setFileName((mySongs / "mine.cbx").string()); });
    {
        AnswerFileDialog answer(QDialog::Accepted, seenFolder);
        trigger("mnusave");
    }
    QVERIFY(fs::exists(mySongs / "mine.cbx"));

    fakes.shell.run = [work = paths.workFolder()] {
        std::ofstream(work / "temp.txt", std::ios::binary)
            << "board header 0: T\r\nObject 1: object on board 0 at x 1 y 1\r\nprogram: 2 lines\r\n"
               "@tune\r\n#play cde\r\nend object\r\n";
    };
    trigger("mnurip");
    QWidget *ripper = topLevel("frmripper");
    QVERIFY(ripper);
    // A typed path enables GRAB like a chosen one, and names the game after the world.
    auto *path = ripper->findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *grab = ripper->findChild<QPushButton *>(QStringLiteral("Command2"));
    path->selectAll();
    QTest::keyClicks(path, toQtPath(world));
    QVERIFY(grab->isEnabled());
    QCOMPARE(ripper->findChild<QLineEdit *>(QStringLiteral("Text2"))->text(), QStringLiteral("world"));
    QTest::mouseClick(grab, Qt::LeftButton);
    const fs::path songs = m.data / "cantobox" / "ripped" / "world";
    QVERIFY(fs::exists(songs / "world1.cbx"));
    // Where the songs went is in the status line's tool tip...
    QCOMPARE(ripper->findChild<QLabel *>(QStringLiteral("lblstat"))->toolTip(), toQtPath(songs));
    QTest::mouseClick(ripper->findChild<QPushButton *>(QStringLiteral("Command3")), Qt::LeftButton);
    // ...but the next file dialog opens where the user last chose a file.
    {
        AnswerFileDialog answer(QDialog::Rejected, seenFolder);
        trigger("mnuload");
    }
    QCOMPARE(seenFolder, toQtPath(mySongs));
}

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
