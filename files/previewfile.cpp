/*
 * Writes the preview text and reads it back. For reading, splitLines() cuts the bytes into views
 * without copying, and parsePreviewFile() checks the announced count and the quotes before it
 * copies the lines out. The views point into the caller's bytes, which must therefore stay alive
 * until the parse returns.
 */
#include "files/previewfile.h"

#include "common/fileio.h"
#include "files/objectprogram.h"

namespace cbx {

std::string previewText(const std::vector<std::string> &codeLines) {
    std::size_t size = 8;
    // The 4 stands for two quotes and CR LF; the 8 above leaves room for a count of up to six
    // digits and its line end.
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

Status writePreviewFile(const std::filesystem::path &path, const std::vector<std::string> &codeLines,
                        FileLayer &files) {
    return writeTextFile(path, previewText(codeLines), files);
}

namespace {

std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    // The composer ends lines with CR LF; a file whose first line ends in a lone CR (ZZT's
    // own line end) is split on CR alone.
    const std::size_t first = bytes.find_first_of("\r\n");
    // The first line end decides for the whole file. A CR that is the very last byte counts as a
    // lone one, and testing for that first keeps bytes[first + 1] in range.
    const bool crOnly = first != std::string_view::npos && bytes[first] == '\r' &&
                        (first + 1 == bytes.size() || bytes[first + 1] != '\n');
    const char separator = crOnly ? '\r' : '\n';
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        // A last line without a line end still counts. A line end at the very end adds no empty
        // line after it, so "1" with CR LF gives one line.
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // When the file is split at LF, the CR of a CR LF is still on the line; at most one is
        // taken off.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

Result<std::vector<std::string>> parsePreviewFile(std::string_view bytes, const std::string &name) {
    const std::vector<std::string_view> raw = splitLines(bytes);
    auto fail = [&](const std::string &why) { return Status::failure(name + " is not a song preview: " + why); };
    if (raw.empty()) return fail("the file is empty.");
    std::string_view count = raw[0];
    while (!count.empty() && (count.back() == ' ' || count.back() == '\t')) count.remove_suffix(1);
    // Nine digits at most keep std::stoul from overflowing: 999999999 still fits in 32 bits.
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string_view::npos)
        return fail("its first line should be the number of code lines.");
    const std::size_t n = std::stoul(std::string(count));
    // Checked before reserve(), so a huge count over a few lines cannot claim memory, and raw[i]
    // below stays in range. Lines beyond the announced n are ignored.
    if (raw.size() - 1 < n)
        return fail("it announces " + std::to_string(n) + " code lines but holds " + std::to_string(raw.size() - 1) +
                    ".");
    std::vector<std::string> lines;
    lines.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        std::string_view line = raw[i];
        // The length test keeps a lone quote from serving as both the first and the last; two
        // quotes alone give an empty code line.
        if (line.size() < 2 || line.front() != '"' || line.back() != '"')
            return fail("line " + std::to_string(i + 1) + " is not in double quotes.");
        lines.emplace_back(line.substr(1, line.size() - 2));
    }
    return lines;
}

Result<std::vector<std::string>> readPreviewFile(const std::filesystem::path &path) {
    // No more than a preview can hold, so a folder, an endless device or a giant file gets
    // a message instead of a crash or a hang.
    auto bytes = readFile(path, kMaxPreviewBytes);
    if (!bytes) return Status::failure("Cannot read the song preview " + path.string() + ": " + bytes.message() + ".");
    return parsePreviewFile(asChars(*bytes), path.string());
}

} // namespace cbx
