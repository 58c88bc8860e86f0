#pragma once
// A file a test's program wrote, whole, for comparing (no Qt and no test framework, so every
// kind of test can take it).

#include "common/bytes.h"
#include "common/fileio.h"

#include <filesystem>
#include <string>

namespace cbx::test {

// The bytes of a file the program wrote (or a fixture); empty when it cannot be read, which
// the comparison after it shows.
inline Bytes fileBytes(const std::filesystem::path &path) {
    auto bytes = readFile(path, std::size_t{64} << 20);
    return bytes ? *std::move(bytes) : Bytes{};
}
// The same as text.
inline std::string fileText(const std::filesystem::path &path) {
    const Bytes b = fileBytes(path);
    return std::string(b.begin(), b.end());
}

} // namespace cbx::test
