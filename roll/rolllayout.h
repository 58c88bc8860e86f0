#pragma once
// Where the piano roll draws things, in pixels of its view: time across (ticks, with a
// ruler on top), pitch up (one row a semitone, the key names on the left), the drums in a
// lane of their own at the bottom.

#include "roll/rollsong.h"

#include <cstdint>
#include <optional>

namespace cbx::roll {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

inline constexpr double kMinZoom = 0.25, kMaxZoom = 32, kDefaultZoom = 4; // pixels a tick

struct RollLayout {
    double zoom = kDefaultZoom;
    int rowHeight = 7;
    int drumRowHeight = 6;
    int keysWidth = 38;
    int rulerHeight = 18;
    int lowRow = 12, highRow = 71;
    double scrollX = 0, scrollY = 0; // content pixels scrolled out at the left and the top

    void fit(const RollSong &song) {
        lowRow = song.lowRow;
        highRow = song.highRow;
    }
    int pitchRows() const { return highRow - lowRow + 1; }
    double laneTop() const { return pitchRows() * rowHeight; } // content y of the drum lane
    double contentHeight() const { return laneTop() + kDrums * drumRowHeight; }
    double contentWidth(std::int64_t endTick) const { return static_cast<double>(endTick + 8) * zoom; }

    double xOfTick(double tick) const { return keysWidth + tick * zoom - scrollX; }
    double tickAt(double x) const { return (x - keysWidth + scrollX) / zoom; }
    double yOfRow(int row) const { return rulerHeight + (highRow - row) * rowHeight - scrollY; }
    double yOfDrum(int drum) const { return rulerHeight + laneTop() + drum * drumRowHeight - scrollY; }

    Box barBox(const Bar &bar) const;
    // A pitch (octave * 12 + semitone) at a height of the view; none over the ruler or the drums.
    std::optional<int> pitchAt(double y) const;
    std::optional<int> drumAt(double y) const;
    // The bar under a point of the view, not a ghost; the one drawn last wins.
    std::optional<std::size_t> barAt(const RollSong &song, double x, double y) const;
    // Every bar that meets a rectangle of the view, ghosts left out.
    std::vector<std::size_t> barsIn(const RollSong &song, const Box &box) const;
};

} // namespace cbx::roll
