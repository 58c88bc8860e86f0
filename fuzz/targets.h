#pragma once
// The fuzz targets: every reader of bytes from outside the program, each as a function over
// one input, with the seeds made from the test fixtures. The same functions run under
// libFuzzer (fuzzmain.cpp) and in the test suite, which replays the seeds and every input
// that ever failed (tests/fixtures/fuzz/NAME/).

#include "common/bytes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cbx::fuzz {

struct Target {
    const char *name;
    void (*run)(const std::uint8_t *data, std::size_t size);
    // Seeds made from the fixtures folder (real worlds) and the damaged worlds of the test kit.
    std::vector<Bytes> (*seeds)(const std::filesystem::path &fixtures);
};

const std::vector<Target> &targets();
const Target *findTarget(const std::string &name);

} // namespace cbx::fuzz
