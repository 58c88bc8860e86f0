/*
 * Holds the rules for changing a line of code: what a tool button adds to the edit box, and how a
 * line too long for the code list becomes several. Both refuse with a message instead of cutting
 * text. A split is accepted only if the song analysis finds the same music before and after it.
 */
#include "tools/codelinerules.h"

#include "editor/editor.h"
#include "editor/editorstate.h"
#include "zzt/music/analysis.h"
#include "zzt/music/playsplit.h"

#include <cstring>

namespace cbx {

// The last value puts the text before the box's content (true) or after it (false): "#CYCLE "
// before "5" gives "#CYCLE 5", while "/i" after "/i" gives "/i/i".
const std::array<ToolButton, 15> kToolButtons = {{
    {"Command5", "#Play", kFreshLine, true},
    {"Command6", "Comment", "' ", true},
    {"Command7", "Idle", "/i", false},
    {"Command8", "Label", ":", true},
    {"Command9", "#Send", "#SEND ", false},
    {"Command10", "#Set", "#SET ", false},
    {"Command11", "#Clear", "#CLEAR ", false},
    {"Command12", "#If", "#IF ", true},
    {"Command13", "#Cycle", "#CYCLE ", true},
    {"Command14", "#End", "#END", false},
    {"Command15", "Restart", "#RESTART", false},
    {"Command16", "#Zap", "#ZAP ", false},
    {"Command17", "#Restore", "#RESTORE ", false},
    {"Command18", "#Lock", "#LOCK", false},
    {"Command19", "#Unlock", "#UNLOCK", false},
}};

ToolOutcome applyToolButton(const ToolButton &button, const std::string &box) {
    const std::size_t n = box.size();
    // The length after the change counts, and reaching the limit exactly is allowed. On refusal
    // the box comes back unchanged, and the message names its present length, not the one it would
    // have had.
    if (n + std::strlen(button.text) > kCodeLineLimit) {
        // The idle button has always worded its message a little differently.
        const bool idle = std::strcmp(button.name, "Command7") == 0;
        return {box, Status::failure(std::string("A line of code can't exceed 40 characters. Your line ") +
                                     (idle ? "contains " : "already contains ") + std::to_string(n) +
                                     " characters. This action was ignored.")};
    }
    return {button.before ? button.text + box : box + button.text, {}};
}

namespace {
// Equal counts are checked first, so the loop can index both lists. Drops are compared by number
// only.
bool sameMusic(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    const music::SongAnalysis x = music::analyzeSong(a), y = music::analyzeSong(b);
    if (x.notes.size() != y.notes.size() || x.drops.size() != y.drops.size()) return false;
    for (std::size_t i = 0; i < x.notes.size(); ++i)
        if (x.notes[i].tick != y.notes[i].tick || x.notes[i].ticks != y.notes[i].ticks ||
            x.notes[i].note != y.notes[i].note)
            return false;
    return true;
}
} // namespace

// Returns the lines to put in place of line `at` and leaves the song itself alone; a line that
// fits comes back as it is. at() throws if the index is outside the song.
Result<std::vector<std::string>> codeLinesFor(const std::vector<std::string> &song, std::size_t at) {
    const std::string &line = song.at(at);
    if (line.size() <= kLineRoom) return std::vector<std::string>{line};
    const std::string said = "This line has " + std::to_string(line.size()) + " characters and a code line holds " +
                             std::to_string(kLineRoom) + ": ";
    std::vector<std::string> pieces = music::splitPlayLine(line, kLineRoom);
    if (pieces.empty())
        return Status::failure(said + "only a #PLAY line can be split into shorter ones. Shorten it; the code "
                                      "list was left as it was.");
    // Builds the whole song with the pieces in place, so a shift in later lines is noticed too: 5
    // lines with one split in 3 make 7.
    std::vector<std::string> split(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(at));
    split.insert(split.end(), pieces.begin(), pieces.end());
    split.insert(split.end(), song.begin() + static_cast<std::ptrdiff_t>(at) + 1, song.end());
    if (!sameMusic(song, split))
        return Status::failure(said + "split into shorter #PLAY lines it would play differently in ZZT. Shorten "
                                      "it; the code list was left as it was.");
    return pieces;
}

} // namespace cbx
