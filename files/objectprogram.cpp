#include "files/objectprogram.h"

#include "common/fileio.h"

namespace cbx {

std::string objectProgram(const EditorState &state, const std::vector<std::string> &codeLines,
                          const std::string &currentLine, ProgramForm form) {
    const std::string_view end = form == ProgramForm::Text ? "\r\n" : "\r";
    std::size_t size = state.objectName.size() + state.songTitle.size() + state.songAuthor.size() +
                       currentLine.size() + 32;
    for (const auto &l : codeLines) size += l.size() + 2;
    std::string out;
    out.reserve(size);
    auto line = [&](std::string_view a, std::string_view b = {}) {
        out.append(a);
        out.append(b);
        out.append(end);
    };
    line("@", state.objectName);
    line("'", state.songTitle);
    line("'By ", state.songAuthor);
    for (std::size_t k = 1; k < codeLines.size(); ++k) line(codeLines[k]);
    if (form == ProgramForm::Board) line(currentLine);
    if (state.musicLoop == kTrue)
        line("#restart");
    else if (state.musicLoop == kFalse)
        line("#end");
    return out;
}

Status writeTextFile(const std::filesystem::path &path, const std::string &text, FileLayer &files) {
    if (Status written = writeFileTruncated(path, text, files); !written)
        return Status::failure("Could not write \"" + path.string() + "\": " + written.message() + ".");
    return {};
}

} // namespace cbx
