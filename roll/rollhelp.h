#pragma once
// What the help texts say of the piano roll: its keys and mouse, one per line as Help >
// Keyboard and the readme list them, and what each of its colours means.

#include <string>
#include <vector>

namespace cbx::roll {

// "Alt+T                     triplet on / off", aligned as the main window's bindings.
const std::vector<std::string> &rollKeyBindings();

// The view's colours, 0xAARRGGBB.
namespace colours {
inline constexpr unsigned kNote = 0xff3060c0, kDrum = 0xff2a8a3a, kSelected = 0xffff8000, kHighlighted = 0xffe0c000,
                          kGhost = 0xffc03030, kGap = 0xfff3dcb8, kBackground = 0xfffbfbfb, kBlackKeyRow = 0xffeeeef2,
                          kPlayhead = 0xffe00000;
}

// The colours of the view, in the order a legend shows them.
struct LegendEntry {
    unsigned colour;
    const char *name;    // "note"
    const char *meaning; // what it tells, for the help page
};
const std::vector<LegendEntry> &rollLegend();

} // namespace cbx::roll
