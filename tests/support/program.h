#pragma once
// For window tests: the whole program, put together as main() does, on stand-in services
// in a folder of the test's own.

#include "app/configfile.h"
#include "app/ui/application.h"
#include "app/ui/setupform.h"
#include "common/ui/qtcodec.h"
#include "common/fileio.h"
#include "controls.h"
#include "fakes.h"
#include "tempdir.h"

#include <QImage>
#include <QListWidget>
#include <QString>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace cbx::test {

// Every service the program is given, stood in for: no sound is heard, no dialog or
// document shows, no program starts, the "random" draws are the test's; each notes what
// was asked of it.
struct StandIns {
    FakeSound sound;
    FakeShell shell;
    FakeDialogs dialogs;
    FixedRandom random;

    // The services for a program in `paths`; a test of a real shell or real file dialogs
    // gives its own in their place.
    Services services(const AppPaths &paths, Shell *shellInstead = nullptr, Dialogs *dialogsInstead = nullptr) {
        return Services{sound, shellInstead ? *shellInstead : shell, dialogsInstead ? *dialogsInstead : dialogs, random,
                        paths};
    }
    // Between tests: nothing asked before counts, nothing scripted is left over.
    void reset() {
        sound = FakeSound{};
        shell = FakeShell{};
        dialogs = FakeDialogs{};
        random = FixedRandom{};
    }
};

// The program's folder for one test, removed after: the configuration, the settings and the
// recovery copies the program writes go here, never to the user's, and tests running at the
// same time never meet. It holds what the test asks of the shipped folder's parts.
class ProgramFolder {
public:
    enum Part : unsigned {
        Nothing = 0,
        BoardTemplate = 1, // cbx.dat, which the board export, Preview and the game commands copy
        RipperScript = 2,  // ripper/zztff.sh, which the ripper starts
        Backgrounds = 4,   // an empty skins/back, where Preferences looks for pictures
    };
    explicit ProgramFolder(unsigned parts = Nothing) {
        namespace fs = std::filesystem;
        const fs::path shipped(CBX_APP_DIR);
        std::error_code ec;
        if (parts & BoardTemplate) fs::copy_file(shipped / "cbx.dat", dir_ / "cbx.dat", ec);
        if (!ec && (parts & RipperScript)) {
            fs::create_directories(dir_ / "ripper", ec);
            if (!ec) fs::copy_file(shipped / "ripper" / "zztff.sh", dir_ / "ripper" / "zztff.sh", ec);
        }
        if (!ec && (parts & Backgrounds)) fs::create_directories(dir_ / "skins" / "back", ec);
        if (ec) QTest::qFail(("the program folder is not made: " + ec.message()).c_str(), __FILE__, __LINE__);
    }
    const std::filesystem::path &path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string &name) const { return dir_ / name; }
    // A file in the folder, as the program's core and the stand-in dialogs take names.
    std::string file(const std::string &name) const { return (dir_ / name).string(); }
    // The same, for Qt's file functions.
    QString filePath(const QString &name) const { return QString::fromStdString(file(name.toStdString())); }
    AppPaths paths() const { return AppPaths(dir_.path()); }
    // A file by the program's own relative name ("\\skins\\back\\a.png").
    std::filesystem::path at(const char *relative) const { return paths().file(relative); }

    // What a user's earlier runs left: a file, the configuration, a background picture.
    void write(const char *relative, const Bytes &bytes) const {
        QVERIFY(writeFileTruncated(at(relative), asChars(bytes)));
    }
    void writeConfig(const EditorState &s) const { QVERIFY(saveConfigFile(at(kConfigFileName), s)); }
    void writePicture(const char *name, QSize size) const {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(QString::fromStdString((at("\\skins\\back") / name).string())));
    }
    // The configuration as the program wrote it; empty when there is none.
    Bytes config() const {
        auto b = readFile(at(kConfigFileName), cfg::kMaxFileBytes);
        return b ? *b : Bytes{};
    }

private:
    TempDir dir_;
};

// A configuration a user made, every field unlike the defaults: what is read back shows
// where it came from.
inline EditorState customState() {
    EditorState s;
    s.songTitle = "Night Song";
    s.songAuthor = "Tester";
    s.objectName = "Tune";
    s.autoRests = kFalse;
    s.showSplash = kFalse;
    s.backgroundImage = "b.png";
    return s;
}

// The program on the stand-ins. A test keeps one for its run and starts it afresh for each
// test function; a test of the next start makes a second one on the same folder. A quit is
// counted, never the end of the test run.
class Program : public StandIns {
public:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<Application> app;
    int quits = 0;

    // Starts the program (again) in `folder`, an empty new one when there is none; `jobs`
    // stands in for the window's job runner, `shellInstead` for the stand-in shell.
    Application &start(JobRunner *jobs = nullptr, Shell *shellInstead = nullptr) {
        app.reset();
        if (!folder) folder = std::make_unique<ProgramFolder>();
        return startIn(folder->paths(), jobs, shellInstead);
    }
    // The same in a folder the test made (another program's, an installed copy's).
    Application &startIn(const AppPaths &paths, JobRunner *jobs = nullptr, Shell *shellInstead = nullptr) {
        app.reset();
        app = std::make_unique<Application>(services(paths, shellInstead), jobs);
        app->frame().setQuitFunction([this] { ++quits; });
        return *app;
    }
    // For the next test: no program, a new folder with `parts`, the stand-ins as new.
    void renew(unsigned parts = ProgramFolder::Nothing) {
        app.reset();
        reset();
        folder = std::make_unique<ProgramFolder>(parts);
    }
    // And the program started there.
    Application &startAfresh(unsigned parts = ProgramFolder::Nothing) {
        renew(parts);
        return start();
    }
    MainWindow &window() const { return app->mainWindow(); }
    Editor &editor() const { return app->editor(); }
    AppFrame &frame() const { return app->frame(); }
    // The main window's menu entries and buttons, as controls.h works them.
    void trigger(const char *name) const { test::trigger(&window(), name); }
    void click(const char *name) const { test::click(&window(), name); }
    void press(const char *name) const { test::press(&window(), name); }
};

// The song's lines as the document holds them (the list may show them otherwise).
inline QStringList songLines(const Editor &editor) {
    QStringList l;
    for (const std::string &line : editor.document().lines()) l << toQt(line);
    return l;
}

// The background pictures Preferences offers, and the one chosen.
inline QStringList backgroundNames(const SetupForm &form) {
    QStringList l;
    if (auto *list = form.findChild<QListWidget *>(QStringLiteral("listback")))
        for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
    return l;
}
inline QString chosenBackground(const SetupForm &form) {
    auto *list = form.findChild<QListWidget *>(QStringLiteral("listback"));
    auto *item = list ? list->currentItem() : nullptr;
    return item ? item->text() : QString();
}

} // namespace cbx::test
