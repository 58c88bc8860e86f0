#pragma once
// The manual code editor's tool buttons and the 40-character rule they enforce.

#include "common/result.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace cbx {

inline constexpr std::size_t kCodeLineLimit = 40; // only the tool buttons enforce it
inline constexpr int kEditBoxLength = 42;         // what the edit box shows at once
inline constexpr const char *kImpossibleTitle = "Impossible action";

struct ToolButton {
    const char *name; // Command5 .. Command19
    const char *caption;
    const char *text; // what the button inserts, trailing blanks included
    bool before;      // inserted before the box's text, else after it
};

// Three rows of five, left to right.
extern const std::array<ToolButton, 15> kToolButtons;

struct ToolOutcome {
    std::string text; // the edit box afterwards
    Status status;    // refused, saying why: the box stays as it was
};

// A tool button on the edit box's text.
ToolOutcome applyToolButton(const ToolButton &button, const std::string &box);

// What the line at `at` of `song` becomes in the code list: itself when it fits a line of
// a song file, else the #PLAY lines the long one splits into, when the song then plays the
// same. Refused, saying why, when it cannot be split so: a line is never cut.
Result<std::vector<std::string>> codeLinesFor(const std::vector<std::string> &song, std::size_t at);

} // namespace cbx
