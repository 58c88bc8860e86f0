#pragma once
// The preview file preview.tmp, which the composer hands to the previewer: the line
// count, then every code line (line 0 included) in double quotes, CR LF after each. No
// title, no current line, no closing line. No character inside a line is escaped: the
// quotes are simply the first and the last.

#include "common/result.h"
#include "common/safewrite.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

inline constexpr const char *kPreviewFileName = "/preview.tmp"; // see AppPaths::previewFile
inline constexpr const char *kPreviewerName = "preview";

// Far more than any song: ZZT's whole world holds less.
inline constexpr std::size_t kMaxPreviewBytes = std::size_t{4} << 20;

std::string previewText(const std::vector<std::string> &codeLines);

Status writePreviewFile(const std::filesystem::path &path, const std::vector<std::string> &codeLines,
                        FileLayer &files = systemFiles());

// The code lines of a preview file's bytes; `name` is the file named in a failure. Lines
// may end in CR LF, LF alone or CR alone.
Result<std::vector<std::string>> parsePreviewFile(std::string_view bytes, const std::string &name);
Result<std::vector<std::string>> readPreviewFile(const std::filesystem::path &path);

} // namespace cbx
