// Writes the test kit's worlds (fixtureworlds.h) into a folder, for the build:
//   cbx_makeworlds FOLDER
#include "fixtureworlds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cbx_makeworlds FOLDER\n");
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    // This overload reports through ec instead of throwing; a folder that could not be made shows
    // when a world's file below fails to open.
    std::filesystem::create_directories(folder, ec);
    for (const cbx::test::FixtureWorld &f : cbx::test::fixtureWorlds()) {
        const cbx::test::zztfile::Bytes bytes = cbx::test::zztfile::worldBytes(f.world);
        const std::filesystem::path path = folder / f.file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream failed, and flushing first brings out errors
        // the buffer would still hide. Worlds already written stay.
        if (!out.flush()) {
            std::fprintf(stderr, "cbx_makeworlds: %s could not be written\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
