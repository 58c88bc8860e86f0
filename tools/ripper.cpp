#include "tools/ripper.h"

#include "editor/editorstate.h"
#include "common/fileio.h"
#include "files/boardexport.h"
#include "files/songfile.h"
#include "tools/dumptext.h"
#include "tools/ripscanner.h"
#include "tools/worlddump.h"
#include "zzt/board.h"

#include <chrono>
#include <system_error>

namespace cbx {

namespace fs = std::filesystem;

const char *extensionOf(RipKind kind) {
    switch (kind) {
    case RipKind::Cbx: return ".cbx";
    case RipKind::Brd: return ".brd";
    case RipKind::Txt: return ".txt";
    }
    return "";
}

std::string rippedBoardProgram(const std::vector<std::string> &lines) {
    std::string program;
    for (std::size_t i = 1; i < lines.size(); ++i) program += lines[i] + '\r';
    return program;
}

bool saveRippedProgram(RipKind kind, const std::vector<std::string> &lines, const fs::path &target,
                       const fs::path &boardTemplate, std::string &error) {
    switch (kind) {
    case RipKind::Txt: {
        std::string text;
        for (const std::string &line : lines) text += line + "\r\n";
        const Status written = writeFileTruncated(target, text);
        if (!written) error = "could not be written: " + written.message() + ".";
        return written.ok();
    }
    case RipKind::Cbx: {
        Song song;
        song.title = kRippedTitle;
        song.author = kRippedAuthor;
        // The first line stands where the name line stands and, like it, is not stored.
        song.lines = lines;
        song.currentLine = "#PLAY ";
        song.spareOctave = 3;
        song.lineOctave = 3;
        song.musicLoop = kFalse;
        const SongWriteResult r = writeSongFile(target, song);
        if (!r) error = r.message();
        return r.ok();
    }
    case RipKind::Brd: {
        const BoardWriteResult r = writeBoardFile(boardTemplate, target, rippedBoardProgram(lines));
        if (!r) error = r.message();
        return r.ok();
    }
    }
    return false;
}

RipReport ripDump(std::string_view dump, RipKind kind, const fs::path &gameFolder,
                  std::string &stemText, const fs::path &boardTemplate,
                  const std::function<void(const std::string &)> &status) {
    RipReport report;
    DelimitedReader reader(dump);
    RipScanner scanner;
    NameCounter counter;
    std::string item;
    for (;;) {
        status("Reading file...");
        if (!reader.next(item)) break;
        auto lines = scanner.feed(item);
        if (!lines) continue;
        const std::string stem = counter.next(stemText);
        status("Found music, saving it as " + stem);
        const std::string file = stem + extensionOf(kind);
        std::string error;
        if (saveRippedProgram(kind, *lines, gameFolder / file, boardTemplate, error))
            report.saved.push_back(stem);
        else
            report.failures.push_back(file + ": " + error);
    }
    report.programLeftOpen = scanner.inProgram();
    return report;
}

std::optional<std::string> prepareGameFolder(const fs::path &rippedFolder, const std::string &gameName,
                                             fs::path &gameFolder) {
    std::error_code ec;
    for (const fs::path &folder : {rippedFolder, rippedFolder / gameName}) {
        if (fs::is_directory(folder, ec)) continue;
        if (!fs::create_directory(folder, ec) && !fs::is_directory(folder)) {
            return "The folder " + folder.string() + " could not be created: " +
                   (ec ? describeError(ec) : std::string("a file of that name is in the way"));
        }
    }
    gameFolder = rippedFolder / gameName;
    return std::nullopt;
}

DumperCommand dumperCommand(const AppPaths &paths, bool windows) {
    DumperCommand c;
    if (windows) {
        c.script = paths.file("\\ripper\\zztff.bat");
        c.program = c.script.string();
    } else {
        c.script = paths.file("/ripper/zztff.sh");
        c.program = "/bin/sh";
        c.args = {c.script.string()};
    }
    return c;
}

RipOutcome runRip(RipRequest &request, RipEnvironment &env) {
    RipOutcome outcome;
    auto fail = [&env](const std::string &text) {
        env.dialogs.message(kRipperTitle, text);
        env.status("Ripping stopped.");
        return RipOutcome{};
    };
    const RipKind kind = request.kind;

    if (auto problem = gameNameProblem(request.gameName)) return fail(*problem);

    std::error_code ec;
    const fs::path boardTemplate = env.paths.file(boardexport::kTemplateName);
    if (kind == RipKind::Brd) {
        auto bytes = readFile(boardTemplate, zzt::kMaxBoardFileBytes);
        if (!bytes)
            return fail("The board template " + boardTemplate.string() + " cannot be read (" +
                        bytes.message() + "), so no board can be written.");
        if (bytes->size() != boardexport::kTemplateSize)
            return fail("The board template " + boardTemplate.string() + " is damaged (" +
                        std::to_string(bytes->size()) + " bytes instead of " +
                        std::to_string(boardexport::kTemplateSize) + "), so no board can be written.");
    }

    const DumperCommand command = dumperCommand(env.paths, env.windows);
    if (!fs::is_regular_file(command.script, ec))
        return fail("The start script of zztff, " + command.script.string() + ", is missing.");

    const fs::path ripperFolder = env.paths.file("\\ripper");
    const fs::path tempWorld = ripperFolder / "temp.zzt";
    const fs::path tempDump = ripperFolder / "temp.txt";
    const fs::path world = fs::path(request.worldPath);
    auto isTemporary = [&world](const fs::path &temp) {
        std::error_code ignored;
        return fs::exists(temp, ignored) && fs::equivalent(world, temp, ignored);
    };
    if (isTemporary(tempWorld) || isTemporary(tempDump))
        return fail("Please choose a world outside the ripper folder: its temporary files are "
                    "removed after every run.");

    auto cleanUp = [&] {
        std::error_code ignored;
        fs::remove(tempWorld, ignored);
        fs::remove(tempDump, ignored);
    };
    auto failAndClean = [&](const std::string &text) {
        cleanUp();
        return fail(text);
    };

    // Files left by an earlier run must not pass for this world's.
    cleanUp();
    if (!fs::copy_file(world, tempWorld, fs::copy_options::overwrite_existing, ec))
        return failAndClean("The world " + request.worldPath + " could not be copied to " +
                            tempWorld.string() + ": " + describeError(ec) + ".");
    // A read-only world gives a read-only copy, which the next run could not replace.
    fs::permissions(tempWorld, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);

    std::unique_ptr<Process> dumper =
        env.shell.start(command.program, command.args, ripperFolder.string());
    if (!dumper) return failAndClean("zztff could not be started (" + command.script.string() + ").");

    env.dialogs.message("", "Wait for zztff to be closed...");

    // The dump is read only once the dumper has ended, however early the OK came.
    env.status("Waiting for zztff to finish...");
    const auto start = std::chrono::steady_clock::now();
    bool finished = dumper->waitForFinished(0);
    while (!finished) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        if (waited >= env.dumperTimeoutMs) break;
        if (env.keepResponsive) env.keepResponsive();
        finished = dumper->waitForFinished(50);
    }
    if (!finished) {
        dumper.reset();  // stop watching (and, with a real shell, stop) the dumper first
        return failAndClean("zztff did not finish within " + std::to_string(env.dumperTimeoutMs / 1000) +
                            " seconds; nothing was ripped.");
    }
    const int exitCode = dumper->exitCode();
    dumper.reset();
    if (exitCode != 0 && exitCode != 1)
        return failAndClean("zztff could not dump the world " + request.worldPath + " (exit code " +
                            std::to_string(exitCode) + "); nothing was ripped." +
                            (exitCode == 2 ? " Either the file is no ZZT world, or zztff could not read "
                                             "it or write its dump."
                                           : ""));

    fs::path gameFolder;
    if (auto problem = prepareGameFolder(env.paths.file("\\ripped"), request.gameName, gameFolder))
        return failAndClean(*problem);

    auto dump = readFile(tempDump, kMaxDumpBytes);
    if (!dump || dump->empty())
        return failAndClean("zztff wrote no dump (" + tempDump.string() +
                            (dump ? " is empty" : " is missing") + "); nothing was ripped.");

    outcome.report = ripDump(asChars(*dump), kind, gameFolder, request.gameName, boardTemplate, env.status);
    outcome.completed = true;
    cleanUp();
    env.status("Done.");

    std::string trouble;
    if (exitCode == 1)
        trouble += "zztff could not read all of the world, so music in what it skipped is missing.\n";
    if (!outcome.report.failures.empty()) {
        trouble += "Some music could not be saved:\n";
        for (const auto &f : outcome.report.failures) trouble += "  " + f + "\n";
    }
    if (!trouble.empty()) {
        trouble.pop_back();
        env.dialogs.message(kRipperTitle, trouble);
    }
    return outcome;
}

} // namespace cbx
