#include "tools/worlddump.h"

#include "tools/dumptext.h"
#include "tools/ripscanner.h"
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
    return std::to_string(index) + ": " + kind + " on board " + std::to_string(board) + " at x " +
           std::to_string(e.x) + " y " + std::to_string(e.y);
}

// The index of the element whose own program `program` is.
std::size_t ownerIndex(const Board &board, const std::string *program) {
    for (std::size_t k = 0; k < board.elements.size(); ++k)
        if (&board.elements[k].program == program) return k;
    return board.elements.size();
}

// What the ripper's reading would make of a line, when it is not simply a line.
const char *misreadAs(const std::string &line) {
    if (beginsWith(line, "program", true)) return "begins with \"program\": the ripper drops it";
    if (beginsWith(line, "Object", false) || beginsWith(line, "end object", true) ||
        beginsWith(line, "board header", true))
        return "begins like an item that ends a program: the ripper ends the program there";
    return nullptr;
}
} // namespace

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

    std::string &out = dump.text;
    auto item = [&out](std::string_view text) {
        out += quoteItem(text);
        out += kDumpLineEnd;
    };
    item("world: " + world.name + " (" + std::to_string(world.lastBoard + 1) + " boards)");

    for (const WorldBoard &wb : world.boards) {
        const Board &board = wb.board;
        ++dump.boards;
        item("board header " + std::to_string(wb.index) + ": " + board.name);
        std::vector<bool> written(board.elements.size(), false);
        for (std::size_t i = 0; i < board.elements.size(); ++i) {
            const StatusElement &e = board.elements[i];
            const std::string at = "board " + std::to_string(wb.index) + ", element " + std::to_string(i);
            const char *kind = kindOf(board.tileAt(e.x, e.y).element);
            if (!kind) {
                if (e.programLength != 0)
                    dump.notes.push_back(at + (e.programLength > 0 ? " has a program" : " is bound") +
                                         " but stands on no object or scroll: ignored");
                continue;
            }
            if (e.programLength == 0) continue;
            const std::string *program = programOf(board, i);
            if (!program) {
                dump.skipped.push_back(at + " (" + kind + ") is bound to element " +
                                       std::to_string(-static_cast<int>(e.programLength)) +
                                       ", which gives it no program: skipped");
                continue;
            }
            const std::size_t owner = ownerIndex(board, program);
            if (owner != i && owner < written.size() && written[owner]) {
                item("bound " + where(wb.index, i, e, kind) + " uses the program of element " +
                     std::to_string(owner));
                continue;
            }
            if (owner < written.size()) written[owner] = true;
            // An element bound to an owner that is no object or scroll gets that program
            // written here, once.
            const std::vector<std::string> lines = programLines(*program);
            item("Object " + where(wb.index, i, e, kind));
            item("program: " + std::to_string(lines.size()) + " lines");
            for (std::size_t n = 0; n < lines.size(); ++n) {
                item(lines[n]);
                if (const char *why = misreadAs(lines[n]))
                    dump.notes.push_back(at + ", line " + std::to_string(n + 1) + " " + why);
            }
            item("end object");
            ++dump.programs;
            dump.lines += static_cast<int>(lines.size());
        }
    }
    return dump;
}

} // namespace cbx
