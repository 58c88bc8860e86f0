#pragma once
// Paints a piano roll: the window's view and the picture of the song share it.

#include "roll/rollhelp.h"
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

} // namespace cbx::roll
