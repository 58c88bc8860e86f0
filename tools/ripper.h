#pragma once
// The music ripper's run: the world goes to the ripper folder, the dumper turns it into a
// dump, and every object program of the dump that holds music is saved in the game folder
// as a song file, a board or a text file.

#include "common/bytes.h"
#include "common/filekinds.h"
#include "common/result.h"
#include "common/safewrite.h"
#include "platform/apppaths.h"
#include "platform/shell.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

// The kinds a rip writes, each music program as a song file, a board or its text, or
// (the batch rip only) a world's music as one ZZM collection; named as the table of formats
// names them.
inline const std::vector<FileKind> kRipKinds = {FileKind::Cbx, FileKind::Txt, FileKind::Brd, FileKind::Zzm};

inline constexpr const char *kRipperTitle = "Cantobox - Music Ripper";
inline constexpr const char *kRippedAuthor = "Ripped by CBX";

// The text of a board's program: the lines from the second on, each ended by CR.
std::string rippedBoardProgram(const std::vector<std::string> &lines);

// A ripped song's title: its file's name and its object's ("town3: Bard"), within the room
// a song file has for it.
std::string rippedTitle(const std::vector<std::string> &lines, const std::string &stem);

// Puts a "#cycle N" line into a ripped program (its lines as the dump gives them) of an
// object of cycle `objectCycle`, as the import of a program does, at its first line of code:
// after the first line where that line is the name line, as in a song file and a board
// (and after an @name line in a text file). Gives the cycle put, or 0.
int keepRippedCycle(std::vector<std::string> &lines, FileKind kind, int objectCycle);

// Writes one saved program to `target`: a song file patched in place (titled by
// rippedTitle with the target's stem, author "Ripped by CBX", the lines as its code list, octaves 3 and 3, no loop,
// current line "#PLAY "), a copy of the board template at `boardTemplate` with the program's three fields, or a text
// file of every line with CR LF.
Status saveRippedProgram(FileKind kind, const std::vector<std::string> &lines, const std::filesystem::path &target,
                         const std::filesystem::path &boardTemplate, FileLayer &files = systemFiles());

// The status line at the end of a run: "Done.", how many songs were added, and where,
// and how many of them start with a #cycle line for their objects.
std::string ripDoneStatus(std::size_t added, const std::filesystem::path &folder, std::size_t cycled = 0);
// The sentence about ripped songs that start with a #cycle line for their objects.
std::string ripCycledText(std::size_t cycled);

struct RipReport {
    std::vector<std::string> saved;    // stems, in dump order
    std::size_t cycled = 0;            // of them, songs that start with a #cycle line for their object
    std::vector<std::string> failures; // one text per program that could not be saved
    bool programLeftOpen = false;      // the dump ended inside a program (not saved)
};

// Reads a dump and saves its music into `gameFolder`. `stemText` is the game name's text:
// it names the files and grows by a "2" each time the counter passes Z. Files that an
// earlier rip under the same name left in the folder are never written over: the numbering
// goes on after the last of them. `status` sees the status line's texts.
RipReport ripDump(std::string_view dump, FileKind kind, const std::filesystem::path &gameFolder, std::string &stemText,
                  const std::filesystem::path &boardTemplate, const std::function<void(const std::string &)> &status);

// "ripped" is created when missing, then the game folder inside it (an existing one is
// reused). The game folder, or why it could not be made.
Result<std::filesystem::path> prepareGameFolder(const std::filesystem::path &rippedFolder, const std::string &gameName);

#ifdef _WIN32
inline constexpr bool kWindowsShell = true;
#else
inline constexpr bool kWindowsShell = false;
#endif

// How the dumper is started: the ripper folder's start script, zztff.bat on Windows and
// zztff.sh (through /bin/sh, so it needs no execute permission) elsewhere.
struct DumperCommand {
    std::filesystem::path script;
    std::string program;
    std::vector<std::string> args;
};
DumperCommand dumperCommand(const AppPaths &paths, bool windows = kWindowsShell);

struct RipRequest {
    std::string worldPath; // the text of Text1
    std::string gameName;  // the text of Text2; grows with the run
    FileKind kind = FileKind::Cbx;
};

struct RipEnvironment {
    const AppPaths &paths;
    Shell &shell;
    std::function<void(const std::string &)> status; // the status line
    std::function<void()> keepResponsive;            // called while the dumper runs
    std::function<void()> dumperStarted;             // the dumper runs; the user may be asked to wait
    int dumperTimeoutMs = 60000;
    bool windows = kWindowsShell;
};

// A run that read the dump to its end.
struct RipOutcome {
    RipReport report;
    bool partialDump = false; // zztff could not read all of the world
    // What went wrong in it, for the user: the partial dump and the songs that could not be
    // saved. Empty when nothing did.
    std::string trouble() const;
};

// One run, start to end. Fails, saying why, when the run stopped before the dump was read;
// the temporary files are removed whatever happens. The status line sees every step, the
// last one included ("Ripping stopped.", or how many songs were added).
Result<RipOutcome> runRip(RipRequest &request, RipEnvironment &env);

} // namespace cbx
