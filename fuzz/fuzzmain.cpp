// One libFuzzer program per target; CBX_FUZZ_TARGET names it.
#include "fuzz/targets.h"

#include <cstdio>
#include <cstdlib>

namespace {
const cbx::fuzz::Target &target() {
    // Looked up on the first call and kept, so later inputs cost no search; a name missing from
    // the table stops the program at once.
    static const cbx::fuzz::Target *t = cbx::fuzz::findTarget(CBX_FUZZ_TARGET);
    if (!t) {
        std::fprintf(stderr, "no fuzz target %s\n", CBX_FUZZ_TARGET);
        std::abort();
    }
    return *t;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    target().run(data, size);
    return 0;
}
