// zztff: dumps a ZZT world as delimited text for the music ripper.
//   zztff                  reads temp.zzt and writes temp.txt in the working folder
//   zztff WORLD [DUMP]     DUMP defaults to the world's name with the extension .txt
// Exit code 0: everything dumped (notes on stderr may still tell what is odd); 1: dumped, but
// something was left out (each part told on stderr as skipped);
// 2: nothing dumped (no world, unreadable input, dump not written, wrong arguments).

#include "common/fileio.h"
#include "tools/worlddump.h"
#include "zzt/world.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {
// The dump is handed straight to the ripper, which reads it at once and removes it: it
// replaces a former dump whole (by a rename), but is not pushed to the disk first, which
// would take longer than all the rest of the run.
class UnsyncedFiles : public cbx::SystemFileLayer {
public:
    std::error_code sync(std::FILE *file) override {
        return std::fflush(file) == 0 ? std::error_code()
                                      : std::error_code(errno ? errno : EIO, std::generic_category());
    }
    void syncFolder(const std::filesystem::path &) override {}
};

int usage(std::FILE *to = stderr) {
    std::fprintf(to, "usage: zztff [WORLD [DUMP]]\n"
                     "       zztff --help | --version\n"
                     "Dumps the boards and object programs of a ZZT world as text.\n"
                     "With no arguments: temp.zzt to temp.txt in the working folder.\n");
    return 1;
}
} // namespace

int main(int argc, char **argv) {
    std::filesystem::path world = "temp.zzt", target = "temp.txt";
    if (argc > 3) return usage();
    if (argc >= 2) {
        const std::string first = argv[1];
        if (first == "-h" || first == "--help") {
            usage(stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (first == "--version") {
            std::printf("zztff %s\n", CBX_VERSION_TEXT);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        world = first;
        target = world;
        target.replace_extension(".txt");
        if (target == world) target += ".txt";
    }
    if (argc == 3) target = argv[2];

    std::error_code ec;
    if (std::filesystem::equivalent(world, target, ec)) {
        std::fprintf(stderr, "zztff: the dump %s would overwrite the world: nothing dumped\n", target.string().c_str());
        return 1;
    }
    const auto file = cbx::readFile(world, cbx::zzt::kMaxWorldBytes);
    if (!file) {
        std::fprintf(stderr, "zztff: cannot read %s: %s\n", world.string().c_str(), file.message().c_str());
        return 1;
    }
    const cbx::WorldDump dump = cbx::dumpWorld(*file);
    for (const auto &s : dump.skipped) std::fprintf(stderr, "zztff: skipped: %s\n", s.c_str());
    for (const auto &n : dump.notes) std::fprintf(stderr, "zztff: note: %s\n", n.c_str());
    if (!dump.readable) {
        std::fprintf(stderr, "zztff: %s is not a ZZT world: nothing dumped\n", world.string().c_str());
        return 1;
    }
    UnsyncedFiles files;
    if (const cbx::Status written = cbx::writeFileTruncated(target, dump.text, files); !written) {
        std::fprintf(stderr, "zztff: cannot write %s: %s\n", target.string().c_str(), written.message().c_str());
        return 1;
    }
    std::string leftOut = "nothing left out";
    if (const std::size_t n = dump.skipped.size())
        leftOut =
            std::to_string(n) + (n == 1 ? " part" : " parts") + " of the world left out (listed above as skipped)";
    std::fprintf(stderr, "zztff: %d boards, %d programs, %d lines written to %s; %s\n", dump.boards, dump.programs,
                 dump.lines, target.string().c_str(), leftOut.c_str());
    // Bad input is 1, as with cantobox; a dump with parts left out is told apart from both.
    return dump.skipped.empty() ? 0 : 2;
}
