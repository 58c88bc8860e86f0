/*
 * Holds the tool buttons and joins a button's text to the front or back of the edit box's text,
 * unless the result would pass the line limit. A refusal returns the box unchanged along with the
 * message, so a caller can take the outcome's text in both cases.
 */
#include "tools/codelinerules.h"

#include "editor/editorstate.h"

#include <cstring>

namespace cbx {

// The name is more than a label: applyToolButton picks its wording by comparing it with
// "Command7".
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
    // Exactly 40 still passes: "/i" fits a box of 38 characters and is refused at 39.
    if (n + std::strlen(button.text) > kCodeLineLimit) {
        // The idle button has always worded its message a little differently.
        const bool idle = std::strcmp(button.name, "Command7") == 0;
        return {box, Status::failure(std::string("A line of code can't exceed 40 characters. Your line ") +
                                     (idle ? "contains " : "already contains ") + std::to_string(n) +
                                     " characters. This action was ignored.")};
    }
    return {button.before ? button.text + box : box + button.text, {}};
}

} // namespace cbx
