/*
 * Picks the programs that hold music out of a dump's stream of items, numbers the files they are
 * saved under, and vets the game name those files and their folder take. The scanner is fed one
 * item at a time and keeps its state between calls: a program item opens a program, later items
 * pile up as its lines, and the next head or end item closes it and may hand the lines back. The
 * name functions turn a file name into a position and back into the counter's state, so both
 * directions must keep the same order of characters.
 */
#include "tools/ripscanner.h"

#include "common/ascii.h"
#include "zzt/music/oopline.h"

#include <array>

namespace cbx {

bool beginsWith(std::string_view text, std::string_view prefix, bool ignoreCase) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = ignoreCase ? asciiLower(text[i]) : text[i];
        const char b = ignoreCase ? asciiLower(prefix[i]) : prefix[i];
        if (a != b) return false;
    }
    return true;
}

// These are the beginnings that feed acts on when an item is unquoted, with the same case rules,
// so the two lists must change together.
bool beginsLikeDumpHead(std::string_view item) {
    return beginsWith(item, "program", true) || beginsWith(item, "Object", false) ||
           beginsWith(item, "end object", true) || beginsWith(item, "board header", true);
}

void RipScanner::reset() {
    inProgram_ = false;
    collected_.clear();
    headCycle_ = programCycle_ = givenCycle_ = music::kSongCycle;
}

namespace {
// The C of a head "Object ... cycle C", or the usual cycle when the head ends otherwise.
int cycleOfHead(std::string_view head) {
    constexpr std::string_view mark = " cycle ";
    // The last mark counts, since text earlier in the head may hold the same word.
    const std::size_t at = head.rfind(mark);
    if (at == std::string_view::npos) return music::kSongCycle;
    std::string_view digits = head.substr(at + mark.size());
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    // Five digits at most keep the sum below within an int; a lone minus sign leaves no digits and
    // also gives the usual cycle.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return music::kSongCycle;
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return negative ? -value : value;
}
} // namespace

std::optional<std::vector<std::string>> RipScanner::feed(const std::string &item, bool quoted) {
    // Quoted text is never structure: a program line that reads "end object" is collected here
    // instead of closing its program.
    if (quoted) {
        if (inProgram_) collected_.push_back(item);
        return std::nullopt;
    }
    const bool programItem = beginsWith(item, "program", true);
    const bool head = beginsWith(item, "Object", false);
    if (programItem && !inProgram_) {
        inProgram_ = true;
        // The cycle is taken over at the opening, because the head that closes this program
        // overwrites headCycle_ before the lines are given back.
        programCycle_ = headCycle_;
        headCycle_ = music::kSongCycle; // a program with no head of its own has the usual one
    }
    if (head) headCycle_ = cycleOfHead(item);
    if (!inProgram_) return std::nullopt;
    if (head || beginsWith(item, "end object", true) || beginsWith(item, "board header", true)) {
        inProgram_ = false;
        std::vector<std::string> lines;
        // The swap empties collected_ for the next program, whether or not this one holds music.
        lines.swap(collected_);
        for (const std::string &line : lines)
            if (music::startsWithPlay(line)) {
                givenCycle_ = programCycle_;
                return lines;
            }
        return std::nullopt;
    }
    if (!programItem) collected_.push_back(item);
    return std::nullopt;
}

std::string NameCounter::next(std::string &stemText) {
    ++code_;
    // After '9' (57) the code skips the punctuation up to 64 and goes on at 'A' (65).
    if (code_ >= 58 && code_ <= 64) code_ = 65;
    if (code_ > 90) {
        stemText += '2';
        code_ = 49;
    }
    return stemText + static_cast<char>(code_);
}

namespace {
constexpr std::size_t kNamesPerStem = 35; // 1 to 9, A to Z

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && beginsWith(a, b, true);
}
} // namespace

// Sets the counter on the last used name, so that next gives the one after it. Position 46 with
// "town" appends one "2" (46 / 35) and leaves 11, which is 'C'; next then gives "town2D".
void NameCounter::continueAfter(std::size_t position, std::string &stemText) {
    stemText.append(position / kNamesPerStem, '2');
    const auto at = static_cast<int>(position % kNamesPerStem);
    code_ = at < 9 ? '1' + at : 'A' + (at - 9);
}

std::optional<std::size_t> rippedNamePosition(std::string_view fileName, std::string_view gameName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view extension = fileName.substr(dot);
    bool known = false;
    for (const char *e : {".cbx", ".brd", ".txt"}) known = known || equalsIgnoringCase(extension, e);
    if (!known) return std::nullopt;
    const std::string_view stem = fileName.substr(0, dot);
    // The extra character guarantees that rest is not empty, which the size() - 1 and back() below
    // rely on.
    if (stem.size() < gameName.size() + 1 || !beginsWith(stem, gameName, true)) return std::nullopt;
    // After the game name: as many "2" as the stem grew, then the counter's character.
    const std::string_view rest = stem.substr(gameName.size());
    const std::string_view grown = rest.substr(0, rest.size() - 1);
    if (grown.find_first_not_of('2') != std::string_view::npos) return std::nullopt;
    const char c = asciiLower(rest.back());
    std::size_t at = 0;
    if (c >= '1' && c <= '9')
        at = static_cast<std::size_t>(c - '1');
    else if (c >= 'a' && c <= 'z')
        at = static_cast<std::size_t>(c - 'a') + 9;
    else
        return std::nullopt;
    // For "town2C.cbx" and "town", one grown "2" and 'c' at 11 give 35 + 11 = 46.
    return grown.size() * kNamesPerStem + at;
}

// The highest position wins whatever the order of the listing, so gaps in the numbering are not
// filled again. No matching name gives no position.
std::optional<std::size_t> lastRippedPosition(const std::vector<std::string> &fileNames, std::string_view gameName) {
    std::optional<std::size_t> last;
    for (const std::string &name : fileNames)
        if (auto at = rippedNamePosition(name, gameName); at && (!last || *at > *last)) last = at;
    return last;
}

Status checkGameName(std::string_view name) {
    const std::string tail = " It becomes the name of a folder inside \"ripped\".";
    if (name.empty()) return Status::failure("Please give the game a name." + tail);
    if (name == "." || name == "..") return Status::failure("The name of the game cannot be \".\" or \"..\"." + tail);
    for (char c : name) {
        // Unsigned, so that bytes above 127 are not negative and mistaken for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') return Status::failure("The name of the game cannot hold a / or \\." + tail);
        if (u < 32 || u == 127) return Status::failure("The name of the game cannot hold control characters." + tail);
        static constexpr std::string_view refused = ":*?\"<>|";
        if (refused.find(c) != std::string_view::npos)
            return Status::failure(std::string("The name of the game cannot hold the character ") + c + "." + tail);
    }
    if (name.back() == ' ' || name.back() == '.')
        return Status::failure("The name of the game cannot end with a blank or a dot." + tail);
    // Device names that Windows and DOS refuse as folder names, with or without extension.
    std::string stem;
    // Only the part before the first dot is compared, in upper case and without trailing blanks:
    // "con.old" gives "CON" and is refused, while "COM10" has five characters and passes.
    for (char c : name) {
        if (c == '.') break;
        stem += asciiUpper(c);
    }
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const std::array<std::string_view, 4> devices = {"CON", "PRN", "AUX", "NUL"};
    bool device = false;
    for (auto d : devices) device = device || stem == d;
    if (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
        stem[3] <= '9')
        device = true;
    if (device) return Status::failure("The name of the game cannot be a device name such as " + stem + "." + tail);
    return {};
}

} // namespace cbx
