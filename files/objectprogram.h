#pragma once
// The object program: the ZZT-OOP text of the object that plays the song.
//
//   "@" objectName, "'" songTitle, "'By " songAuthor, code lines 1..n-1 as they are,
//   the current line (in text form only when it holds more than "#PLAY"),
//   "#restart" (loop -1) / "#end" (loop 0) / nothing.
// Line 0 of the code list is never used: the first line stands for it.

#include "common/result.h"
#include "common/safewrite.h"
#include "common/song.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cbx {

enum class ProgramForm {
    Text,  // text export: CR LF after every line
    Board, // board export: the current line included, CR after every line
};

// The program of the object named `objectName` that plays the song.
std::string objectProgram(const Song &song, const std::string &objectName, ProgramForm form);

// Writes a text file (emptied first). A failure says why, naming the file.
Status writeTextFile(const std::filesystem::path &path, const std::string &text, FileLayer &files = systemFiles());

// The text export, the one way the windows and the command line write it: the song's
// program in text form as `path`. It may serve elsewhere, so a program no ZZT board can hold
// is written all the same, and the value says why no board holds it.
struct TextWritten {
    std::optional<std::string> noBoardHolds;
};
Result<TextWritten> writeTextExport(const Song &song, const std::string &objectName, const std::filesystem::path &path);

// The board export, the one way the windows and the command line write it: the template at
// `templatePath` with the song's program in board form, as `path` (see writeBoardFile).
Status writeBoardExport(const Song &song, const std::string &objectName, const std::filesystem::path &templatePath,
                        const std::filesystem::path &path);

} // namespace cbx
