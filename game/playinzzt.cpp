/*
 * Prepares a run of the user's ZZT under a DOS emulator, up to but not including the start of the
 * emulator. The two checks turn a bad setting into a message for the user, and prepareRun goes
 * through both again before it touches the disk. It then makes and fills a temporary folder and
 * returns the command to start. songWorld builds a one-board world from a program, in the form
 * prepareRun takes. Nothing is remembered between calls: PreparedRun carries the folder, and
 * finishRun must wait until the emulator has ended.
 */
#include "game/playinzzt.h"

#include "common/ascii.h"
#include "common/fileio.h"
#include "zzt/board.h"
#include "zzt/world.h"

#include <random>

namespace cbx {

namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
constexpr char kPathSeparator = ';';
#else
constexpr char kPathSeparator = ':';
#endif

// The error code form answers false for a path that is missing or cannot be looked at, where the
// plain form could throw.
bool isFile(const fs::path &p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Only the letters a to z change, whatever the locale, and only the last part of the path is
// returned.
std::string upperName(const fs::path &p) {
    std::string s = p.filename().string();
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// ZZT.DAT beside ZZT.EXE, whatever its case.
fs::path besideExe(const fs::path &exe, const char *name) {
    std::error_code ec;
    // A bare "ZZT.EXE" has an empty parent path, which cannot be listed, so "." stands in for it.
    // `name` must be given in capitals, as it is compared with the upper-cased file name.
    for (fs::directory_iterator it(exe.parent_path().empty() ? fs::path(".") : exe.parent_path(), ec), end;
         !ec && it != end; it.increment(ec))
        if (upperName(it->path()) == name && isFile(it->path())) return it->path();
    return {};
}
} // namespace

fs::path findOnPath(const std::string &program, const std::string &path) {
    if (program.empty()) return {};
    // A name with a slash of either kind is a path already: it is tested as it stands and never
    // looked for on the PATH.
    if (program.find('/') != std::string::npos || program.find('\\') != std::string::npos)
        return isFile(program) ? fs::path(program) : fs::path();
    std::size_t start = 0;
    // For "/bin:/usr/bin", 13 characters long, start is 0, then 5, then 14, which ends the loop.
    // The last entry needs no separator after it, and empty entries are skipped.
    while (start <= path.size()) {
        std::size_t end = path.find(kPathSeparator, start);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            for (const char *ext : {"", ".exe"}) {
                const fs::path candidate = fs::path(dir) / (program + ext);
                if (isFile(candidate)) return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

std::string defaultEmulatorCommand(const std::string &path) {
    if (findOnPath("dosbox", path).empty()) return {};
    // DOSBox mounts the folder of the program it is given, runs it, and ends with it.
    return "dosbox %1/ZZT.EXE -exit";
}

Result<std::vector<std::string>> splitCommandLine(const std::string &command) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the word's text so that an empty pair of quotes still counts: a "" b gives
    // three words, the middle one empty.
    bool inWord = false;
    char quote = 0;
    for (char c : command) {
        // Inside quotes only the same quote mark is special, so blanks and the other kind of quote
        // are kept. A backslash is an ordinary character everywhere, which leaves Windows paths
        // whole.
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            // The word may just have been moved from, which leaves its content unspecified;
            // clearing makes it fit for use again.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // These messages are the tails of sentences: checkEmulator puts them after "cannot be read: "
    // and adds the full stop.
    if (quote) return Status::failure("a quote is not closed");
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) return Status::failure("it is empty");
    return words;
}

Status checkZztExe(const std::string &zztExe) {
    if (zztExe.empty())
        return Status::failure(std::string(kZztNeeded) + " Set the path of ZZT.EXE in Preferences, on the ZZT page.");
    if (!isFile(zztExe))
        return Status::failure("\"" + zztExe +
                               "\" is no file. Set the path of ZZT.EXE in Preferences, on the ZZT page.");
    if (upperName(zztExe) != "ZZT.EXE") return Status::failure("\"" + zztExe + "\" is not ZZT.EXE. " + kZztNeeded);
    return {};
}

Status checkEmulator(const std::string &command, const std::string &path) {
    const std::string used = command.empty() ? defaultEmulatorCommand(path) : command;
    if (used.empty())
        return Status::failure(
            std::string("No DOS emulator is set, and DOSBox is not on the PATH. ") +
            "Set the emulator's command line in Preferences, on the ZZT page, with %1 for the world folder.");
    auto words = splitCommandLine(used);
    if (!words) return Status::failure("The emulator's command line cannot be read: " + words.message() + ".");
    if (used.find("%1") == std::string::npos)
        return Status::failure("The emulator's command line has no %1 for the world folder.");
    // front() is there to take, because splitCommandLine fails rather than return no words.
    if (findOnPath(words->front(), path).empty())
        return Status::failure("The emulator \"" + words->front() +
                               "\" is not found (neither as a file nor on the PATH).");
    return {};
}

Result<Bytes> songWorld(const Bytes &boardTemplate, const std::string &program) {
    auto templ = zzt::readBoardFile(boardTemplate);
    // The first element of a ZZT board is the player, so at least two are needed for the last one
    // to be the object that gets the program.
    if (!templ || templ->board.elements.size() < 2) return Status::failure("the board template is missing or damaged");
    zzt::Board board = templ->board;
    zzt::StatusElement &music = board.elements.back();
    music.program = program;
    // The length field is a signed 16-bit number. Without the cap a program of 40000 bytes would
    // be stored with the length -25536.
    music.programLength = static_cast<std::int16_t>(std::min<std::size_t>(program.size(), 0x7FFF));
    music.instructionPosition = 0;
    board.name = "Cantobox";
    return zzt::encodeWorld("CANTOBOX", {board});
}

Result<PreparedRun> prepareRun(const ZztSettings &settings, const std::string &path, const Bytes &world, int startBoard,
                               const fs::path &tempRoot) {
    if (Status s = checkZztExe(settings.zztExe); !s) return s;
    if (Status s = checkEmulator(settings.emulator, path); !s) return s;
    // The same choice of command as in checkEmulator, which has just split it successfully, so the
    // words can be used below without another check.
    auto words = splitCommandLine(settings.emulator.empty() ? defaultEmulatorCommand(path) : settings.emulator);

    std::random_device rd;
    std::error_code ec;
    PreparedRun run;
    for (int attempt = 0; attempt < 16 && run.folder.empty(); ++attempt) {
        const fs::path candidate = tempRoot / ("cantobox-zzt-" + std::to_string(rd() % 1000000));
        // create_directory is true only when it made the folder. One that exists already is never
        // adopted, so finishRun cannot delete somebody else's files; another number is tried
        // instead, up to 16 times.
        if (fs::create_directory(candidate, ec)) run.folder = candidate;
    }
    if (run.folder.empty()) return Status::failure("No temporary folder could be made in " + tempRoot.string() + ".");
    auto fail = [&](const std::string &why) {
        // From here on the folder exists, so every failure has to leave through this helper or the
        // folder would stay behind.
        finishRun(run);
        return Status::failure(why);
    };
    if (!fs::copy_file(settings.zztExe, run.folder / "ZZT.EXE", ec))
        return fail("ZZT.EXE could not be copied: " + describeError(ec) + ".");
    if (const fs::path dat = besideExe(settings.zztExe, "ZZT.DAT"); !dat.empty())
        fs::copy_file(dat, run.folder / "ZZT.DAT", ec); // help only: the game runs without
    Bytes copy = world;
    // The header's starting board: where play begins.
    if (copy.size() >= 19) {
        // Low byte first: board 300 is stored as 0x2C, 0x01. The size test above keeps both
        // positions inside the data.
        copy[17] = static_cast<std::uint8_t>(startBoard & 0xFF);
        copy[18] = static_cast<std::uint8_t>((startBoard >> 8) & 0xFF);
    }
    if (Status w = writeFileTruncated(run.folder / kRunWorldName,
                                      std::string_view(reinterpret_cast<const char *>(copy.data()), copy.size()));
        !w)
        return fail("The world could not be written into " + run.folder.string() + ": " + w.message() + ".");
    std::vector<std::string> &all = *words;
    const std::string folder = run.folder.string();
    // The folder goes in after the splitting, so one with blanks in its path stays within a single
    // argument. The search resumes behind the inserted text; a folder that itself contained "%1"
    // would otherwise be replaced without end.
    for (std::string &w : all)
        for (std::size_t at = w.find("%1"); at != std::string::npos; at = w.find("%1", at + folder.size()))
            w.replace(at, 2, folder);
    const fs::path program = findOnPath(all.front(), path);
    run.program = program.string();
    run.args.assign(all.begin() + 1, all.end());
    return run;
}

void finishRun(const PreparedRun &run) {
    std::error_code ec;
    // Errors are dropped, as there is nobody left to tell. A run that never got a folder is left
    // alone.
    if (!run.folder.empty()) fs::remove_all(run.folder, ec);
}

} // namespace cbx
