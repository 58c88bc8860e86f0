// Every fuzz target over its seeds and over every input that ever made it fail
// (tests/fixtures/fuzz/NAME/, filled by scripts/fuzz.sh). A fault shows as a crash here, or
// as a sanitizer report in the sanitizer build.

#include "common/fileio.h"
#include "fuzz/targets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using cbx::Bytes;

namespace {
class FuzzReplay : public testing::TestWithParam<cbx::fuzz::Target> {};

std::vector<fs::path> findings(const std::string &name) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(CBX_FIXTURES_DIR) / "fuzz" / name, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file() && it->path().filename() != "README.md") out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

TEST_P(FuzzReplay, SeedsAndFindings) {
    const cbx::fuzz::Target &t = GetParam();
    const std::vector<Bytes> seeds = t.seeds(CBX_FIXTURES_DIR);
    EXPECT_FALSE(seeds.empty());
    for (const Bytes &s : seeds) t.run(s.data(), s.size());
    for (const fs::path &p : findings(t.name)) {
        SCOPED_TRACE(p.string());
        const auto bytes = cbx::readFile(p, std::size_t{64} << 20);
        ASSERT_TRUE(bytes) << bytes.message();
        t.run(bytes->data(), bytes->size());
    }
    // The empty input and a few odd ones, which every reader must take.
    for (const Bytes &odd : {Bytes{}, Bytes{0}, Bytes(1, 0xFF), Bytes(600, 0xFF), Bytes(513, 0)})
        t.run(odd.data(), odd.size());
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(cbx::fuzz::targets()),
                         [](const testing::TestParamInfo<cbx::fuzz::Target> &info) {
                             return std::string(info.param.name);
                         });
