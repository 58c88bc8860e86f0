#include "tools/worlddump.h"

#include "tools/dumptext.h"
#include "tools/ripscanner.h"
#include "zzt/music/oopline.h"
#include "zzt/world.h"

namespace cbx {

namespace {
using namespace cbx::zzt;

const char *kindOf(std::uint8_t element) {
    if (element == element::Object) return "object";
    if (element == element::Scroll) return "scroll";
    return nullptr;
}

std::string where(int board, std::size_t index, const StatusElement &e, const char *kind) {
    return std::to_string(index) + ": " + kind + " on board " + std::to_string(board) + " at x " + std::to_string(e.x) +
           " y " + std::to_string(e.y);
}

// The index of the element whose own program `program` is.
std::size_t ownerIndex(const Board &board, const std::string *program) {
    // Compares addresses, not texts: two elements may carry equal programs and still own one each.
    // The number of elements as the result means no owner was found, so the caller checks the
    // range before using it as an index.
    for (std::size_t k = 0; k < board.elements.size(); ++k)
        if (&board.elements[k].program == program) return k;
    return board.elements.size();
}

} // namespace

namespace {
// The lines of programLines, as views into the program (the dumper copies them once, into
// the dump).
std::vector<std::string_view> lineViews(std::string_view program) {
    // The program "a\r\rb\r" gives "a", "" and "b": an empty line counts, but the CR at the end
    // starts no further line. The views point into the program, which must outlive them.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < program.size()) {
        const std::size_t cr = program.find('\r', start);
        if (cr == std::string_view::npos) {
            lines.push_back(program.substr(start));
            break;
        }
        lines.push_back(program.substr(start, cr - start));
        start = cr + 1;
    }
    return lines;
}
} // namespace

// Splits just as lineViews does, but into strings that own their text; a change to one of the two
// belongs in the other as well.
std::vector<std::string> programLines(const std::string &program) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < program.size()) {
        const std::size_t cr = program.find('\r', start);
        if (cr == std::string::npos) {
            lines.push_back(program.substr(start));
            break;
        }
        lines.push_back(program.substr(start, cr - start));
        start = cr + 1;
    }
    return lines;
}

void visitPrograms(const Board &board, int boardIndex, std::vector<std::string> &skipped,
                   std::vector<std::string> &notes, const std::function<void(const ProgramSite &)> &visit) {
    // One flag per element of this board, set once the program which that element owns has been
    // given. Element numbers begin anew on each board, and so do the flags.
    std::vector<bool> written(board.elements.size(), false);
    for (std::size_t i = 0; i < board.elements.size(); ++i) {
        const StatusElement &e = board.elements[i];
        const std::string at = "board " + std::to_string(boardIndex) + ", element " + std::to_string(i);
        // The tile at the element's position decides whether it is an object or a scroll.
        const char *kind = kindOf(board.tileAt(e.x, e.y).element);
        if (!kind) {
            // A positive length means a program of the element's own, a negative one a binding to
            // another element: -3 binds to element 3.
            if (e.programLength != 0)
                notes.push_back(at + (e.programLength > 0 ? " has a program" : " is bound") +
                                " but stands on no object or scroll: ignored");
            continue;
        }
        if (e.programLength == 0) continue;
        const std::string *program = programOf(board, i);
        if (!program) {
            skipped.push_back(at + " (" + kind + ") is bound to element " +
                              std::to_string(-static_cast<int>(e.programLength)) +
                              ", which gives it no program: skipped");
            continue;
        }
        ProgramSite site{boardIndex, i, &e, kind, program, ownerIndex(board, program), false};
        // If element 4 is bound to element 2 and 2 has been visited with its own program, the flag
        // of 2 is set and 4 counts as repeated. An element that owns its program is not marked
        // repeated.
        if (site.owner != i && site.owner < written.size() && written[site.owner]) {
            site.repeated = true;
            visit(site);
            continue;
        }
        // An element bound to an owner that is no object or scroll gets that program
        // given here, once.
        if (site.owner < written.size()) written[site.owner] = true;
        visit(site);
    }
}

WorldDump dumpWorld(const Bytes &file) {
    WorldDump dump;
    const Result<World> read = readWorld(file);
    dump.readable = read.ok();
    if (!read) {
        dump.skipped = {read.message()};
        return dump;
    }
    const World &world = *read;
    dump.skipped = world.problems;
    dump.notes = world.notes;

    std::string &out = dump.text;
    // Programs make up most of a world, and their dump is a little longer than they are.
    out.reserve(file.size() + file.size() / 2);
    auto item = [&out](std::string_view text, bool always = false) {
        appendItem(out, text, always);
        out += kDumpLineEnd;
    };
    item("world: " + world.name + " (" + std::to_string(world.lastBoard + 1) + " boards)");

    for (const WorldBoard &wb : world.boards) {
        ++dump.boards;
        item("board header " + std::to_string(wb.index) + ": " + wb.board.name);
        visitPrograms(wb.board, wb.index, dump.skipped, dump.notes, [&](const ProgramSite &site) {
            const StatusElement &e = *site.status;
            if (site.repeated) {
                item("bound " + where(site.board, site.element, e, site.kind) + " uses the program of element " +
                     std::to_string(site.owner));
                return;
            }
            const std::vector<std::string_view> lines = lineViews(*site.program);
            // The cycle only where it is not the usual one: a dump of cycle-3 objects reads
            // as before, and a reader that knows no cycle takes the head as it always did.
            item("Object " + where(site.board, site.element, e, site.kind) +
                 (e.cycle != music::kSongCycle ? " cycle " + std::to_string(e.cycle) : std::string()));
            item("program: " + std::to_string(lines.size()) + " lines");
            // A line that reads like an item head is quoted, so the ripper takes it as a line.
            for (const std::string_view line : lines) item(line, beginsLikeDumpHead(line));
            item("end object");
            ++dump.programs;
            dump.lines += static_cast<int>(lines.size());
        });
    }
    return dump;
}

} // namespace cbx
