#include "files/boardexport.h"

#include <algorithm>

namespace cbx {

using namespace boardexport;

namespace {
std::string withThousands(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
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
    out.resize(kProgramAt, 0);
    writeU16(out, kSizeWordAt, static_cast<std::uint16_t>(program.size() + kSizeWordBase));
    writeU16(out, kProgramLengthAt, static_cast<std::uint16_t>(program.size()));
    writeText(out, kProgramAt, program);
    return out;
}

BoardWriteResult writeBoardFile(const std::filesystem::path &templatePath,
                                const std::filesystem::path &target, std::string_view program,
                                FileLayer &files) {
    BoardWriteResult result;
    if (program.size() > kMaxProgram) {
        result.tooLong = true;
        result.error = "The object program is " + withThousands(program.size()) +
                       " characters long; a ZZT board can hold at most " + withThousands(kMaxProgram) +
                       " (ZZT's limit is 20,000 bytes of board data). Shorten the song and export again.";
        return result;
    }
    std::error_code ec;
    if (std::filesystem::equivalent(templatePath, target, ec)) {
        result.error = "\"" + target.string() + "\" is the board template itself; choose another name.";
        return result;
    }
    auto templ = readFile(templatePath, ec);
    if (!templ) {
        result.error = "Could not read the board template \"" + templatePath.string() + "\": " +
                       describeError(ec) + ".";
        return result;
    }
    if (templ->size() != kTemplateSize) {
        result.error = "The board template \"" + templatePath.string() + "\" is damaged: it holds " +
                       std::to_string(templ->size()) + " bytes instead of " +
                       std::to_string(kTemplateSize) + ".";
        return result;
    }
    // The copy and its patches in one write that replaces the target whole.
    const Bytes board = patchBoardTemplate(*templ, program);
    if (!writeFileTruncated(target, std::string_view(reinterpret_cast<const char *>(board.data()), board.size()), ec, files)) {
        result.error = "Could not write \"" + target.string() + "\": " + describeError(ec) + ".";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace cbx
