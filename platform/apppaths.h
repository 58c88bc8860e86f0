#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

// Where the program's files are.
//   Portable: a writable application folder (the folder of the executable) holds
//             everything, as it always has: data, preferences, preview file, ripper files.
//   Installed: the program's own data is read from the installed data folder
//             (bin/../share/cantobox), or from an application folder the user may not write
//             to; the user's files go where the desktop expects them (XDG folders), and the
//             temporary files into a private folder of this run, removed when the run ends.
enum class PathMode { Portable, Installed };

// The environment variables the user's folders come from. Tests pass their own.
struct PathEnvironment {
    std::string home;          // HOME
    std::string xdgConfigHome; // XDG_CONFIG_HOME
    std::string xdgDataHome;   // XDG_DATA_HOME
    std::string xdgRuntimeDir; // XDG_RUNTIME_DIR
    std::string tmpDir;        // TMPDIR
    static PathEnvironment ofProcess();
};

class AppPaths {
public:
    // Portable, in `root`: a throw-away application folder, or the one of the executable.
    explicit AppPaths(std::filesystem::path root);
    // Installed: data read from `dataRoot`, the companions in `programFolder` (under their
    // installed names when `installedNames`), the user's files after `env`.
    static AppPaths installed(std::filesystem::path dataRoot, std::filesystem::path programFolder, bool installedNames,
                              const PathEnvironment &env);

    // May the running user create files in this folder? Root passes the permission check
    // on any folder, so tests inject their own answer instead of relying on this one.
    using WritableCheck = std::function<bool(const std::filesystem::path &folder)>;
    static bool isWritableFolder(const std::filesystem::path &folder);

    // The paths of a program whose executable lies in `programFolder`: an application
    // folder (it holds cbx.dat, or no installed data folder is beside it) is portable
    // when `writable` says so; otherwise, or for an installed copy, installed mode.
    static AppPaths forProgramFolder(const std::filesystem::path &programFolder, const PathEnvironment &env,
                                     const WritableCheck &writable = isWritableFolder);
    // The running executable, with the process environment.
    static AppPaths ofExecutable(const char *argv0);

    PathMode mode() const { return mode_; }
    bool portable() const { return mode_ == PathMode::Portable; }

    // The program's own (read-only) data. Names are written as the program writes them
    // ("\sound\", "\help\help.html", "\cbx.dat"); either slash works.
    const std::filesystem::path &root() const { return root_; }
    std::filesystem::path file(std::string_view relative) const;
    std::filesystem::path soundFile(const std::string &soundName) const {
        return file("\\sound\\" + soundName + ".wav");
    }
    // A companion program: "preview" or "zztff". In an application folder by that name
    // ("preview.exe" on Windows); installed as "cantobox-preview" and "zztff".
    std::filesystem::path program(std::string_view name) const;

    // The user's files. Portable: in the application folder. Installed: cantobox.cfg in
    // $XDG_CONFIG_HOME/cantobox/, the rest in $XDG_DATA_HOME/cantobox/.
    std::filesystem::path configFile() const;
    std::filesystem::path dataFolder() const;   // the user's data folder (recovery and the like)
    std::filesystem::path rippedFolder() const; // "ripped": one game folder per rip
    // The background folders in listing order: the shipped skins/back, then (installed)
    // the user's own $XDG_DATA_HOME/cantobox/skins/back.
    std::vector<std::filesystem::path> backgroundFolders() const;
    // The picture a background name stands for: the user's own before the shipped one.
    std::filesystem::path backgroundFile(const std::string &name) const;

    // Temporary files. Portable: the application folder ("preview.tmp") and its ripper
    // folder ("ripper", which also holds the dumper's start scripts). Installed: one folder
    // private to this run (mode 0700, under $XDG_RUNTIME_DIR or the temp folder), made on
    // first use and removed with everything in it when the last copy of these paths goes.
    // Empty when that folder cannot be made.
    std::filesystem::path workFolder() const;
    std::filesystem::path previewFile() const;  // workFolder()/preview.tmp
    std::filesystem::path ripperFolder() const; // where temp.zzt and temp.txt go
    // The dumper's start script, zztff.bat on Windows and zztff.sh elsewhere (always in
    // the data's ripper folder).
    std::filesystem::path dumperScript(bool windows) const;

    // The user's own folder for sockets and the like: $XDG_RUNTIME_DIR, or where it is
    // missing or not the user's alone, a folder made for it in the temp folder
    // (cantobox-UID, mode 0700, refused when it is anything else). Empty when there is none.
    static std::filesystem::path userRuntimeFolder(const PathEnvironment &env);

    // Makes the missing folders of `folder`, each readable by its owner only. True when
    // the folder exists afterwards.
    static bool makeFolder(const std::filesystem::path &folder, std::error_code &ec);

private:
    class RunFolder;
    AppPaths() = default;
    std::filesystem::path inWorkFolder(const char *name) const;

    PathMode mode_ = PathMode::Portable;
    std::filesystem::path root_;
    std::filesystem::path programFolder_;
    bool installedNames_ = false;
    std::filesystem::path configFolder_;
    std::filesystem::path dataFolder_;
    std::shared_ptr<RunFolder> run_;
};

} // namespace cbx
