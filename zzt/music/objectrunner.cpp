/*
 * Interprets a music object's program, held as one text with a CR after each line. runTurn() runs
 * instructions from pos_ until one ends the turn, the command limit is reached or the program
 * stops; runInstruction() goes by the first character and hands '#' lines to runCommands(). Jumps
 * just move pos_, and -1 there means stopped for good. The listener is told of plays, restarts and
 * stops. furthest_ records how much of the text has had a say so far, so that a caller can tell
 * which changes matter.
 */
#include "zzt/music/objectrunner.h"

#include "common/ascii.h"
#include "zzt/music/oopline.h"

#include <algorithm>
#include <cctype>

namespace cbx::music {

namespace {

// The program is read as one stream across its lines, a character at a time, as ZZT does;
// what makes a word and a label is the line reader's.
unsigned char upper(unsigned char c) { return static_cast<unsigned char>(asciiUpper(static_cast<char>(c))); }
bool isWordChar(unsigned char c) { return music::isWordChar(static_cast<char>(c)); }
bool isLabelChar(unsigned char c) { return music::isLabelChar(static_cast<char>(c)); }

} // namespace

// Builds the text and its indexes, all in rising order for the binary searches. The lines "@a",
// "#play c", ":x" give starts 0, 3, 11, breaks 2, 10, 13 and one label site, 10: the CR before
// ":x". A label on the very first line has no CR before it and is no site.
void ObjectRunner::readProgram(const std::vector<std::string> &lines) {
    text_.clear();
    lineStarts_.clear();
    breaks_.clear();
    labelSites_.clear();
    sitesByName_.clear();
    std::size_t size = 0;
    for (const std::string &line : lines) size += line.size() + 1;
    text_.reserve(size);
    lineStarts_.reserve(lines.size());
    breaks_.reserve(lines.size());
    // Both marks count, because #zap and #restore turn one into the other while the sites stay.
    const auto isLabel = [](char c) { return c == ':' || c == '\''; };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string &line = lines[n];
        const std::size_t at = text_.size();
        lineStarts_.push_back(static_cast<int>(at));
        text_ += line;
        text_ += '\r';
        // A CR or NUL inside a line breaks it too (rare: those lines are read a character at
        // a time); the CR that ends it starts a label when the next line begins with one.
        if (line.find('\r') != std::string::npos || line.find('\0') != std::string::npos)
            for (std::size_t i = at; i < at + line.size(); ++i) {
                if (text_[i] == '\r' || text_[i] == '\0') breaks_.push_back(static_cast<int>(i));
                // i + 1 stays inside the text, since the line's own CR has already been added.
                if (text_[i] == '\r' && isLabel(text_[i + 1])) labelSites_.push_back(static_cast<int>(i));
            }
        breaks_.push_back(static_cast<int>(at + line.size()));
        if (n + 1 < lines.size() && !lines[n + 1].empty() && isLabel(lines[n + 1][0]))
            labelSites_.push_back(static_cast<int>(at + line.size()));
    }
}

// Position, flags, counters and cycle carry on, so the new text must match the old one as far as
// it was read. Marks changed by #zap are lost.
void ObjectRunner::replaceProgram(const std::vector<std::string> &lines) { readProgram(lines); }

// Swapping with empty ones gives the memory back, which clear() need not do. Ask furthestLine()
// before this, as it gives 0 afterwards.
void ObjectRunner::dropProgram() {
    for (auto *v : {&lineStarts_, &breaks_, &labelSites_}) std::vector<int>().swap(*v);
    std::string().swap(text_);
    sitesByName_.clear();
}

ObjectRunner::ObjectRunner(const std::vector<std::string> &lines, int cycle) : cycle_(cycle < 0 ? 0 : cycle) {
    readProgram(lines);
    counters_ = {{"HEALTH", 100}, {"AMMO", 0}, {"GEMS", 0}, {"TORCHES", 0}, {"SCORE", 0}, {"TIME", 0}};
    // The object's name: the word after '@' on the first line.
    if (!text_.empty() && text_[0] == '@') {
        // Past the '@'. The position goes back to 0 for the first turn, but furthest_ keeps what
        // the name took, as the name depends on it.
        pos_ = 1;
        name_ = readWord();
        pos_ = 0;
    }
}

// furthest_ is one past the last character read. Once it reaches the end of the text the answer is
// the number of lines, one more than the last index, because even a line added at the end could
// then matter.
int ObjectRunner::furthestLine() const {
    if (furthest_ >= static_cast<int>(text_.size())) return static_cast<int>(lineStarts_.size());
    return std::max(lineAt(furthest_ - 1), 0);
}

int ObjectRunner::lineAt(int position) const {
    if (position < 0 || lineStarts_.empty()) return -1;
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return static_cast<int>(it - lineStarts_.begin()) - 1;
}

void ObjectRunner::readChar() {
    if (pos_ >= 0 && pos_ < static_cast<int>(text_.size())) {
        ch_ = static_cast<unsigned char>(text_[static_cast<std::size_t>(pos_)]);
        ++pos_;
        furthest_ = std::max(furthest_, pos_);
    } else {
        ch_ = 0;
    }
}

// Skips blanks and gives the word in capitals, empty when it begins with a digit. Characters
// beyond kWordLength are read but not kept. The character that ended the word is put back for the
// next read.
std::string ObjectRunner::readWord() {
    std::string word;
    do readChar();
    while (ch_ == ' ');
    unsigned char c = upper(ch_);
    if (c < '0' || c > '9') {
        while (isWordChar(c)) {
            if (word.size() < kWordLength) word += static_cast<char>(c);
            readChar();
            c = upper(ch_);
        }
    }
    if (pos_ > 0) --pos_;
    return word;
}

// Gives -1 when there is no digit. Six digits at most are kept, so stoi cannot overflow: 1234567
// gives 123456.
int ObjectRunner::readValue() {
    std::string digits;
    do readChar();
    while (ch_ == ' ');
    while (ch_ >= '0' && ch_ <= '9') {
        if (digits.size() < 6) digits += static_cast<char>(ch_);
        readChar();
    }
    if (pos_ > 0) --pos_;
    return digits.empty() ? -1 : std::stoi(digits);
}

std::string ObjectRunner::readLineToEnd() {
    std::string s;
    readToLineEnd(&s);
    return s;
}

void ObjectRunner::skipLine() { readToLineEnd(nullptr); }

void ObjectRunner::readToLineEnd(std::string *keep) {
    // As reading on character by character up to a CR or a NUL would, without the walk:
    // a loop through a long line would otherwise read all of it every time round.
    const int size = static_cast<int>(text_.size());
    // A stopped program stays at -1 here, so skipping the line after #end or #die does no harm.
    if (pos_ < 0 || pos_ >= size) {
        ch_ = 0;
        return;
    }
    auto end = std::lower_bound(breaks_.begin(), breaks_.end(), pos_);
    const int at = end == breaks_.end() ? size : *end;
    // Only the kept text is limited to 255 characters; the position still moves past the whole
    // line.
    if (keep) keep->assign(text_, static_cast<std::size_t>(pos_), static_cast<std::size_t>(std::min(at - pos_, 255)));
    if (at < size) {
        ch_ = static_cast<unsigned char>(text_[static_cast<std::size_t>(at)]);
        pos_ = at + 1;
    } else {
        ch_ = 0;
        pos_ = size;
    }
    furthest_ = std::max(furthest_, pos_);
}

// Only checks that a direction is there and reads past it; where it points is not kept. CW, CCW,
// OPP and RNDP each need another direction after them, as in "cw opp n".
bool ObjectRunner::parseDirection(const std::string &word) {
    static const std::set<std::string> simple = {"N", "NORTH", "S",    "SOUTH", "E",   "EAST",  "W",    "WEST",
                                                 "I", "IDLE",  "SEEK", "FLOW",  "RND", "RNDNS", "RNDNE"};
    if (simple.count(word)) return true;
    if (word == "CW" || word == "CCW" || word == "OPP" || word == "RNDP") return parseDirection(readWord());
    return false;
}

bool ObjectRunner::checkCondition(const std::string &word) {
    if (word == "NOT") return !checkCondition(readWord());
    if (word == "ALLIGNED" || word == "CONTACT" || word == "ENERGIZED") return false;
    // The answer is fixed, but the direction must still be read, or it would be taken for the
    // command after the condition.
    if (word == "BLOCKED") {
        parseDirection(readWord());
        return false;
    }
    if (word == "ANY") {
        static const std::set<std::string> colours = {"BLUE", "GREEN", "CYAN", "RED", "PURPLE", "YELLOW", "WHITE"};
        std::string kind = readWord();
        // The colour is read past and not compared: "any red object" holds just as "any object"
        // does.
        if (colours.count(kind)) kind = readWord();
        return kind == "PLAYER" || kind == "OBJECT";
    }
    return flags_.count(word) > 0;
}

const std::vector<int> &ObjectRunner::sitesOf(const std::string &label) const {
    // A tight loop jumps to the same label 33 times a turn; remember where it can be.
    if (auto hit = sitesByName_.find(label); hit != sitesByName_.end()) return hit->second;
    // The entry is made before the search, so a name without any site is remembered too. Marks are
    // not looked at, which keeps it valid after a #zap.
    std::vector<int> &sites = sitesByName_[label];
    const std::size_t n = label.size();
    for (const int site : labelSites_) {
        // Case-insensitive, and the name must not run on into a longer word.
        const std::size_t from = static_cast<std::size_t>(site) + 2;
        if (from + n > text_.size()) continue;
        std::size_t i = 0;
        while (i < n &&
               upper(static_cast<unsigned char>(text_[from + i])) == upper(static_cast<unsigned char>(label[i])))
            ++i;
        if (i < n) continue;
        if (from + n < text_.size() && isLabelChar(static_cast<unsigned char>(text_[from + n]))) continue;
        sites.push_back(site);
    }
    return sites;
}

int ObjectRunner::findLabel(char mark, const std::string &label) const {
    for (const int site : sitesOf(label))
        if (text_[static_cast<std::size_t>(site) + 1] == mark) return site;
    return -1;
}

bool ObjectRunner::isSelf(const std::string &name) const {
    return name.empty() || name == "SELF" || name == "ALL" || (!name_.empty() && name == name_);
}

bool ObjectRunner::send(const std::string &target) {
    std::string name, label = target;
    if (auto colon = target.find(':'); colon != std::string::npos) {
        name = target.substr(0, colon);
        label = target.substr(colon + 1);
    }
    if (!isSelf(name)) return false;
    if (label == "RESTART") {
        pos_ = 0;
        return true;
    }
    const int at = findLabel(':', label);
    if (at < 0) return false;
    // The CR before the label: the next instruction is an empty line, and the one after it the
    // label itself.
    pos_ = at;
    return true;
}

void ObjectRunner::error(RunnerListener &listener, const std::string &message, int line) {
    pos_ = -1;
    listener.stopped(StopReason::Error, line, message);
}

int ObjectRunner::runTurn(RunnerListener &listener) {
    if (pos_ < 0) return 0;
    Turn turn{listener};
    for (;;) {
        // "#if x #play ..." reads its '#' as a new instruction, before the turn's checks.
        if (runInstruction(turn) == Next::Reread) continue;
        // Checked between instructions, so a chain of commands on one line can take the count past
        // the limit. Labels, comments and text cost nothing.
        if (turn.ended || turn.commands >= kCommandsPerTurn || pos_ < 0) break;
    }
    if (turn.endOfProgram && pos_ >= 0) {
        pos_ = -1;
        listener.stopped(StopReason::EndOfProgram, lineAt(static_cast<int>(text_.size()) - 1), {});
    }
    return turn.commands;
}

ObjectRunner::Next ObjectRunner::runInstruction(Turn &turn) {
    const int line = lineAt(pos_);
    readChar();
    Next next = Next::Stay;
    switch (ch_) {
    case ':':
    case '\'':
    case '@':
        next = Next::SkipLine; // label, comment or name
        break;
    case '/':
    case '?': runMove(turn, line); break;
    case '#': next = runCommands(turn, line); break;
    case '\r': break;
    case 0:
        turn.endOfProgram = true;
        turn.ended = true;
        break;
    default:
        readLineToEnd(); // text: shown by ZZT, no effect on the timing here
        break;
    }
    if (next == Next::SkipLine) skipLine();
    return next;
}

void ObjectRunner::runMove(Turn &turn, int line) {
    // The board is open, so a "/" move is never blocked and never retried.
    if (!parseDirection(readWord())) {
        error(turn.listener, "Bad direction", line);
        return;
    }
    // A CR right after the move belongs to it. Anything else is put back and runs next turn, so
    // "/n/n" takes two turns.
    readChar();
    if (ch_ != '\r') --pos_;
    turn.ended = true;
}

ObjectRunner::Next ObjectRunner::runCommands(Turn &turn, int line) {
    for (;;) {
        std::string word = readWord();
        if (word == "THEN") word = readWord();
        // In "#if x #play c" the word after the condition is empty, as '#' ends it at once. The
        // '#' was put back, and runInstruction() starts afresh from it.
        if (word.empty()) return Next::Reread;
        ++turn.commands;
        const Next next = runCommand(turn, word, line);
        if (next != Next::Chain) return next;
    }
}

// Stay means pos_ is already right, after a jump, a stop or a line read to its end; skipping then
// would lose a line. SkipLine ignores the rest of the line, and Chain runs it as a further
// command.
ObjectRunner::Next ObjectRunner::runCommand(Turn &turn, const std::string &word, int line) {
    RunnerListener &listener = turn.listener;
    if (word == "PLAY") {
        const std::string argument = readLineToEnd();
        listener.play(argument, line);
        return Next::Stay;
    }
    if (word == "IDLE") {
        turn.ended = true;
    } else if (word == "RESTART") {
        pos_ = 0;
        listener.restarted(line);
        return Next::Stay;
    } else if (word == "END") {
        pos_ = -1;
        ch_ = 0;
        listener.stopped(StopReason::EndCommand, line, {});
    } else if (word == "GO" || word == "TRY" || word == "SHOOT" || word == "THROWSTAR") {
        // Moves succeed and shots are fired: the turn ends.
        if (!parseDirection(readWord())) {
            error(listener, "Bad direction", line);
            return Next::Stay;
        }
        turn.ended = true;
    } else if (word == "WALK") {
        if (!parseDirection(readWord())) {
            error(listener, "Bad direction", line);
            return Next::Stay;
        }
    } else if (word == "SET") {
        flags_.insert(readWord());
    } else if (word == "CLEAR") {
        flags_.erase(readWord());
    } else if (word == "IF") {
        if (checkCondition(readWord())) return Next::Chain;
    } else if (word == "GIVE" || word == "TAKE") {
        if (giveOrTake(word == "GIVE")) return Next::Chain;
    } else if (word == "ENDGAME") {
        pos_ = -1;
        ch_ = 0;
        listener.stopped(StopReason::GameOver, line, {});
    } else if (word == "ZAP" || word == "RESTORE") {
        zapOrRestore(word == "ZAP");
    } else if (word == "SEND") {
        if (send(readWord())) return Next::Stay;
    } else if (word == "BECOME" || word == "DIE") {
        pos_ = -1;
        listener.stopped(StopReason::Gone, line, {});
    } else if (word == "CYCLE") {
        const int value = readValue();
        if (value > 0) cycle_ = value;
    } else if (word == "LOCK" || word == "UNLOCK" || word == "PUT" || word == "CHANGE" || word == "CHAR" ||
               word == "BIND") {
        // No effect on the music.
    } else if (send(word)) {
        return Next::Stay;
    } else if (word.find(':') == std::string::npos) {
        // A word with a colon is a message that reached no label of ours and is ignored; without
        // one it is neither command nor label.
        error(listener, "Bad command " + word, line);
        return Next::Stay;
    }
    return Next::SkipLine;
}

// True only when a #take asks for more than there is. With 3 gems, "#take gems 5 #play c" leaves
// the 3 and plays; with 5 it leaves 0 and skips the #play.
bool ObjectRunner::giveOrTake(bool give) {
    const std::string counter = readWord();
    const int value = readValue();
    auto it = counters_.find(counter);
    if (it == counters_.end() || value <= 0) return false;
    if (give)
        it->second += value;
    else if (it->second - value < 0)
        return true; // too little: the rest of the line runs
    else
        it->second -= value;
    return false;
}

void ObjectRunner::zapOrRestore(bool zap) {
    std::string label = readWord(), name;
    if (auto colon = label.find(':'); colon != std::string::npos) {
        name = label.substr(0, colon);
        label = label.substr(colon + 1);
    }
    if (!isSelf(name)) return; // another object's labels: nothing of ours changes
    // A mark may change anywhere in the program, read or not.
    furthest_ = static_cast<int>(text_.size());
    // Only the mark after the line break changes, so the label places stay as they are.
    if (zap) {
        // Only the first label still active is hidden. With two ":a" labels, one "#zap a" sends
        // "#a" to the second, and after another "#a" is a bad command.
        if (int at = findLabel(':', label); at >= 0) text_[static_cast<std::size_t>(at) + 1] = '\'';
    } else {
        // Unlike a zap this takes every site of the name, so an ordinary comment that begins with
        // it becomes a label too.
        for (const int site : sitesOf(label))
            if (text_[static_cast<std::size_t>(site) + 1] == '\'') text_[static_cast<std::size_t>(site) + 1] = ':';
    }
}

} // namespace cbx::music
