#pragma once
// Playing the song in the user's own ZZT under the user's DOS emulator: ZZT.EXE and the
// world copied into a fresh temporary folder, the emulator's command line run with %1 as
// that folder, the folder removed when the emulator ends. The user's files are only read.

#include "common/bytes.h"
#include "common/result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cbx {

struct ZztSettings {
    std::string zztExe;   // the path of ZZT.EXE (ZZT 3.2)
    std::string emulator; // a command line with %1 for the world folder; empty: DOSBox on the PATH
};

// ZZT loads TOWN.ZZT when started without a world: the copy gets that name, so any
// emulator command needs only the folder.
inline constexpr const char *kRunWorldName = "TOWN.ZZT";
inline constexpr const char *kZztNeeded = "Play in ZZT needs ZZT 3.2 (ZZT.EXE) and a DOS emulator such as DOSBox.";

// The program found on the PATH (`path` as the environment gives it), or empty.
std::filesystem::path findOnPath(const std::string &program, const std::string &path);
// The DOSBox command when DOSBox is on the PATH, else empty.
std::string defaultEmulatorCommand(const std::string &path);

// A command line split into words as a shell would, quotes ("..." and '...') kept
// together, and no shell involved: the folder can never become a command of its own.
Result<std::vector<std::string>> splitCommandLine(const std::string &command);

// What is wrong with a setting, for Preferences and for the command; both name what to set.
Status checkZztExe(const std::string &zztExe);
Status checkEmulator(const std::string &command, const std::string &path);

// A world of one board, the board template with the song's object program: the title
// screen, where objects run at once.
Result<Bytes> songWorld(const Bytes &boardTemplate, const std::string &program);

struct PreparedRun {
    std::filesystem::path folder; // the temporary copy, removed by finishRun
    std::string program;
    std::vector<std::string> args;
};

// Makes the folder: ZZT.EXE (and ZZT.DAT beside it, ZZT's help), the world as TOWN.ZZT
// with play starting on `startBoard`. `tempRoot` is where the folder goes.
Result<PreparedRun> prepareRun(const ZztSettings &settings, const std::string &path, const Bytes &world, int startBoard,
                               const std::filesystem::path &tempRoot);
void finishRun(const PreparedRun &run);

} // namespace cbx
