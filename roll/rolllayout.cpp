/*
 * Turns ticks and rows into pixels of the view and back. The drawing direction subtracts the
 * scroll offsets and the reading direction adds them, and the two must stay inverse for clicks to
 * land on what is drawn. Hit tests take candidates from the song's tick-sorted bars, skip ghosts
 * and settle each by its box.
 */
#include "roll/rolllayout.h"

#include <algorithm>
#include <cmath>

namespace cbx::roll {

Box RollLayout::barBox(const Bar &bar) const {
    const double x = xOfTick(static_cast<double>(bar.tick));
    // At least a pixel wide, so that the shortest note at the smallest zoom still shows.
    const double w = std::max(1.0, bar.ticks * zoom);
    if (bar.drum) return {x, yOfDrum(bar.row), w, static_cast<double>(drumRowHeight)};
    return {x, yOfRow(bar.row), w, static_cast<double>(rowHeight)};
}

std::optional<int> RollLayout::pitchAt(double y) const {
    const double inside = y - rulerHeight + scrollY;
    // The ruler needs its own test: with scrollY at 50, y = 5 gives inside = 37, which would pass
    // for a row.
    if (y < rulerHeight || inside < 0 || inside >= laneTop()) return std::nullopt;
    return highRow - static_cast<int>(std::floor(inside / rowHeight));
}

std::optional<int> RollLayout::drumAt(double y) const {
    const double inside = y - rulerHeight + scrollY - laneTop();
    if (y < rulerHeight || inside < 0 || inside >= kDrums * drumRowHeight) return std::nullopt;
    return static_cast<int>(std::floor(inside / drumRowHeight));
}

std::optional<std::size_t> RollLayout::barAt(const RollSong &song, double x, double y) const {
    const double t = tickAt(x);
    const auto [from, to] =
        song.barsBetween(static_cast<std::int64_t>(std::floor(t)), static_cast<std::int64_t>(std::floor(t)) + 2);
    std::optional<std::size_t> hit;
    for (std::size_t i = from; i < to; ++i)
        if (!song.bars[i].ghost && barBox(song.bars[i]).contains(x, y)) hit = i;
    return hit;
}

std::vector<std::size_t> RollLayout::barsIn(const RollSong &song, const Box &box) const {
    std::vector<std::size_t> out;
    const auto [from, to] = song.barsBetween(static_cast<std::int64_t>(std::floor(tickAt(box.x))),
                                             static_cast<std::int64_t>(std::ceil(tickAt(box.x + box.w))) + 1);
    for (std::size_t i = from; i < to; ++i) {
        if (song.bars[i].ghost) continue;
        const Box b = barBox(song.bars[i]);
        // Strict on every side, so boxes that merely touch do not meet, while a box of no size
        // strictly inside a bar does.
        if (b.x < box.x + box.w && box.x < b.x + b.w && b.y < box.y + box.h && box.y < b.y + b.h) out.push_back(i);
    }
    return out;
}

} // namespace cbx::roll
