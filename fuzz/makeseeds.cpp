// fuzz_seeds FIXTURES OUT: writes the seeds of every fuzz target to OUT/NAME/N.
#include "fuzz/targets.h"

#include <cstdio>
#include <fstream>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds FIXTURES OUT\n");
        return 2;
    }
    namespace fs = std::filesystem;
    // Each target gets a folder named after it, so a target's name must also do as a folder name.
    for (const auto &t : cbx::fuzz::targets()) {
        const fs::path dir = fs::path(argv[2]) / t.name;
        fs::create_directories(dir);
        int n = 0;
        for (const cbx::Bytes &seed : t.seeds(argv[1])) {
            // The file names are numbers counting from 0 in each folder, so a second run
            // overwrites the first one's files; a higher number left from a larger set stays.
            std::ofstream out(dir / std::to_string(n++), std::ios::binary);
            out.write(reinterpret_cast<const char *>(seed.data()), static_cast<std::streamsize>(seed.size()));
            if (!out) {
                std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", dir.string().c_str());
                return 1;
            }
        }
        std::printf("%-10s %d seeds\n", t.name, n);
    }
    return 0;
}
