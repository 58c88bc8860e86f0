// Prints the figures of ZZM collections: a collection of 500 songs (about 1 MB) read, and
// --list of it as a whole process; then the extremes the reader accepts, which must take
// time and memory in proportion to their size: one song of one line of 2 MB and of 16 MiB
// (read, timed and cut into code lines), and 40,000 and 160,000 songs of one line each.

#include "bench/bestof.h"
#include "bench/spawn.h"
#include "common/fileio.h"
#include "convert/zzm.h"
#include "editor/editor.h"

#include <cstdio>
#include <fstream>
#include <random>

using namespace cbx;
namespace fs = std::filesystem;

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
        songs = read ? read->songs.size() : 0;
    });
    double seconds = 0;
    const double lengthMs = bench::bestOf<std::milli>(10, [&] {
        auto read = zzm::readCollection(text);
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

    // Written straight to their files and listed before this process holds them, so that
    // each --list's peak is its own (a child starts with its parent's memory).
    struct Extreme {
        const char *what;
        fs::path file;
        bench::SpawnRun list;
    };
    Extreme extremes[] = {{"one line of 2 MB", work / "line2.zzm", {}},
                          {"one line of 16 MiB", work / "line16.zzm", {}},
                          {"40,000 songs", work / "songs40.zzm", {}},
                          {"160,000 songs", work / "songs160.zzm", {}}};
    auto oneLine = [&](const fs::path &f, std::size_t bytes) {
        std::ofstream out(f, std::ios::binary);
        out << "; $SONG 1\r\ni";
        for (std::size_t n = 1; n < bytes; ++n) out.put("cdefgab"[rng() % 7]);
        out << "\r\n; $SONG ENDS\r\n";
    };
    auto manySongs = [](const fs::path &f, int count) {
        std::ofstream out(f, std::ios::binary);
        for (int s = 1; s <= count; ++s) out << "; $SONG TITLE " << s << " a\r\n; $SONG " << s << "\r\ncde\r\n";
    };
    oneLine(extremes[0].file, 2'000'000);
    oneLine(extremes[1].file, zzm::kMaxFileBytes - 64);
    manySongs(extremes[2].file, 40'000);
    manySongs(extremes[3].file, 160'000);
    for (Extreme &e : extremes) e.list = bench::spawnMeasured(program, {"--list", e.file.string()});

    std::printf("The extremes (linear in the size: 8 times the text, about 8 times the time):\n");
    for (const Extreme &e : extremes) {
        const auto bytes = readFile(e.file, zzm::kMaxFileBytes);
        if (!bytes) continue;
        const std::string_view text(reinterpret_cast<const char *>(bytes->data()), bytes->size());
        std::size_t lines = 0;
        const double ms = bench::bestOf<std::milli>(1, [&] {
            auto read = zzm::readCollection(text);
            lines = 0;
            if (!read) return;
            for (const auto &s : read->songs) {
                (void)zzm::songSeconds(s);
                lines += zzm::playLinesOf(s, kLineRoom).size();
            }
        });
        std::printf("  %-20s (%5.1f MB): read, timed and cut into %7zu code lines %7.1f ms; --list %5.2f s, peak "
                    "%5.1f MB%s\n",
                    e.what, static_cast<double>(text.size()) / 1e6, lines, ms, e.list.seconds, e.list.peakMb,
                    e.list.status == 0 ? "" : " (--list failed)");
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
