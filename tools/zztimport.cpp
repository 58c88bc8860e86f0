/*
 * Finds the music in a world or a single board and lists it, one entry per program with a #play
 * line. Both entry points parse the bytes first and set ok when that succeeds; addBoard then walks
 * the board's programs, times each tune with analyzeSong and appends it. The listing is shared by
 * all boards of a world, so entries and problems pile up in board order.
 */
#include "tools/zztimport.h"

#include "tools/ripscanner.h"
#include "tools/worlddump.h"
#include "zzt/music/analysis.h"
#include "zzt/world.h"

namespace cbx {

namespace {
bool holdsMusic(const std::vector<std::string> &lines) {
    for (const std::string &line : lines)
        if (beginsWith(line, "#play", true)) return true;
    return false;
}

void addBoard(ProgramListing &listing, const zzt::Board &board, int index) {
    std::vector<std::string> notes;
    visitPrograms(board, index, listing.problems, notes, [&](const ProgramSite &site) {
        // Left before a number is taken, so the numbering has no holes.
        if (site.repeated) return;
        MusicProgram p;
        p.lines = programLines(*site.program);
        if (!holdsMusic(p.lines)) return;
        // Counts on across boards: if board 0 gave three entries, the next board starts at 4.
        p.number = static_cast<int>(listing.programs.size()) + 1;
        p.board = index;
        p.boardTitle = board.name;
        p.x = site.status->x;
        p.y = site.status->y;
        p.element = site.element;
        p.kind = site.kind;
        // A first line "@piano" gives the name "piano"; otherwise the name keeps its default.
        if (!p.lines.empty() && !p.lines[0].empty() && p.lines[0][0] == '@') p.name = p.lines[0].substr(1);
        const music::SongAnalysis a = music::analyzeSong(p.lines);
        p.seconds = music::tickToSeconds(a.endTick);
        p.dropped = static_cast<int>(a.drops.size());
        p.endless = a.capped;
        listing.programs.push_back(std::move(p));
    });
}
} // namespace

ProgramListing listWorldMusic(const Bytes &file) {
    ProgramListing listing;
    const auto read = zzt::readWorld(file);
    if (!read) {
        listing.problems = {read.message()};
        listing.error = read.message();
        return listing;
    }
    const zzt::World &world = *read;
    // Assigned before the boards are visited, since addBoard hands this same list on for further
    // problems.
    listing.problems = world.problems;
    listing.ok = true;
    for (const zzt::WorldBoard &wb : world.boards) addBoard(listing, wb.board, wb.index);
    return listing;
}

ProgramListing listBoardMusic(const Bytes &file) {
    ProgramListing listing;
    auto board = zzt::readBoardFile(file);
    if (!board) {
        listing.error = board.message();
        return listing;
    }
    listing.ok = true;
    addBoard(listing, board->board, 0);
    return listing;
}

std::string positionText(const MusicProgram &program) {
    return std::to_string(program.x) + "," + std::to_string(program.y);
}

} // namespace cbx
