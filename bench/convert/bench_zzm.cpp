// Prints the figures of ZZM collections: a collection of 500 songs (about 1 MB) read, and
// --list of it as a whole process.

#include "bench/bestof.h"
#include "bench/spawn.h"
#include "common/fileio.h"
#include "convert/zzm.h"

#include <cstdio>
#include <random>

using namespace cbx;
namespace fs = std::filesystem;

// Builds one collection in memory from a fixed seed, so that its content is the same on each run,
// and times two ways over it: the parser called in this process on the text, and the program
// started as a process on the same text saved to a file. The program is found relative to argv[0],
// two directories up, so the benchmark depends on its place in the build tree. Its files lie in a
// work directory with a random suffix, removed at the end.
int main(int, char **argv) {
    const fs::path program = fs::path(argv[0]).parent_path() / ".." / ".." / "cantobox" / "cantobox";
    const fs::path work = fs::temp_directory_path() / ("cbx-bench-zzm-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);

    // 500 songs of 40 lines of 50 notes or so: about 1 MB.
    zzm::Collection c;
    c.title = "Bench";
    std::mt19937 rng(3);
    for (int s = 1; s <= 500; ++s) {
        zzm::Song song{s, "Song number " + std::to_string(s), {}};
        for (int l = 0; l < 40; ++l) {
            std::string line = "i";
            // One "i" and 48 random characters make 49 a line: 500 songs x 40 lines x 49 = 980,000
            // characters before what the writer adds.
            for (int n = 0; n < 48; ++n) line += "cdefgab+-x"[rng() % 10];
            song.lines.push_back(line);
        }
        c.songs.push_back(std::move(song));
    }
    const std::string text = zzm::writeCollection(c, {0, true});
    const fs::path file = work / "bench.zzm";
    (void)writeFileTruncated(file, text);

    std::size_t songs = 0;
    const double readMs = bench::bestOf<std::milli>(10, [&] {
        auto read = zzm::readCollection(text);
        // A failed read shows as 0 songs in the printed line.
        songs = read ? read->songs.size() : 0;
    });
    double seconds = 0;
    const double lengthMs = bench::bestOf<std::milli>(10, [&] {
        auto read = zzm::readCollection(text);
        // Set back in each run, so that the printed total is that of one pass, not the sum of ten.
        seconds = 0;
        for (const auto &s : read->songs) seconds += zzm::songSeconds(s);
    });
    const double listMs = bench::bestOf<std::milli>(10, [&] {
        if (bench::spawn(program, {"--list", file.string()}) != 0) std::printf("--list failed\n");
    });
    const double startMs = bench::bestOf<std::milli>(10, [&] {
        if (bench::spawn(program, {"--version"}) != 0) std::printf("--version failed\n");
    });
    std::printf("Reading a ZZM collection of %zu songs (%.2f MB): %.1f ms  [goal 20 ms]\n", songs, text.size() / 1e6,
                readMs);
    std::printf("  with every song's length (%.0f s in all): %.1f ms\n", seconds, lengthMs);
    std::printf("--list of it (process start included): %.1f ms  [goal 30 ms]; starting the program alone %.1f ms\n",
                listMs, startMs);
    // With an error code, a failed removal does not throw after the figures are out.
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
