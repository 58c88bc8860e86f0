// Prints how long the world dumper and the ripper take on the largest fixture world and on
// a generated world of 100 boards, beside the time to merely read the file; then zztff on
// a world of about 322 KB beside a copy of the same file.

#include "bench/bestof.h"
#include "common/fileio.h"
#include "tools/dumptext.h"
#include "tools/ripper.h"
#include "tools/worlddump.h"
#include "zzt/world.h"
#include "worlds.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

using namespace cbx;
using namespace cbx::zzt;
namespace fs = std::filesystem;

namespace {

// Boards with a border, 40 objects and a scroll each; every third object plays music.
Bytes generatedWorld(int boardCount) {
    test::WorldRecipe recipe;
    recipe.boardName = "Generated board ";
    recipe.boards = boardCount, recipe.objects = 41, recipe.scrollLast = true;
    // The first number differs for each object, so no two share a place: i = 25 gives 27 and 8,
    // the second wrapping after 20 objects.
    recipe.place = [](int i) { return std::pair{2 + i, 3 + i % 20}; };
    recipe.program = [](int, int i) {
        std::string program = "@thing" + std::to_string(i) + "\r#end\r:touch\r";
        // Twelve lines per object, each ended by the carriage return that ZZT programs use.
        for (int k = 0; k < 12; ++k) program += (i % 3 == 0 ? "#play +cdefg, \"abc\"\r" : "Say \"hello\", friend\r");
        return program;
    };
    return test::syntheticWorld(recipe);
}

void measure(const char *name, const fs::path &world, const fs::path &work) {
    std::error_code ec;
    Bytes file;
    // This timing also fills `file`, which the parse and dump timings below work on, so it has to
    // come first.
    const double readMs = bench::bestOf<std::milli>(20, [&] { file = *readFile(world, kMaxWorldBytes); });
    const double parseMs = bench::bestOf<std::milli>(20, [&] { (void)readWorld(file); });
    WorldDump dump;
    // dumpWorld starts from the raw bytes, so its time contains reading the world as well as
    // writing the text.
    const double dumpMs = bench::bestOf<std::milli>(20, [&] { dump = dumpWorld(file); });
    // A view into dump.text, taken after the last round that assigns `dump`; assigning it again
    // would leave the view dangling.
    const std::string_view text = dump.text;
    std::size_t items = 0;
    const double itemsMs = bench::bestOf<std::milli>(20, [&] {
        DelimitedReader reader(text);
        std::string item;
        // Reset in each round, so the count is that of one pass and not the sum of twenty.
        items = 0;
        while (reader.next(item)) ++items;
    });
    std::printf("%s: %zu bytes, %d boards, %d programs, %d lines, dump %zu bytes (%zu items)\n", name, file.size(),
                dump.boards, dump.programs, dump.lines, dump.text.size(), items);
    std::printf("  read the file          %9.3f ms\n", readMs);
    std::printf("  read the world         %9.3f ms\n", parseMs);
    std::printf("  dump (read + write)    %9.3f ms\n", dumpMs);
    std::printf("  read the dump's items  %9.3f ms\n", itemsMs);
    const fs::path templ = work / "cbx.dat";
    for (FileKind kind : {FileKind::Txt, FileKind::Cbx, FileKind::Brd}) {
        // Declared outside the lambda so that the last round's list of saved files is still there
        // for the printf.
        RipReport report;
        const double ripMs = bench::bestOf<std::milli>(5, [&] {
            // Each round starts from an empty folder, so files of an earlier round or kind are not
            // in the way. Clearing and making the folder is part of the time.
            fs::remove_all(work / "out", ec);
            fs::create_directories(work / "out");
            std::string stem = "game";
            report = ripDump(text, kind, work / "out", stem, templ, [](const std::string &) {});
        });
        // The + 1 steps over the dot, so ".txt" prints as "txt". The temporary string lives until
        // the printf is done.
        std::printf("  rip as %s (%3zu files)  %9.3f ms\n", writtenExtension(kind).c_str() + 1, report.saved.size(),
                    ripMs);
    }
}

void save(const fs::path &path, const Bytes &bytes) {
    // A failure is only reported; the benchmark goes on.
    if (!writeFileTruncated(path, asChars(bytes))) std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
}

// zztff as the ripper runs it, beside cp of the same world (both through the shell); then
// what zztff does within, beside a copy within the program.
void zztffBesideACopy(const fs::path &work) {
    const fs::path world = work / "world322.zzt", dump = work / "world322.txt", copy = work / "copy.zzt";
    // The exact size that 26 boards come to is printed with the results.
    const Bytes bytes = generatedWorld(26);
    save(world, bytes);
    const std::string zztff =
        "'" + std::string(CBX_APP_DIR) + "/zztff' '" + world.string() + "' '" + dump.string() + "'";
    const std::string cp = "cp '" + world.string() + "' '" + copy.string() + "'";
    // Both commands go through here, so each carries the same cost of starting a shell.
    auto run = [](const std::string &command) {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    };
    // Its error output is dropped inside the timed command, while a non-zero status is still
    // reported by run.
    const double zztffMs = bench::bestOf<std::milli>(20, [&] { run(zztff + " 2>/dev/null"); });
    const double cpMs = bench::bestOf<std::milli>(20, [&] { run(cp); });
    std::size_t dumped = 0;
    const double dumpMs = bench::bestOf<std::milli>(20, [&] {
        // Here the file is read anew in each round, unlike in measure, because the copy it is set
        // against reads the file too.
        const auto file = readFile(world, kMaxWorldBytes);
        if (file) dumped = dumpWorld(*file).text.size();
    });
    const double copyMs = bench::bestOf<std::milli>(20, [&] {
        std::error_code ec;
        // The cp runs above have already made the target, and without overwrite_existing copy_file
        // would fail instead of copying.
        fs::copy_file(world, copy, fs::copy_options::overwrite_existing, ec);
    });
    std::printf("zztff on a world of %zu bytes, beside a copy of it (goal: at most 2x):\n", bytes.size());
    // The ratio is the figure to hold against the goal: 6 ms beside 4 ms prints 1.50x.
    std::printf("  programs: zztff %8.3f ms, cp %8.3f ms: %.2fx\n", zztffMs, cpMs, zztffMs / cpMs);
    std::printf("  within: read + dump (%zu bytes) %8.3f ms, copy_file %8.3f ms\n", dumped, dumpMs, copyMs);
}

} // namespace

int main() {
    // The random suffix keeps two runs at the same time out of each other's folder.
    const fs::path work = fs::temp_directory_path() / ("cbx-bench-tools-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    std::error_code ec;
    // Any 363 bytes make a template for timing purposes.
    save(work / "cbx.dat", Bytes(363, 0));
    // This world and the template have to be on disk before measure runs: it reads the one and
    // hands the other to the ripper.
    save(work / "generated.zzt", generatedWorld(100));

    measure("HARBOUR.ZZT (the test kit's biggest world)", fs::path(CBX_WORLDS_DIR) / "HARBOUR.ZZT", work);
    measure("generated world of 100 boards", work / "generated.zzt", work);
    zztffBesideACopy(work);
    // Takes the error code form, so a folder that cannot be removed does not throw at the end.
    fs::remove_all(work, ec);
    return 0;
}
