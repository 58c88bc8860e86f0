#include "files/previewfile.h"

#include "files/objectprogram.h"

namespace cbx {

std::string previewText(const std::vector<std::string> &codeLines) {
    std::size_t size = 8;
    for (const auto &l : codeLines) size += l.size() + 4;
    std::string out;
    out.reserve(size);
    out += std::to_string(codeLines.size());
    out += "\r\n";
    for (const auto &l : codeLines) {
        out += '"';
        out += l;
        out += "\"\r\n";
    }
    return out;
}

bool writePreviewFile(const std::filesystem::path &path, const std::vector<std::string> &codeLines,
                      std::string &error, FileLayer &files) {
    return writeTextFile(path, previewText(codeLines), error, files);
}

} // namespace cbx
