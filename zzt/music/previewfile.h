#pragma once
// The preview file the composer hands to the previewer: the number of code lines, then
// each line in double quotes, CR LF after every line.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx::music {

struct PreviewFileResult {
    std::vector<std::string> lines;
    std::string error;  // empty when the file was read
    bool ok() const { return error.empty(); }
};

// Far more than any song: ZZT's whole world holds less.
inline constexpr std::size_t kMaxPreviewBytes = std::size_t{4} << 20;

// Parses the file's bytes. Lines may end in CR LF, LF alone or CR alone.
PreviewFileResult parsePreviewFile(std::string_view bytes, const std::string &name);
PreviewFileResult readPreviewFile(const std::filesystem::path &path);

} // namespace cbx::music
