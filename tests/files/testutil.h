#pragma once
// Shared helpers of the file tests: byte files and comparisons.

#include "common/bytes.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace cbx::test {

inline Bytes load(const std::filesystem::path &p) {
    std::error_code ec;
    auto b = readFile(p, ec);
    EXPECT_TRUE(b) << p << ": " << ec.message();
    return b.value_or(Bytes{});
}

inline void save(const std::filesystem::path &p, const Bytes &b) {
    std::error_code ec;
    ASSERT_TRUE(writeFileTruncated(p, std::string_view(reinterpret_cast<const char *>(b.data()), b.size()), ec));
}

inline Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The bytes of `file` from `at`, as many as `expected` holds.
inline Bytes slice(const Bytes &file, std::size_t at, std::size_t n) {
    if (at >= file.size()) return {};
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
                 file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), at + n)));
}

} // namespace cbx::test
