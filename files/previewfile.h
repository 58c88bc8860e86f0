#pragma once
// The preview file preview.tmp: the line count, then every code line (line 0 included)
// in double quotes, CR LF after each. No title, no current line, no closing line.

#include "common/safewrite.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cbx {

inline constexpr const char *kPreviewFileName = "/preview.tmp";  // see AppPaths::previewFile
inline constexpr const char *kPreviewerName = "preview";

std::string previewText(const std::vector<std::string> &codeLines);

bool writePreviewFile(const std::filesystem::path &path, const std::vector<std::string> &codeLines,
                      std::string &error, FileLayer &files = systemFiles());

} // namespace cbx
