#pragma once
// Byte-level helpers for the program's binary files: little-endian integers, counted
// texts, and files that are patched in place and never emptied.

#include "common/safewrite.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace cbx {

using Bytes = std::vector<std::uint8_t>;

// Little-endian access. Writers grow the buffer with zeros when needed.
std::uint16_t readU16(const Bytes &b, std::size_t at);
std::int16_t readI16(const Bytes &b, std::size_t at);
void writeU16(Bytes &b, std::size_t at, std::uint16_t v);
void writeI16(Bytes &b, std::size_t at, std::int16_t v);
void writeU32(Bytes &b, std::size_t at, std::uint32_t v);
void writeText(Bytes &b, std::size_t at, std::string_view text);

// Counted text: the writer stores the length as a 32-bit value at `at` and then the
// characters from `at + 2`, over the upper half of that value; a text shorter than two
// characters leaves the rest of the upper half as it was written (zero).
void writeCountedText(Bytes &b, std::size_t at, std::string_view text);

// Reads a counted text back: the count as signed 16-bit at `at`, then that many bytes
// from `at + 2`. Empty when the count is negative or the text runs past the end.
std::optional<std::string> readCountedText(const Bytes &b, std::size_t at);

// Whole-file access. readFile fails (nullopt, error set) when the file cannot be read.
std::optional<Bytes> readFile(const std::filesystem::path &path, std::error_code &error);

// Writes `bytes` over the start of the file without emptying it: a longer former
// content keeps its tail. The file is created when missing. A safe save (safewrite.h):
// on failure the former file is as it was.
bool writeFileInPlace(const std::filesystem::path &path, const Bytes &bytes,
                      std::error_code &error, FileLayer &files = systemFiles());

// Writes a fresh file (the former content goes), used for the text files. A safe save.
bool writeFileTruncated(const std::filesystem::path &path, std::string_view bytes,
                        std::error_code &error, FileLayer &files = systemFiles());

// A short human-readable reason for a failed file operation.
std::string describeError(const std::error_code &error);

} // namespace cbx
