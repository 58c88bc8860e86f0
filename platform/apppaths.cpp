/*
 * Decides where the program finds its files and where it writes. ofExecutable() finds the
 * program's folder, and forProgramFolder() then chooses between one root for everything and the
 * installed layout with separate data, configuration and run folders. The path methods build on
 * the folders chosen there. Copies of an installed AppPaths share one run folder, which is made
 * when a path inside it is first asked for, so such a call can touch the disk. An empty path means
 * that no folder could be had.
 */
#include "platform/apppaths.h"

#include <cstdlib>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#ifdef __unix__
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef CBX_INSTALL_DATA_FROM_BIN
#define CBX_INSTALL_DATA_FROM_BIN "../share/cantobox"
#endif

namespace fs = std::filesystem;

namespace cbx {

namespace {

constexpr const char *kAppName = "cantobox";

std::string envOf(const char *name) {
    // A std::string must not be built from null, so an unset variable becomes an empty one.
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG: a relative value is invalid and is ignored like an unset one.
fs::path absoluteOrEmpty(const std::string &value) {
    fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}

// The XDG value wins, then the fallback under home: with "conf" (relative) and "/home/user" the
// result is "/home/user/.config". Without a usable home either, the result is empty and
// installed() keeps it so.
fs::path userFolder(const std::string &xdgValue, const std::string &home, const char *fallback) {
    fs::path p = absoluteOrEmpty(xdgValue);
    if (!p.empty()) return p;
    fs::path h = absoluteOrEmpty(home);
    if (h.empty()) return {};
    return h / fallback;
}

bool isDirectory(const fs::path &p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

} // namespace

// The private folder of one run. Made on first use, in the first of the candidate parents
// that takes it; removed when the last AppPaths that shares it goes (at the end of the
// program).
class AppPaths::RunFolder {
public:
    explicit RunFolder(std::vector<fs::path> parents) : parents_(std::move(parents)) {}
    ~RunFolder() {
        // Empty when the folder was never asked for or no parent took it. The removal uses an
        // error_code because a destructor must not throw.
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    const fs::path &path() {
        // Threads asking at the same time get the same folder. A failure is remembered too: path_
        // stays empty and later calls do not try again.
        std::call_once(made_, [this] { path_ = make(); });
        return path_;
    }

private:
    fs::path make() const {
        for (const fs::path &parent : parents_) {
            fs::path made = makeIn(parent);
            if (!made.empty()) return made;
        }
        return {};
    }

    static fs::path makeIn(const fs::path &parent) {
#ifdef __unix__
        // mkdtemp makes a fresh folder with mode 0700 and never reuses an existing one.
        std::string pattern = (parent / (std::string(kAppName) + "-XXXXXX")).string();
        // mkdtemp replaces the X's in the buffer itself, so afterwards `pattern` holds the real
        // name.
        if (::mkdtemp(pattern.data())) return fs::path(pattern);
        return {};
#else
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path candidate = parent / (std::string(kAppName) + "-" + std::to_string(rd()));
            std::error_code ec;
            // create_directory returns false for a folder that already exists, so another run's
            // folder is not taken over; the next number is tried instead.
            if (fs::create_directory(candidate, ec)) return candidate;
        }
        return {};
#endif
    }

    std::vector<fs::path> parents_;
    fs::path path_;
    std::once_flag made_;
};

PathEnvironment PathEnvironment::ofProcess() {
    return {envOf("HOME"), envOf("XDG_CONFIG_HOME"), envOf("XDG_DATA_HOME"), envOf("XDG_RUNTIME_DIR"), envOf("TMPDIR")};
}

// The portable layout: everything lies under one root. run_ stays null, which makes workFolder()
// return the root as well.
AppPaths::AppPaths(fs::path root) : root_(std::move(root)) {
    programFolder_ = root_;
    configFolder_ = root_;
    dataFolder_ = root_;
}

AppPaths AppPaths::installed(fs::path dataRoot, fs::path programFolder, bool installedNames,
                             const PathEnvironment &env) {
    AppPaths p;
    p.mode_ = PathMode::Installed;
    p.root_ = std::move(dataRoot);
    p.programFolder_ = std::move(programFolder);
    p.installedNames_ = installedNames;

    // The runtime folder first; a temp folder when it is missing or refuses us (one
    // inherited from another user after su, say).
    std::vector<fs::path> runParents;
    for (const std::string &candidate : {env.xdgRuntimeDir, env.tmpDir}) {
        fs::path folder = absoluteOrEmpty(candidate);
        if (isDirectory(folder)) runParents.push_back(std::move(folder));
    }
    std::error_code ec;
    fs::path systemTemp = fs::temp_directory_path(ec);
    // The list is never empty, since this last parent is added whatever the environment says.
    // Nothing is created yet; RunFolder tries the parents in this order on first use.
    runParents.push_back(ec ? fs::path("/tmp") : std::move(systemTemp));
    p.run_ = std::make_shared<RunFolder>(std::move(runParents));

    const fs::path config = userFolder(env.xdgConfigHome, env.home, ".config");
    const fs::path data = userFolder(env.xdgDataHome, env.home, ".local/share");
    // Without a home folder nothing can persist; the run's own folder still keeps the
    // files private.
    p.configFolder_ = config.empty() ? fs::path() : config / kAppName;
    p.dataFolder_ = data.empty() ? fs::path() : data / kAppName;
    return p;
}

bool AppPaths::isWritableFolder(const fs::path &folder) {
#ifdef __unix__
    // Making entries in a folder takes both write and search permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#else
    std::error_code ec;
    const fs::path probe = folder / ".cantobox-write-test";
    if (!fs::create_directory(probe, ec)) return false;
    fs::remove(probe, ec);
    return true;
#endif
}

AppPaths AppPaths::forProgramFolder(const fs::path &programFolder, const PathEnvironment &env,
                                    const WritableCheck &writable) {
    std::error_code ec;
    const fs::path installedData = (programFolder / CBX_INSTALL_DATA_FROM_BIN).lexically_normal();
    // With the program in /usr/bin and the default setting, installedData is /usr/share/cantobox.
    // A cbx.dat beside the program wins even if that folder exists. An application folder that
    // cannot be written still supplies the data and plain program names, but configuration and
    // user data go to the user's folders.
    const bool applicationFolder = fs::exists(programFolder / "cbx.dat", ec) || !fs::is_directory(installedData, ec);
    if (!applicationFolder) return installed(installedData, programFolder, true, env);
    if (writable(programFolder)) return AppPaths(programFolder);
    return installed(programFolder, programFolder, false, env);
}

namespace {
#ifdef __unix__
// A folder only its owner, this user, may enter: not a link, nobody else's, nothing for
// group or others.
bool privateFolder(const fs::path &folder) {
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder fails S_ISDIR. Mode 0750 leaves 050
    // after the mask and is refused; 0700 leaves 0.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}
#endif
} // namespace

// Unlike the run folder, this one has the same name in each run of a user, such as
// /tmp/cantobox-1000, and is not removed here.
fs::path AppPaths::userRuntimeFolder(const PathEnvironment &env) {
#ifdef __unix__
    const fs::path runtime = absoluteOrEmpty(env.xdgRuntimeDir);
    if (!runtime.empty() && privateFolder(runtime)) return runtime;
    fs::path temp = absoluteOrEmpty(env.tmpDir);
    std::error_code ec;
    if (temp.empty() || !fs::is_directory(temp, ec)) temp = fs::temp_directory_path(ec);
    if (ec || temp.empty()) temp = "/tmp";
    const fs::path own = temp / (std::string(kAppName) + "-" + std::to_string(::geteuid()));
    // Made with mode 0700 or already there; either way it must be ours alone, or another
    // account made it first.
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return privateFolder(own) ? own : fs::path();
#else
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    return ec ? fs::path() : temp;
#endif
}

AppPaths AppPaths::ofExecutable(const char *argv0) {
    std::error_code ec;
    fs::path folder;
#ifdef __linux__
    auto self = fs::read_symlink("/proc/self/exe", ec);
    // The link gives the real program file, so a start through a symbolic link still finds the
    // folder the program lies in.
    if (!ec) folder = self.parent_path();
#endif
    if (folder.empty()) folder = fs::absolute(argv0 ? argv0 : ".", ec).parent_path();
    return forProgramFolder(folder, PathEnvironment::ofProcess());
}

fs::path AppPaths::file(std::string_view relative) const {
    fs::path result = root_;
    std::string part;
    for (char c : relative) {
        if (c == '\\' || c == '/') {
            // Empty parts are dropped, so "\\skins\\back" lands under the root. Appending a part
            // with a leading slash would replace the root instead of extending it.
            if (!part.empty()) result /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) result /= part;
    return result;
}

fs::path AppPaths::program(std::string_view name) const {
    std::string file(name);
    // The preview program has a longer name in the installed layout; other names pass unchanged.
    if (installedNames_ && file == "preview") file = "cantobox-preview";
#ifdef _WIN32
    file += ".exe";
#endif
    return programFolder_ / file;
}

fs::path AppPaths::inWorkFolder(const char *name) const {
    const fs::path folder = workFolder();
    return folder.empty() ? fs::path() : folder / name;
}

fs::path AppPaths::configFile() const {
    const fs::path folder = configFolder_.empty() ? inWorkFolder("config") : configFolder_;
    return folder.empty() ? fs::path() : folder / "cantobox.cfg";
}

fs::path AppPaths::dataFolder() const { return dataFolder_.empty() ? inWorkFolder("data") : dataFolder_; }

fs::path AppPaths::rippedFolder() const {
    const fs::path folder = dataFolder();
    return folder.empty() ? fs::path() : folder / "ripped";
}

std::vector<fs::path> AppPaths::backgroundFolders() const {
    std::vector<fs::path> folders{file("\\skins\\back")};
    if (const fs::path own = dataFolder(); !portable() && !own.empty()) folders.push_back(own / "skins" / "back");
    return folders;
}

fs::path AppPaths::backgroundFile(const std::string &name) const {
    const auto folders = backgroundFolders();
    // Searched from the back, so the user's own background hides a shared one of the same name.
    // When neither exists, the result is the path in the shared folder, which the caller may find
    // missing.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        std::error_code ec;
        const fs::path candidate = *it / name;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return folders.front() / name;
}

fs::path AppPaths::workFolder() const { return run_ ? run_->path() : root_; }

fs::path AppPaths::previewFile() const { return inWorkFolder("preview.tmp"); }

fs::path AppPaths::ripperFolder() const { return portable() ? file("\\ripper") : workFolder(); }

fs::path AppPaths::dumperScript(bool windows) const {
    return windows ? file("\\ripper\\zztff.bat") : file("/ripper/zztff.sh");
}

bool AppPaths::makeFolder(const fs::path &folder, std::error_code &ec) {
    ec.clear();
    if (folder.empty()) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    fs::path sofar;
    for (const fs::path &part : folder) {
        sofar /= part;
        // Folders already there keep their mode; those made here are set to 0700.
        if (fs::is_directory(sofar, ec)) continue;
        if (!fs::create_directory(sofar, ec)) {
            // create_directory can return false without an error when the name is already taken;
            // ec is filled so that a failure carries a reason.
            if (!ec) ec = std::make_error_code(std::errc::file_exists);
            return false;
        }
        fs::permissions(sofar, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    ec.clear();
    return true;
}

} // namespace cbx
