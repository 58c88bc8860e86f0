#pragma once
// Whole files in and out. Every reader of an outside file names the most it will take:
// the file is read in one bounded block, so an endless device, a pipe or a giant file
// gets a message instead of eating the memory. Failures carry a short reason ("no such
// file or directory") for the caller's own sentence.

#include "common/bytes.h"
#include "common/result.h"
#include "common/safewrite.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace cbx {

// The file's bytes, at most `maxBytes` of them: a longer file is refused, as is one that
// cannot be read (missing, a folder, a read error) or cannot be held in memory.
Result<Bytes> readFile(const std::filesystem::path &path, std::size_t maxBytes);

// Writes `bytes` over the start of the file without emptying it: a longer former
// content keeps its tail. The file is created when missing. A safe save (safewrite.h):
// on failure the former file is as it was.
Status writeFileInPlace(const std::filesystem::path &path, const Bytes &bytes, FileLayer &files = systemFiles());

// Writes a fresh file (the former content goes), used for the text files. A safe save.
Status writeFileTruncated(const std::filesystem::path &path, std::string_view bytes, FileLayer &files = systemFiles());

// "PATH: message", unless the message names the path already (a writer's whole sentence):
// a message names its file once.
std::string aboutFile(const std::filesystem::path &path, const std::string &message);

// A short human-readable reason for a failed file operation.
std::string describeError(const std::error_code &error);

// "16 MiB", "64 KiB", "32921 bytes": a limit as the messages show it.
std::string describeSize(std::size_t bytes);

} // namespace cbx
