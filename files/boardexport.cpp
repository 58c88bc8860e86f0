/*
 * Builds a ZZT board file around an object program and refuses what a board cannot hold.
 * writeBoardFile() checks the program's length, then that the target is not the template, then the
 * template's size, and only after that lets patchBoardTemplate() build the whole board in memory.
 * The name helpers at the end reduce a file stem to characters that a board import takes.
 */
#include "files/boardexport.h"

#include "common/fileio.h"
#include "zzt/board.h"

#include <algorithm>

namespace cbx {

using namespace boardexport;

namespace {
std::string withThousands(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: 19639 has three left at i =
        // 2, which gives 19,639.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
} // namespace

Bytes patchBoardTemplate(const Bytes &templ, std::string_view program) {
    Bytes out;
    out.reserve(kProgramAt + program.size());
    out.assign(templ.begin(), templ.begin() + static_cast<std::ptrdiff_t>(std::min(templ.size(), kProgramAt)));
    // Zeros fill up a template that is too short, so the program starts at 363 in any case.
    out.resize(kProgramAt, 0);
    // The 16-bit casts here and below rely on the caller having kept to kMaxProgram. A program of
    // 100 characters stores 461 here and 100 at 353.
    ByteWriter(out, kSizeWordAt).u16(static_cast<std::uint16_t>(program.size() + kSizeWordBase));
    ByteWriter(out, kProgramLengthAt).u16(static_cast<std::uint16_t>(program.size()));
    ByteWriter(out, kProgramAt).text(program);
    return out;
}

Status boardRoom(std::size_t length) {
    if (length <= kMaxProgram) return Status();
    return Status::failure("The object program is " + withThousands(length) +
                           " characters long; a ZZT board can hold at most " + withThousands(kMaxProgram) +
                           " (ZZT's limit is 20,000 bytes of board data).");
}

Status boardRoomForText(std::string_view text) {
    // Taking off the LFs leaves one CR per line: "@a" with CR LF is 4 characters in the text and 3
    // on a board.
    return boardRoom(text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
}

Status writeBoardFile(const std::filesystem::path &templatePath, const std::filesystem::path &target,
                      std::string_view program, FileLayer &files) {
    if (const Status room = boardRoom(program.size()); !room)
        return Status::failure(room.message() + " Shorten the song and export again.");
    std::error_code ec;
    // A target that does not exist yet sets ec and gives false instead of throwing, so a new file
    // passes.
    if (std::filesystem::equivalent(templatePath, target, ec))
        return Status::failure("\"" + target.string() + "\" is the board template itself; choose another name.");
    // Any board file, so that one of the wrong size is named as such.
    auto templ = readFile(templatePath, zzt::kMaxBoardFileBytes);
    if (!templ)
        return Status::failure("Could not read the board template \"" + templatePath.string() +
                               "\": " + templ.message() + ".");
    if (templ->size() != kTemplateSize)
        return Status::failure("The board template \"" + templatePath.string() + "\" is damaged: it holds " +
                               std::to_string(templ->size()) + " bytes instead of " + std::to_string(kTemplateSize) +
                               ".");
    // The copy and its patches in one write that replaces the target whole.
    const Bytes board = patchBoardTemplate(*templ, program);
    if (Status written = writeFileTruncated(target, asChars(board), files); !written)
        return Status::failure("Could not write \"" + target.string() + "\": " + written.message() + ".");
    return {};
}

namespace {
bool boardNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}
} // namespace

bool isZztBoardName(const std::string &stem) {
    return !stem.empty() && stem.size() <= 8 && std::all_of(stem.begin(), stem.end(), boardNameChar);
}

std::string zztBoardName(const std::string &stem) {
    std::string name;
    // The limit counts the characters kept, not those read: "my song no.1" becomes "mysongno".
    for (char c : stem)
        if (boardNameChar(c) && name.size() < 8) name += c;
    return name.empty() ? std::string("SONG") : name;
}

} // namespace cbx
