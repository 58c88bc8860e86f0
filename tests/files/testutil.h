#pragma once
// Shared helpers of the file tests: a throw-away folder and byte comparisons.

#include "common/bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace cbx::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("cbx-files-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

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
