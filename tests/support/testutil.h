#pragma once
// Shared helpers of the file tests: byte files and comparisons.

#include "common/fileio.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace cbx::test {

inline Bytes load(const std::filesystem::path &p) {
    auto b = readFile(p, std::size_t{64} << 20);
    EXPECT_TRUE(b) << p << ": " << b.message();
    return b ? *std::move(b) : Bytes{};
}

inline void save(const std::filesystem::path &p, const Bytes &b) {
    const Status saved = writeFileTruncated(p, asChars(b));
    ASSERT_TRUE(saved) << p << ": " << saved.message();
}

inline Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The bytes of `file` from `at`, as many as `expected` holds.
inline Bytes slice(const Bytes &file, std::size_t at, std::size_t n) {
    if (at >= file.size()) return {};
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
                 file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), at + n)));
}

} // namespace cbx::test
