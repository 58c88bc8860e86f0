#include "zzt/music/previewfile.h"

#include "common/bytes.h"

#include <cerrno>
#include <fstream>

namespace cbx::music {

namespace {

std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    // The composer ends lines with CR LF; a file whose first line ends in a lone CR (ZZT's
    // own line end) is split on CR alone.
    const std::size_t first = bytes.find_first_of("\r\n");
    const bool crOnly = first != std::string_view::npos && bytes[first] == '\r' &&
                        (first + 1 == bytes.size() || bytes[first + 1] != '\n');
    const char separator = crOnly ? '\r' : '\n';
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

PreviewFileResult parsePreviewFile(std::string_view bytes, const std::string &name) {
    PreviewFileResult result;
    const std::vector<std::string_view> raw = splitLines(bytes);
    auto fail = [&](const std::string &why) {
        result.lines.clear();
        result.error = name + " is not a song preview: " + why;
        return result;
    };
    if (raw.empty()) return fail("the file is empty.");
    std::string_view count = raw[0];
    while (!count.empty() && (count.back() == ' ' || count.back() == '\t')) count.remove_suffix(1);
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string_view::npos)
        return fail("its first line should be the number of code lines.");
    const std::size_t n = std::stoul(std::string(count));
    if (raw.size() - 1 < n)
        return fail("it announces " + std::to_string(n) + " code lines but holds " +
                    std::to_string(raw.size() - 1) + ".");
    result.lines.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        std::string_view line = raw[i];
        // No character inside is escaped: the quotes are simply the first and last.
        if (line.size() < 2 || line.front() != '"' || line.back() != '"')
            return fail("line " + std::to_string(i + 1) + " is not in double quotes.");
        result.lines.emplace_back(line.substr(1, line.size() - 2));
    }
    return result;
}

PreviewFileResult readPreviewFile(const std::filesystem::path &path) {
    PreviewFileResult result;
    auto fail = [&](const std::string &what) {
        result.error = "Cannot " + what + " the song preview " + path.string() + ": " +
                       describeError(std::error_code(errno ? errno : EIO, std::generic_category())) + ".";
        return result;
    };
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("open");
    // Read no more than a preview can hold, so a folder, an endless device or a giant file
    // gets a message instead of a crash or a hang.
    std::string bytes(kMaxPreviewBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return fail("read");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxPreviewBytes) {
        result.error = path.string() + " is not a song preview: it is larger than " +
                       std::to_string(kMaxPreviewBytes >> 20) + " MB.";
        return result;
    }
    return parsePreviewFile(bytes, path.string());
}

} // namespace cbx::music
