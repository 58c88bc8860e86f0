// Prints how long saving and loading song files and exporting boards take, for a few
// sizes, so that the growth can be seen (it should be linear).

#include "bench/bestof.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "files/songfile.h"
#include "editor/editorstate.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

using namespace cbx;

namespace {

// Gives exactly `lines` lines when `lines` is at least 1, since the name line counts as the first:
// 10 makes @Music, five #PLAY lines (odd k) and four idle lines (even k).
Song songOf(int lines) {
    Song s;
    s.title = "Benchmark";
    s.author = "Cantobox";
    s.lines.push_back("@Music");
    for (int k = 1; k < lines; ++k) s.lines.push_back(k % 2 ? "#PLAY +cxxx-dxxxexxxfxxxgxxxaxxxbxxx+c" : "/i/i/i/i");
    s.currentLine = "#PLAY c";
    return s;
}

// A board export of the editor: a code list whose program comes to about `chars`.
void exportOf(std::size_t chars, const std::filesystem::path &templ, const std::filesystem::path &target,
              double &buildUs, double &writeUs) {
    EditorState state;
    std::vector<std::string> lines{"@Music"};
    // A running estimate that only steers the loop; the printed figures use the real program size.
    // Each added line counts 33 characters and its line end, so 1900 is passed after 55 lines, at
    // 40 + 55 * 34 = 1910.
    std::size_t total = 40;
    while (total < chars) {
        lines.push_back("#PLAY +cxxx-dxxxexxxfxxxgxxxaxxxb");
        total += lines.back().size() + 1;
    }
    Song song;
    song.title = state.songTitle;
    song.author = state.songAuthor;
    song.lines = lines;
    std::string program;
    // `program` outlives the runs: the last build is the text that the write below puts into the
    // file, so the build has to come first.
    buildUs =
        bench::bestOf<std::micro>(20, [&] { program = objectProgram(song, state.objectName, ProgramForm::Board); });
    writeUs = bench::bestOf<std::micro>(20, [&] {
        if (!writeBoardFile(templ, target, program).ok()) std::fprintf(stderr, "export failed\n");
    });
    std::printf("  board export, %6zu characters: build %8.1f us (%.2f ns/char), write %8.1f us\n", program.size(),
                buildUs, 1000.0 * buildUs / static_cast<double>(program.size()), writeUs);
}

} // namespace

int main() {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("cbx-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const auto songPath = dir / "song.cbx";

    std::printf("Song files (best of 10):\n");
    for (int lines : {10, 1000, 10000}) {
        const Song song = songOf(lines);
        // Each size starts without a file, so the first save creates it and the later ones meet an
        // existing one. On the first pass there is nothing to remove, which is no error.
        std::filesystem::remove(songPath);
        const double save = bench::bestOf<std::micro>(10, [&] {
            if (!writeSongFile(songPath, song).ok()) std::fprintf(stderr, "save failed\n");
        });
        // Reads what the last save left, so it has to follow the saves.
        const double load = bench::bestOf<std::micro>(10, [&] {
            auto r = readSongFile(songPath, "@Music");
            if (!r || !r->complete()) std::fprintf(stderr, "load failed\n");
        });
        std::printf("  %5d lines: save %9.1f us (%.3f us/line), load %9.1f us (%.3f us/line), %zu bytes\n", lines, save,
                    save / lines, load, load / lines, std::filesystem::file_size(songPath));
    }

    // The generated template of the application folder.
    const std::filesystem::path templPath = std::filesystem::path(CBX_APP_DIR) / "cbx.dat";
    std::error_code ec;

    std::printf("Board export (best of 20):\n");
    double build = 0, write = 0;
    for (std::size_t chars : {1900u, 9500u, 19000u}) exportOf(chars, templPath, dir / "song.brd", build, write);

    // With an error code the call reports a failure there instead of throwing, so a folder that
    // cannot be removed does not end the program early.
    std::filesystem::remove_all(dir, ec);
    return 0;
}
