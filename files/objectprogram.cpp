/*
 * Builds the ZZT-OOP program of a song as one string and writes it either as a text file or into a
 * copy of the board template. The form decides two things: the line ends, and whether a current
 * line without notes is kept. Both exports go through objectProgram, so a change there reaches
 * both.
 */
#include "files/objectprogram.h"

#include "common/fileio.h"
#include "files/boardexport.h"
#include "zzt/music/oopline.h"

namespace cbx {

namespace {
// Nothing after the word PLAY but blanks, or nothing at all.
bool currentLineIsBare(std::string_view line) {
    // A line with no PLAY in it is bare only when blank, so any other command or text counts as
    // content and is exported.
    const auto argument = music::playArgument(line);
    if (!argument) return line.find_first_not_of(" \t") == std::string_view::npos;
    return argument->find_first_not_of(" \t") == std::string_view::npos;
}
} // namespace

std::string objectProgram(const Song &song, const std::string &objectName, ProgramForm form) {
    const std::string_view end = form == ProgramForm::Text ? "\r\n" : "\r";
    // Only a reservation. The 32 covers the fixed parts at their longest: 1 + 1 + 4 for the
    // prefixes, 8 for "#restart" and five line ends of 2, which makes 24.
    std::size_t size = objectName.size() + song.title.size() + song.author.size() + song.currentLine.size() + 32;
    for (const auto &l : song.lines) size += l.size() + 2;
    std::string out;
    out.reserve(size);
    auto line = [&](std::string_view a, std::string_view b = {}) {
        out.append(a);
        out.append(b);
        out.append(end);
    };
    line("@", objectName);
    line("'", song.title);
    line("'By ", song.author);
    for (std::size_t k = 1; k < song.lines.size(); ++k) line(song.lines[k]);
    // Every export plays the current line's notes. The board keeps the line whatever it
    // holds (the object's program as ZZT gets it); the text leaves out one with no notes.
    if (form == ProgramForm::Board || !currentLineIsBare(song.currentLine)) line(song.currentLine);
    // Any other loop value adds no closing line.
    if (song.musicLoop == kTrue)
        line("#restart");
    else if (song.musicLoop == kFalse)
        line("#end");
    return out;
}

Status writeTextFile(const std::filesystem::path &path, const std::string &text, FileLayer &files) {
    if (Status written = writeFileTruncated(path, text, files); !written)
        return Status::failure("Could not write \"" + path.string() + "\": " + written.message() + ".");
    return {};
}

Result<TextWritten> writeTextExport(const Song &song, const std::string &objectName,
                                    const std::filesystem::path &path) {
    const std::string text = objectProgram(song, objectName, ProgramForm::Text);
    if (Status written = writeTextFile(path, text); !written) return written;
    TextWritten r;
    // Checked after the write and put in the value, not returned as a failure: the file exists
    // either way.
    if (const Status room = boardRoomForText(text); !room) r.noBoardHolds = room.message();
    return r;
}

Status writeBoardExport(const Song &song, const std::string &objectName, const std::filesystem::path &templatePath,
                        const std::filesystem::path &path) {
    return writeBoardFile(templatePath, path, objectProgram(song, objectName, ProgramForm::Board));
}

} // namespace cbx
