#include "tools/ripper.h"

#include "common/fileio.h"
#include "files/boardexport.h"
#include "files/songfile.h"
#include "tools/dumptext.h"
#include "tools/ripscanner.h"
#include "tools/worlddump.h"
#include "zzt/board.h"
#include "zzt/music/oopline.h"

#include <chrono>
#include <system_error>

namespace cbx {

namespace fs = std::filesystem;

std::string rippedBoardProgram(const std::vector<std::string> &lines) {
    std::string program;
    for (std::size_t i = 1; i < lines.size(); ++i) program += lines[i] + '\r';
    return program;
}

int keepRippedCycle(std::vector<std::string> &lines, FileKind kind, int objectCycle) {
    // A song file and a board keep the first line where the name line goes, whatever it is.
    const bool nameLine = !lines.empty() && (kind != FileKind::Txt || lines.front().starts_with('@'));
    return music::keepObjectCycle(lines, nameLine ? 1 : 0, objectCycle);
}

Status saveRippedProgram(FileKind kind, const std::vector<std::string> &lines, const fs::path &target,
                         const fs::path &boardTemplate, FileLayer &files) {
    switch (kind) {
    case FileKind::Txt: {
        std::string text;
        for (const std::string &line : lines) text += line + "\r\n";
        const Status written = writeFileTruncated(target, text, files);
        if (!written) return Status::failure("could not be written: " + written.message() + ".");
        return {};
    }
    case FileKind::Cbx: {
        Song ripped;
        ripped.title = rippedTitle(lines, target.stem().string());
        ripped.author = kRippedAuthor;
        // The first line stands where the name line stands and, like it, is not stored.
        ripped.lines = lines;
        ripped.musicLoop = kFalse;
        return writeSongFile(target, ripped, files);
    }
    case FileKind::Brd: return writeBoardFile(boardTemplate, target, rippedBoardProgram(lines), files);
    default: break; // Zzm: a collection per world, not a file per program; the rest are never ripped
    }
    return Status::failure("could not be written: the ripper writes no " + writtenExtension(kind) + " file.");
}

std::string rippedTitle(const std::vector<std::string> &lines, const std::string &stem) {
    std::string title = stem;
    if (!lines.empty() && lines.front().size() > 1 && lines.front()[0] == '@') {
        std::string name = lines.front().substr(1);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!name.empty()) title += ": " + name;
    }
    if (title.size() > songfile::kTitleRoom) title.resize(songfile::kTitleRoom);
    return title;
}

std::string ripCycledText(std::size_t cycled) {
    return std::to_string(cycled) + (cycled == 1 ? " of them starts" : " of them start") +
           " with a #cycle line: " + (cycled == 1 ? "its object runs" : "their objects run") +
           " at another cycle than 3.";
}

std::string ripDoneStatus(std::size_t added, const fs::path &folder, std::size_t cycled) {
    if (added == 0) return "Done. No song added.";
    return "Done. " + std::to_string(added) + (added == 1 ? " song added to " : " songs added to ") + folder.string() +
           "." + (cycled > 0 ? " " + ripCycledText(cycled) : std::string());
}

RipReport ripDump(std::string_view dump, FileKind kind, const fs::path &gameFolder, std::string &stemText,
                  const fs::path &boardTemplate, const std::function<void(const std::string &)> &status) {
    RipReport report;
    DelimitedReader reader(dump);
    RipScanner scanner;
    NameCounter counter;
    // Songs of an earlier rip under this name stay: the numbering goes on after them.
    {
        std::vector<std::string> present;
        std::error_code ec;
        for (fs::directory_iterator it(gameFolder, ec), end; !ec && it != end; it.increment(ec))
            present.push_back(it->path().filename().string());
        if (auto last = lastRippedPosition(present, stemText)) counter.continueAfter(*last, stemText);
    }
    std::string item;
    for (;;) {
        status("Reading file...");
        if (!reader.next(item)) break;
        auto lines = scanner.feed(item, reader.lastQuoted());
        if (!lines) continue;
        const bool cycled = keepRippedCycle(*lines, kind, scanner.cycle()) > 0;
        std::string stem = counter.next(stemText);
        // A name taken in a way the listing could not tell (another case, say) is passed
        // over, and so is a symbolic link, dangling or not.
        for (std::error_code ec; fs::exists(fs::symlink_status(gameFolder / (stem + writtenExtension(kind)), ec));)
            stem = counter.next(stemText);
        status("Found music, saving it as " + stem);
        const std::string file = stem + writtenExtension(kind);
        static MadeUpNameFiles madeUp;
        if (const Status saved = saveRippedProgram(kind, *lines, gameFolder / file, boardTemplate, madeUp)) {
            report.saved.push_back(stem);
            report.cycled += cycled ? 1 : 0;
        } else
            report.failures.push_back(file + ": " + saved.message());
    }
    report.programLeftOpen = scanner.inProgram();
    return report;
}

Result<fs::path> prepareGameFolder(const fs::path &rippedFolder, const std::string &gameName) {
    // Runs from a window: a folder that cannot be looked at (a link loop, a name too long)
    // is told like any other failure, never thrown.
    for (const fs::path &folder : {rippedFolder, rippedFolder / gameName}) {
        std::error_code ec, again;
        // "ripped" may lead elsewhere on purpose; the game folder is a name of ours.
        if (folder != rippedFolder && isSymbolicLink(folder))
            return Status::failure("The folder " + folder.string() + " " + kLinkNotWritten + ".");
        if (fs::is_directory(folder, ec)) continue;
        // The user's data folder of an installed copy may not exist yet: every missing
        // level up to "ripped", then the game folder alone.
        const bool made =
            folder == rippedFolder ? fs::create_directories(folder, ec) : fs::create_directory(folder, ec);
        if (!made && !fs::is_directory(folder, again)) {
            return Status::failure("The folder " + folder.string() + " could not be created: " +
                                   (ec ? describeError(ec) : std::string("a file of that name is in the way")));
        }
    }
    return rippedFolder / gameName;
}

DumperCommand dumperCommand(const AppPaths &paths, bool windows) {
    DumperCommand c;
    c.script = paths.dumperScript(windows);
    if (windows) {
        c.program = c.script.string();
    } else {
        c.program = "/bin/sh";
        c.args = {c.script.string()};
        // An installed script is not beside its dumper: it is told which one to run.
        if (!paths.portable()) c.args.push_back(paths.program("zztff").string());
    }
    return c;
}

namespace {

// The steps of one run; each fails, saying why, when it stops the run.

// A board needs a whole template before anything is started.
Status checkBoardTemplate(const fs::path &boardTemplate) {
    auto bytes = readFile(boardTemplate, zzt::kMaxBoardFileBytes);
    if (!bytes)
        return Status::failure("The board template " + boardTemplate.string() + " cannot be read (" + bytes.message() +
                               "), so no board can be written.");
    if (bytes->size() != boardexport::kTemplateSize)
        return Status::failure("The board template " + boardTemplate.string() + " is damaged (" +
                               std::to_string(bytes->size()) + " bytes instead of " +
                               std::to_string(boardexport::kTemplateSize) + "), so no board can be written.");
    return {};
}

// The ripper folder's temporary world and dump.
struct TempFiles {
    fs::path folder, world, dump;
    void remove() const {
        std::error_code ignored;
        fs::remove(world, ignored);
        fs::remove(dump, ignored);
    }
};

// The temporary files are removed after every run, so the world must not be one of them.
Status refuseTemporaryWorld(const fs::path &world, const TempFiles &temp) {
    auto isTemporary = [&world](const fs::path &file) {
        std::error_code ignored;
        return fs::exists(file, ignored) && fs::equivalent(world, file, ignored);
    };
    if (isTemporary(temp.world) || isTemporary(temp.dump))
        return Status::failure("Please choose a world outside the ripper folder: its temporary files are "
                               "removed after every run.");
    return {};
}

Status copyWorld(const RipRequest &request, const TempFiles &temp) {
    std::error_code ec;
    if (!fs::copy_file(fs::path(request.worldPath), temp.world, fs::copy_options::overwrite_existing, ec))
        return Status::failure("The world " + request.worldPath + " could not be copied to " + temp.world.string() +
                               ": " + describeError(ec) + ".");
    // A read-only world gives a read-only copy, which the next run could not replace.
    fs::permissions(temp.world, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    return {};
}

// Starts the dumper and waits for it to end, keeping the window responsive; its exit code
// goes to `exitCode`. The dump is read only once the dumper has ended, however early the
// OK came.
Status runDumper(const DumperCommand &command, const TempFiles &temp, const RipRequest &request, RipEnvironment &env,
                 int &exitCode) {
    std::unique_ptr<Process> dumper = env.shell.start(command.program, command.args, temp.folder.string());
    if (!dumper) return Status::failure("zztff could not be started (" + command.script.string() + ").");

    if (env.dumperStarted) env.dumperStarted();
    env.status("Waiting for zztff to finish...");
    const auto start = std::chrono::steady_clock::now();
    bool finished = dumper->waitForFinished(0);
    while (!finished) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited >= env.dumperTimeoutMs) break;
        if (env.keepResponsive) env.keepResponsive();
        finished = dumper->waitForFinished(50);
    }
    if (!finished) {
        dumper.reset(); // stop watching (and, with a real shell, stop) the dumper first
        return Status::failure("zztff did not finish within " + std::to_string(env.dumperTimeoutMs / 1000) +
                               " seconds; nothing was ripped.");
    }
    exitCode = dumper->exitCode();
    dumper.reset();
    // 2 is a dump of what zztff could read; anything else but 0 is no dump.
    if (exitCode != 0 && exitCode != 2)
        return Status::failure("zztff could not dump the world " + request.worldPath + " (exit code " +
                               std::to_string(exitCode) + "); nothing was ripped." +
                               (exitCode == 1 ? " Either the file is no ZZT world, or zztff could not read it or "
                                                "write its dump."
                                              : ""));
    return {};
}

Status readDump(const TempFiles &temp, Bytes &dump) {
    auto bytes = readFile(temp.dump, kMaxDumpBytes);
    if (!bytes || bytes->empty())
        return Status::failure("zztff wrote no dump (" + temp.dump.string() + (bytes ? " is empty" : " is missing") +
                               "); nothing was ripped.");
    dump = std::move(*bytes);
    return {};
}

} // namespace

std::string RipOutcome::trouble() const {
    std::string trouble;
    if (partialDump) trouble += "zztff could not read all of the world, so music in what it skipped is missing.\n";
    if (!report.failures.empty()) {
        trouble += "Some music could not be saved:\n";
        for (const auto &f : report.failures) trouble += "  " + f + "\n";
    }
    if (!trouble.empty()) trouble.pop_back();
    return trouble;
}

Result<RipOutcome> runRip(RipRequest &request, RipEnvironment &env) {
    auto fail = [&env](const Status &why) {
        env.status("Ripping stopped.");
        return why;
    };
    // Checks that touch nothing.
    const fs::path boardTemplate = env.paths.file(boardexport::kTemplateName);
    const DumperCommand command = dumperCommand(env.paths, env.windows);
    // The application folder's ripper folder, or this run's private folder.
    const fs::path ripperFolder = env.paths.ripperFolder();
    const TempFiles temp{ripperFolder, ripperFolder / "temp.zzt", ripperFolder / "temp.txt"};
    Status stop = checkGameName(request.gameName);
    if (stop && ripperFolder.empty()) stop = Status::failure("There is no private folder for zztff's temporary files.");
    if (stop && request.kind == FileKind::Brd) stop = checkBoardTemplate(boardTemplate);
    std::error_code ec;
    if (stop && !fs::is_regular_file(command.script, ec))
        stop = Status::failure("The start script of zztff, " + command.script.string() + ", is missing.");
    if (stop) stop = refuseTemporaryWorld(fs::path(request.worldPath), temp);
    if (!stop) return fail(stop);

    // From here on the temporary files go whatever happens. Files left by an earlier run
    // must not pass for this world's.
    temp.remove();
    int exitCode = 0;
    Result<fs::path> gameFolder = Status::failure("not made");
    Bytes dump;
    stop = copyWorld(request, temp);
    if (stop) stop = runDumper(command, temp, request, env, exitCode);
    if (stop) {
        gameFolder = prepareGameFolder(env.paths.rippedFolder(), request.gameName);
        stop = gameFolder.status();
    }
    if (stop) stop = readDump(temp, dump);
    if (!stop) {
        temp.remove();
        return fail(stop);
    }

    RipOutcome outcome;
    outcome.report = ripDump(asChars(dump), request.kind, *gameFolder, request.gameName, boardTemplate, env.status);
    outcome.partialDump = exitCode == 2;
    temp.remove();
    env.status(ripDoneStatus(outcome.report.saved.size(), *gameFolder, outcome.report.cycled));
    return outcome;
}

} // namespace cbx
