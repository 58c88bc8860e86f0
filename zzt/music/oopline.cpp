/*
 * Takes one ZZT-OOP line apart at a time and keeps no state between calls. Reading a word moves
 * the caller's index, so a command test reads the word first and then goes on from where it
 * stopped, to a number, to trailing blanks or to the next word. Tests that need no word compare
 * characters directly. An empty result, 0 or nullopt tells the caller that the line is of another
 * sort.
 */
#include "zzt/music/oopline.h"

#include "common/ascii.h"

#include <algorithm>

namespace cbx::music {

bool isWordChar(char c) {
    const char u = asciiUpper(c);
    return (u >= 'A' && u <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

bool isLabelChar(char c) {
    const char u = asciiUpper(c);
    return (u >= 'A' && u <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string readWord(std::string_view line, std::size_t &i) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::string word;
    // The blanks are already passed, but `i` stays on the digit: a caller that loops over words
    // must step past it itself, as findPlayStatement does.
    if (i < line.size() && line[i] >= '0' && line[i] <= '9') return word;
    for (; i < line.size() && isWordChar(line[i]); ++i)
        if (word.size() < kWordLength) word += asciiUpper(line[i]);
    return word;
}

std::string commandWord(std::string_view line) {
    if (line.empty() || line[0] != '#') return {};
    std::size_t i = 1;
    return readWord(line, i);
}

bool isCommand(std::string_view line, std::string_view word) {
    if (line.empty() || line[0] != '#') return false;
    std::size_t i = 1;
    if (readWord(line, i) != word) return false;
    for (; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t') return false;
    return true;
}

int cycleValue(std::string_view line) {
    if (line.empty() || line[0] != '#') return 0;
    std::size_t i = 1;
    if (readWord(line, i) != "CYCLE") return 0;
    while (i < line.size() && line[i] == ' ') ++i;
    // Stays 0 when no digit follows, so "#cycle" and "#cycle 0" give the same answer. Six digits
    // reach 999999 at most, which an int holds.
    int value = 0;
    // As ZZT, no more than six digits count.
    for (std::size_t digits = 0; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 6; ++i, ++digits)
        value = value * 10 + (line[i] - '0');
    return value;
}

int keepObjectCycle(std::vector<std::string> &lines, std::size_t at, int objectCycle) {
    if (objectCycle <= 0 || objectCycle == kSongCycle) return 0;
    at = std::min(at, lines.size());
    // A "#cycle 0" here does not count as setting a cycle: the new line still goes in, before it.
    if (at < lines.size() && cycleValue(lines[at]) > 0) return 0;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "#cycle " + std::to_string(objectCycle));
    return objectCycle;
}

std::string keptCycleNote(int cycle) {
    return "Its object runs at cycle " + std::to_string(cycle) + ": the song starts with #cycle " +
           std::to_string(cycle) + ", so that it plays as in its world.";
}

std::string labelOf(std::string_view line) {
    if (line.empty() || line[0] != ':') return {};
    std::string name;
    // Unlike readWord this keeps names longer than kWordLength whole, and it stops at a second
    // ':', so ":loop:x" gives LOOP.
    for (std::size_t i = 1; i < line.size() && isLabelChar(line[i]); ++i) name += asciiUpper(line[i]);
    return name;
}

std::optional<std::string_view> playArgument(std::string_view line) {
    if (line.size() < 5 || line[0] != '#') return std::nullopt;
    static constexpr std::string_view word = "PLAY";
    for (std::size_t k = 0; k < word.size(); ++k)
        if (asciiUpper(line[k + 1]) != word[k]) return std::nullopt;
    // ':' and digits are word characters too, so "#play:c" and "#play3" are turned down like
    // "#playing".
    if (line.size() > 5 && isWordChar(line[5])) return std::nullopt;
    // The blank after the word stays in the argument, which is a tail of `line`: the splitter
    // finds the head by taking its length off the line's.
    return line.substr(5);
}

std::optional<PlayStatement> findPlayStatement(std::string_view line) {
    std::size_t i = 0;
    // Moves: "/dir" or "?dir", several on a line; "cw", "ccw", "opp", "rndp" take another.
    while (i < line.size() && (line[i] == '/' || line[i] == '?')) {
        ++i;
        // In "/cw n?s#play c" CW takes N, then '?' takes S, and the argument begins at index 12.
        std::string word = readWord(line, i);
        while (word == "CW" || word == "CCW" || word == "OPP" || word == "RNDP") word = readWord(line, i);
    }
    if (i >= line.size() || line[i] != '#') return std::nullopt;
    ++i;
    std::string word = readWord(line, i);
    if (word == "THEN") word = readWord(line, i);
    if (word == "PLAY") return PlayStatement{i, true};
    if (word != "IF") return std::nullopt;
    // A condition, then the command, with or without its own '#'.
    while (i < line.size()) {
        // Conditions are not parsed, just read over word by word until PLAY turns up; stepping
        // over '#' lets "play" and "#play" match alike.
        if (line[i] == '#') {
            ++i;
            continue;
        }
        const std::size_t at = i;
        word = readWord(line, i);
        if (word == "PLAY") return PlayStatement{i, false};
        // readWord does not move on a digit or a punctuation mark; without this step the loop
        // would never end.
        if (i == at) ++i;
    }
    return std::nullopt;
}

bool isIdleLine(std::string_view line) {
    // Besides turning down half a move, an even length keeps line[i + 1] within the line.
    if (line.size() % 2) return false;
    for (std::size_t i = 0; i < line.size(); i += 2)
        if (line[i] != '/' || asciiLower(line[i + 1]) != 'i') return false;
    return true;
}

std::string sendNameWarning(std::string_view objectName) {
    const std::size_t start = objectName.find_first_not_of(' '); // ZZT skips blanks before a word
    if (start == std::string_view::npos) return "ZZT cannot #send to an object without a name.";
    if (objectName[start] >= '0' && objectName[start] <= '9')
        return "ZZT cannot #send to a name that begins with a digit.";
    std::size_t end = start;
    while (end < objectName.size() && isLabelChar(objectName[end])) ++end;
    if (end == start) return "ZZT reads no name here: use letters, digits and _ only.";
    // ':' ends a label but not a word, so it gets its own answer before the general case below.
    if (end < objectName.size() && objectName[end] == ':') return "ZZT cannot #send to a name with \":\" in it.";
    std::string word;
    for (std::size_t i = start; i < end && word.size() < kWordLength; ++i) word += asciiUpper(objectName[i]);
    if (objectName.find_first_not_of(' ', end) != std::string_view::npos)
        return "ZZT reads this name as \"" + word + "\" (letters, digits and _ only): only #send " + word +
               ":label reaches it.";
    // The sender's word "NAME:label" is cut after kWordLength characters like any other word.
    const std::size_t length = end - start;
    // A name of 16 characters leaves 20 - 16 - 1 = 3 and is warned about, one of 15 leaves 4 and
    // passes. The comparison keeps the unsigned subtraction from wrapping for names of 19 or more.
    const std::size_t room = length + 1 < kWordLength ? kWordLength - length - 1 : 0;
    const std::string cut = "ZZT reads 20 characters of #send " + word + ":label: this name leaves ";
    if (room == 0) return cut + "none for the label.";
    if (room < 4) return cut + std::to_string(room) + " for the label.";
    return {};
}

bool startsWithPlay(std::string_view line) {
    static constexpr std::string_view play = "#play";
    if (line.size() < play.size()) return false;
    for (std::size_t i = 0; i < play.size(); ++i)
        if (asciiLower(line[i]) != play[i]) return false;
    return true;
}

} // namespace cbx::music
