#pragma once
// The test fixtures: the damaged files of tests/fixtures, and the test kit's own worlds the
// build writes into CBX_WORLDS_DIR (fixtureworlds.h). A missing or unreadable
// fixture is a failed check with its path in the message, never an empty buffer a test
// then indexes into.

#include "common/fileio.h"
#include "zzt/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cbx::test {

inline std::filesystem::path fixturePath(const std::string &rel) {
    return std::filesystem::path(CBX_FIXTURES_DIR) / rel;
}

// The fixture's bytes; on failure an empty buffer and a failed check. Tests that need
// the bytes to go on ASSERT that the result is not empty.
inline Bytes fixture(const std::string &rel) {
    const std::filesystem::path path = fixturePath(rel);
    auto bytes = readFile(path, zzt::kMaxWorldBytes);
    EXPECT_TRUE(bytes) << "fixture " << path.string() << " missing or unreadable: " << bytes.message();
    return bytes ? *std::move(bytes) : Bytes{};
}

// One of the test kit's worlds as the build wrote it ("HARBOUR.ZZT").
inline std::filesystem::path testWorldPath(const std::string &file) {
    return std::filesystem::path(CBX_WORLDS_DIR) / file;
}
inline Bytes testWorld(const std::string &file) {
    const std::filesystem::path path = testWorldPath(file);
    auto bytes = readFile(path, zzt::kMaxWorldBytes);
    EXPECT_TRUE(bytes) << "test world " << path.string() << " missing or unreadable: " << bytes.message();
    return bytes ? *std::move(bytes) : Bytes{};
}

// Any file a test made (dumps, messages), whole; empty and a failed check when unreadable.
inline Bytes readBytes(const std::filesystem::path &path) {
    auto bytes = readFile(path, std::size_t{64} << 20);
    EXPECT_TRUE(bytes) << path.string() << ": " << bytes.message();
    return bytes ? *std::move(bytes) : Bytes{};
}

} // namespace cbx::test
