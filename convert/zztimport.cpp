/*
 * Finds the programs with music in a ZZT world or board and predicts how each one plays. Every
 * board's programs are first gathered into one listing, numbered as they are added. Then the
 * predictions are shared out over threads that write into the entries by index, so the listing
 * must be complete and must not grow while they run.
 */
#include "convert/zztimport.h"

#include "common/fileio.h"
#include "zzt/board.h"

#include "tools/ripscanner.h"
#include "tools/worlddump.h"
#include "zzt/music/analysis.h"
#include "zzt/music/oopline.h"
#include "zzt/world.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace cbx {

namespace {
bool holdsMusic(const std::vector<std::string> &lines) {
    for (const std::string &line : lines)
        if (music::startsWithPlay(line)) return true;
    return false;
}

void addBoard(ProgramListing &listing, const zzt::Board &board, int index) {
    std::vector<std::string> notes;
    visitPrograms(board, index, listing.problems, notes, [&](const ProgramSite &site) {
        // A site marked as repeated is left out and takes no number.
        if (site.repeated) return;
        MusicProgram p;
        p.lines = programLines(*site.program);
        if (!holdsMusic(p.lines)) return;
        // Counted over all boards so far: with 4 programs listed the next is number 5. Programs
        // without music leave no gap.
        p.number = static_cast<int>(listing.programs.size()) + 1;
        p.board = index;
        p.boardTitle = board.name;
        p.x = site.status->x;
        p.y = site.status->y;
        p.element = site.element;
        p.cycle = site.status->cycle;
        p.kind = site.kind;
        if (!p.lines.empty() && !p.lines[0].empty() && p.lines[0][0] == '@') p.name = p.lines[0].substr(1);
        listing.programs.push_back(std::move(p));
    });
}

// What the engine predicts for each program, the programs shared out over threads.
void predict(ProgramListing &listing, unsigned threads, const JobControl &job) {
    // hardware_concurrency may return 0 when the count is unknown, hence at least 1; 16 cores give
    // 8.
    if (threads == 0) threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    // Three programs need no more than three threads. An empty listing gives 0, and then no thread
    // is started and work() finds nothing to do.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, listing.programs.size()));
    std::atomic<std::size_t> next{0}, finished{0};
    auto work = [&] {
        // Taking an index and stepping `next` is one atomic action, so no two threads get the same
        // program and the entries need no lock.
        for (std::size_t i = next++; i < listing.programs.size() && !job.cancelled(); i = next++) {
            MusicProgram &p = listing.programs[i];
            bool stopped = false;
            music::SimOptions options;
            options.cycle = p.cycle; // as the world plays it, not as a new object would
            const music::SongAnalysis a =
                music::analyzeSong(p.lines, options, music::kMaxSongTicks, nullptr, &stopped, job.cancelFlag());
            // Called from whichever thread is done, and before this program's results are stored
            // below, so a listener must not read them yet.
            job.report(static_cast<double>(++finished) / static_cast<double>(listing.programs.size()));
            p.seconds = music::tickToSeconds(a.endTick);
            p.dropped = static_cast<int>(a.drops.size());
            p.endless = a.capped;
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread does a share itself: 8 threads mean 7 in the pool.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The threads use this function's locals and the listing by reference, so they must end before
    // it returns.
    for (std::thread &t : pool) t.join();
}
} // namespace

Result<ProgramListing> listWorldMusic(const Bytes &file, unsigned threads, const JobControl &job) {
    ProgramListing listing;
    const auto read = zzt::readWorld(file);
    if (!read) return Status::failure(read.message());
    const zzt::World &world = *read;
    // Copied before the boards are visited, as the assignment would wipe out problems found on
    // them.
    listing.problems = world.problems;
    for (const zzt::WorldBoard &wb : world.boards) addBoard(listing, wb.board, wb.index);
    predict(listing, threads, job);
    return listing;
}

// Walks the boards as listWorldMusic does, which keeps the numbers the same; the prediction fields
// keep their defaults.
ProgramListing musicOfWorld(const zzt::World &world) {
    ProgramListing listing;
    listing.problems = world.problems;
    for (const zzt::WorldBoard &wb : world.boards) addBoard(listing, wb.board, wb.index);
    return listing;
}

Result<ProgramListing> listBoardMusic(const Bytes &file, unsigned threads, const JobControl &job) {
    ProgramListing listing;
    auto board = zzt::readBoardFile(file);
    if (!board) return Status::failure(board.message());
    addBoard(listing, board->board, 0);
    predict(listing, threads, job);
    return listing;
}

std::string positionText(const MusicProgram &program) {
    return std::to_string(program.x) + "," + std::to_string(program.y);
}

Result<ProgramListing> readMusicListing(const std::filesystem::path &path, bool board, const JobControl &job) {
    auto bytes = readFile(path, board ? zzt::kMaxBoardFileBytes : zzt::kMaxWorldBytes);
    if (!bytes) return Status::failure("cannot be read: " + bytes.message());
    return board ? listBoardMusic(*bytes, 0, job) : listWorldMusic(*bytes, 0, job);
}

} // namespace cbx
