#pragma once
// Paints a piano roll: the window's view and the picture of the song share it.

#include "roll/rolllayout.h"
#include "roll/rollselection.h"

#include <QSize>

#include <optional>

class QPainter;

namespace cbx::roll {

struct RollLook {
    const RollSelection *selection = nullptr;
    int highlightLine = -2;         // code-list row drawn highlighted; -2 for none
    std::optional<double> playhead; // tick
    int dragRows = 0;               // selected notes drawn this many rows up
    int lineNumberBase = 0;         // added to the rows in the line marks' labels
};

void paintRoll(QPainter &p, const RollSong &song, const RollLayout &layout, const RollLook &look, QSize size);

// Colours the tests read back from a painted picture.
namespace colours {
inline constexpr unsigned kNote = 0xff3060c0, kDrum = 0xff2a8a3a, kSelected = 0xffff8000, kHighlighted = 0xffe0c000,
                          kGhost = 0xffc03030, kGap = 0xfff3dcb8, kBackground = 0xfffbfbfb, kBlackKeyRow = 0xffeeeef2,
                          kPlayhead = 0xffe00000;
}

} // namespace cbx::roll
