// Where each file goes: a writable application folder keeps everything in it; a read-only
// one or an installed copy reads its data where it lies and puts the user's files in the
// XDG folders and the temporary ones in a private folder of the run.

#include "platform/apppaths.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#ifdef __unix__
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using cbx::AppPaths;
using cbx::PathEnvironment;
using cbx::PathMode;

namespace {

void touch(const fs::path &p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// A machine with an application folder (app/, holding cbx.dat) and an installed copy
// (usr/bin beside usr/share/cantobox), a home and a runtime folder.
struct Machine {
    cbx::test::TempDir dir;
    fs::path app = dir / "app";
    fs::path bin = dir / "usr/bin";
    fs::path share = dir / "usr/share/cantobox";
    fs::path home = dir / "home";
    fs::path runtime = dir / "run";
    Machine() {
        touch(app / "cbx.dat");
        touch(share / "cbx.dat");
        fs::create_directories(bin);
        fs::create_directories(home);
        fs::create_directories(runtime);
    }
    PathEnvironment env() const { return {home.string(), "", "", runtime.string(), ""}; }
};

const AppPaths::WritableCheck kWritable = [](const fs::path &) { return true; };
const AppPaths::WritableCheck kReadOnly = [](const fs::path &) { return false; };

} // namespace

TEST(AppPaths, WhereEachFileGoes) {
    Machine m;
    struct Case {
        const char *what;
        fs::path folder;
        AppPaths::WritableCheck writable;
        PathMode mode;
        fs::path data, config, ripped, preview, previewer, dumper;
        bool privateRunFolder;
    };
    const fs::path userData = m.home / ".local/share/cantobox";
    const fs::path userConfig = m.home / ".config/cantobox/cantobox.cfg";
    const Case cases[] = {
        {"writable application folder", m.app, kWritable, PathMode::Portable, m.app, m.app / "cantobox.cfg",
         m.app / "ripped", m.app / "preview.tmp", m.app / "preview", m.app / "zztff", false},
        {"read-only application folder",
         m.app,
         kReadOnly,
         PathMode::Installed,
         m.app,
         userConfig,
         userData / "ripped",
         {},
         m.app / "preview",
         m.app / "zztff",
         true},
        // An installed copy is never portable, even for a user (root) who may write in bin/.
        {"installed copy",
         m.bin,
         kWritable,
         PathMode::Installed,
         m.share,
         userConfig,
         userData / "ripped",
         {},
         m.bin / "cantobox-preview",
         m.bin / "zztff",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AppPaths p = AppPaths::forProgramFolder(c.folder, m.env(), c.writable);
        EXPECT_EQ(p.mode(), c.mode);
        EXPECT_EQ(p.root(), c.data);
        EXPECT_EQ(p.file("\\help\\help.html"), c.data / "help" / "help.html");
        EXPECT_EQ(p.soundFile("do4"), c.data / "sound" / "do4.wav");
        EXPECT_EQ(p.dumperScript(false), c.data / "ripper" / "zztff.sh");
        EXPECT_EQ(p.configFile(), c.config);
        EXPECT_EQ(p.rippedFolder(), c.ripped);
        EXPECT_EQ(p.program("preview"), c.previewer);
        EXPECT_EQ(p.program("zztff"), c.dumper);
        if (c.privateRunFolder) {
            const fs::path run = p.workFolder();
            EXPECT_EQ(run.parent_path(), m.runtime);
            EXPECT_EQ(p.previewFile(), run / "preview.tmp");
            EXPECT_EQ(p.ripperFolder(), run);
            EXPECT_EQ(p.dataFolder(), userData);
        } else {
            EXPECT_EQ(p.previewFile(), c.preview);
            EXPECT_EQ(p.ripperFolder(), m.app / "ripper");
            EXPECT_EQ(p.dataFolder(), m.app);
            EXPECT_EQ(p.workFolder(), m.app);
        }
    }
    // An application folder with no data of its own and no installed copy beside it is
    // still the application folder (files missing there get their usual messages).
    EXPECT_EQ(AppPaths::forProgramFolder(m.home, m.env(), kWritable).root(), m.home);
}

TEST(AppPaths, UserFoldersFollowTheEnvironment) {
    Machine m;
    struct Case {
        const char *what;
        PathEnvironment env;
        fs::path config, data, runParent;
    };
    const fs::path xc = m.dir / "xc", xd = m.dir / "xd", tmp = m.dir / "tmp";
    fs::create_directories(tmp);
    const std::string home = m.home.string();
    const Case cases[] = {
        {"XDG folders set", {home, xc.string(), xd.string(), m.runtime.string(), ""}, xc, xd, m.runtime},
        {"defaults under HOME",
         {home, "", "", m.runtime.string(), ""},
         m.home / ".config",
         m.home / ".local/share",
         m.runtime},
        // Relative values are invalid and ignored; a runtime folder that is gone gives way
        // to TMPDIR.
        {"relative values ignored",
         {home, "rel/c", "rel/d", (m.dir / "gone").string(), tmp.string()},
         m.home / ".config",
         m.home / ".local/share",
         tmp},
        {"no runtime folder", {home, "", "", "", tmp.string()}, m.home / ".config", m.home / ".local/share", tmp},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AppPaths p = AppPaths::forProgramFolder(m.bin, c.env, kReadOnly);
        EXPECT_EQ(p.configFile(), c.config / "cantobox" / "cantobox.cfg");
        EXPECT_EQ(p.dataFolder(), c.data / "cantobox");
        EXPECT_EQ(p.workFolder().parent_path(), c.runParent);
        const auto backs = p.backgroundFolders();
        ASSERT_EQ(backs.size(), 2u);
        EXPECT_EQ(backs[0], m.share / "skins" / "back");
        EXPECT_EQ(backs[1], c.data / "cantobox" / "skins" / "back");
    }
#ifdef __linux__
    // A runtime folder that refuses the run's folder (another user's, inherited after su;
    // here /proc, where not even root may make one) gives way to TMPDIR too.
    const AppPaths refused = AppPaths::forProgramFolder(m.bin, {home, "", "", "/proc", tmp.string()}, kReadOnly);
    EXPECT_EQ(refused.workFolder().parent_path(), tmp);
#endif
    // Without any home the user's files stay private to the run, never relative to the
    // working folder.
    const AppPaths homeless = AppPaths::forProgramFolder(m.bin, {"", "", "", m.runtime.string(), ""}, kReadOnly);
    EXPECT_EQ(homeless.configFile().parent_path().parent_path(), homeless.workFolder());
    EXPECT_TRUE(homeless.configFile().is_absolute());
}

TEST(AppPaths, RunFolderIsPrivateSharedByCopiesAndRemovedAtTheEnd) {
    Machine m;
    fs::path run;
    {
        const AppPaths p = AppPaths::forProgramFolder(m.bin, m.env(), kWritable);
        const AppPaths copy = p; // the window and the editor each keep one
        run = p.workFolder();
        ASSERT_FALSE(run.empty());
        EXPECT_EQ(copy.workFolder(), run);
        EXPECT_TRUE(fs::is_directory(run));
        EXPECT_EQ(fs::status(run).permissions() & fs::perms::all, fs::perms::owner_all);
        touch(p.previewFile());
        // A second run (or another user) gets a folder of its own.
        const AppPaths other = AppPaths::forProgramFolder(m.bin, m.env(), kWritable);
        EXPECT_NE(other.workFolder(), run);
    }
    EXPECT_FALSE(fs::exists(run));
    // Nothing is made until a temporary file is needed.
    const AppPaths unused = AppPaths::forProgramFolder(m.bin, m.env(), kWritable);
    EXPECT_TRUE(fs::is_empty(m.runtime));
    (void)unused;
}

TEST(AppPaths, BackgroundsOfTheUserComeBeforeTheShippedOnes) {
    Machine m;
    const AppPaths p = AppPaths::forProgramFolder(m.bin, m.env(), kWritable);
    const fs::path shipped = m.share / "skins/back";
    const fs::path own = m.home / ".local/share/cantobox/skins/back";
    touch(shipped / "Dusk.jpg");
    touch(shipped / "Staves.png");
    touch(own / "Staves.png");
    EXPECT_EQ(p.backgroundFile("Dusk.jpg"), shipped / "Dusk.jpg");
    EXPECT_EQ(p.backgroundFile("Staves.png"), own / "Staves.png");
    EXPECT_EQ(p.backgroundFile("Gone.png"), shipped / "Gone.png");
    // Portable: the application folder's skins/back alone.
    const AppPaths portable(m.app);
    EXPECT_EQ(portable.backgroundFolders(), std::vector<fs::path>{m.app / "skins" / "back"});
}

TEST(AppPaths, MakeFolderMakesEveryMissingLevelPrivate) {
    cbx::test::TempDir dir;
    std::error_code ec;
    const fs::path deep = dir / "a/b/cantobox";
    EXPECT_TRUE(AppPaths::makeFolder(deep, ec)) << ec.message();
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(fs::status(dir / "a").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(AppPaths::makeFolder(deep, ec)); // already there
    touch(dir / "file");
    EXPECT_FALSE(AppPaths::makeFolder(dir / "file" / "sub", ec));
    EXPECT_TRUE(ec);
    EXPECT_FALSE(AppPaths::makeFolder({}, ec));
}

#ifdef __unix__
// Sockets and the like go in the user's runtime folder, or in a folder made for the user
// alone in the temp folder; a folder there that is a link or open to others (made first by
// another account) is never used.
TEST(AppPaths, UserRuntimeFolderIsTheUsersAlone) {
    cbx::test::TempDir tmp;
    const fs::path runtime = tmp / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    PathEnvironment env;
    env.tmpDir = tmp.path().string();
    env.xdgRuntimeDir = runtime.string();
    EXPECT_EQ(AppPaths::userRuntimeFolder(env), runtime);

    const fs::path own = tmp / ("cantobox-" + std::to_string(::geteuid()));
    struct Case {
        const char *what;
        std::string runtime;
        std::function<void()> before;
        bool usable;
    } cases[] = {
        {"no runtime folder: one is made", "", [] {}, true},
        {"a relative runtime folder counts as none", "run", [] {}, true},
        {"a runtime folder others may enter counts as none", runtime.string(),
         [&] { fs::permissions(runtime, fs::perms::all, fs::perm_options::replace); }, true},
        {"the folder made before is used again", "", [] {}, true},
        {"one open to others is refused", "",
         [&] { fs::permissions(own, fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace); }, false},
        {"a link in its place is refused", "",
         [&] {
             fs::remove_all(own);
             fs::create_directory_symlink(runtime, own);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        env.xdgRuntimeDir = c.runtime;
        c.before();
        const fs::path got = AppPaths::userRuntimeFolder(env);
        if (!c.usable) {
            EXPECT_TRUE(got.empty()) << got;
            continue;
        }
        EXPECT_EQ(got, own);
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(own)));
        EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}
#endif
