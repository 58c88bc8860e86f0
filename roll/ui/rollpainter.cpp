/*
 * Draws one frame of the roll from the song, the layout and the look, and keeps nothing between
 * calls. The layout turns ticks and rows into pixels, and what lies out of sight is mostly
 * skipped. Painting order is depth: rows, drum lane, gaps, line marks, bars and playhead go inside
 * a clip that spares the ruler and the keys. The ruler, the playhead's triangle and the key column
 * follow, each over its own strip.
 */
#include "roll/ui/rollpainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace cbx::roll {

namespace {
bool blackKey(int row) {
    // The second modulo keeps rows below zero in range: row -2 gives -2, then 10, a black key.
    const int t = ((row % 12) + 12) % 12;
    return t == 1 || t == 3 || t == 6 || t == 8 || t == 10;
}
QColor rgb(unsigned c) { return QColor::fromRgba(c); }
} // namespace

void paintRoll(QPainter &p, const RollSong &song, const RollLayout &l, const RollLook &look, QSize size) {
    const int w = size.width(), h = size.height();
    p.fillRect(0, 0, w, h, rgb(colours::kBackground));
    // The ticks at the view's left and right edges, which bound every search below. The left one
    // stops at 0, and the right one has a tick to spare.
    const double fromTick = std::max(0.0, l.tickAt(l.keysWidth)), toTick = l.tickAt(w) + 1;
    p.setClipRect(l.keysWidth, l.rulerHeight, w - l.keysWidth, h - l.rulerHeight);

    // Rows: the black keys shaded, a line under every B.
    for (int row = l.lowRow; row <= l.highRow; ++row) {
        const double y = l.yOfRow(row);
        if (y + l.rowHeight < l.rulerHeight || y > h) continue;
        if (blackKey(row)) p.fillRect(QRectF(l.keysWidth, y, w, l.rowHeight), rgb(colours::kBlackKeyRow));
        // Rows divisible by 12 are the Cs. The line runs along the bottom edge of the C row, half
        // a pixel inside it, and so parts the octaves.
        if (row % 12 == 0) {
            p.setPen(QColor(0xc8, 0xc8, 0xd4));
            p.drawLine(QPointF(l.keysWidth, y + l.rowHeight - 0.5), QPointF(w, y + l.rowHeight - 0.5));
        }
    }
    const double lane = l.yOfDrum(0);
    p.fillRect(QRectF(l.keysWidth, lane, w, kDrums * l.drumRowHeight), QColor(0xf0, 0xf4, 0xee));
    p.setPen(QColor(0xa0, 0xa8, 0xa0));
    p.drawLine(QPointF(l.keysWidth, lane), QPointF(w, lane));

    // Where the music stops between lines, across the whole height.
    // Gaps and marks are in time order: only those in sight are looked at (a long song has
    // tens of thousands).
    const auto firstGap = std::partition_point(song.gaps.begin(), song.gaps.end(), [&](const Gap &g) {
        // Skips gaps that end before the left edge. The test is on the end, so a gap that began
        // out of sight but reaches into view is still painted.
        return static_cast<double>(g.tick + g.ticks) < fromTick;
    });
    for (auto g = firstGap; g != song.gaps.end() && static_cast<double>(g->tick) <= toTick; ++g) {
        const double x = l.xOfTick(static_cast<double>(g->tick));
        // At least one pixel wide, or a short gap would vanish when zoomed far out. The height
        // overshoots the picture and the clip cuts it.
        p.fillRect(QRectF(x, l.rulerHeight, std::max(1.0, static_cast<double>(g->ticks) * l.zoom), h),
                   rgb(colours::kGap));
    }

    // The marks where each line's notes begin.
    QFont small = p.font();
    small.setPixelSize(9);
    p.setFont(small);
    const auto firstMark = std::partition_point(song.marks.begin(), song.marks.end(), [&](const LineMark &m) {
        // Starts 40 ticks early: a mark just left of the edge may have a label that still reaches
        // into view.
        return static_cast<double>(m.tick) < fromTick - 40;
    });
    for (auto mark = firstMark; mark != song.marks.end() && static_cast<double>(mark->tick) <= toTick; ++mark) {
        const LineMark &m = *mark;
        // The half pixel centres the thin line on one pixel column instead of straddling two.
        const double x = std::floor(l.xOfTick(static_cast<double>(m.tick))) + 0.5;
        p.setPen(QColor(0x90, 0x90, 0xa8));
        p.drawLine(QPointF(x, l.rulerHeight), QPointF(x, h));
        p.setPen(QColor(0x50, 0x50, 0x70));
        // With a base of 1, row 0 is labelled "1". The current line has no row number to show, so
        // it gets a word.
        p.drawText(QPointF(x + 2, l.rulerHeight + 9),
                   m.line == kCurrentLine ? QStringLiteral("current") : QString::number(m.line + look.lineNumberBase));
    }

    // The bars.
    const auto [from, to] =
        song.barsBetween(static_cast<std::int64_t>(std::floor(fromTick)), static_cast<std::int64_t>(std::ceil(toTick)));
    QBrush hatch(rgb(colours::kGhost), Qt::BDiagPattern);
    for (std::size_t i = from; i < to; ++i) {
        const Bar &b = song.bars[i];
        Box box = l.barBox(b);
        // A ghost bar never counts as selected, even when its ref is in the selection.
        const bool selected = !b.ghost && look.selection && look.selection->contains(b.ref);
        // The drag is a preview: the song is unchanged and the box alone moves. With 2 rows of 8
        // pixels it goes up 16. Drums stay put. This comes before the visibility test, so a note
        // dragged into sight is drawn.
        if (selected && look.dragRows != 0 && !b.drum) box.y -= look.dragRows * l.rowHeight;
        if (box.y + box.h < l.rulerHeight || box.y > h) continue;
        const QRectF r(box.x, box.y, box.w, box.h);
        if (b.ghost) {
            p.fillRect(r, hatch);
            p.setPen(rgb(colours::kGhost));
            // A one-pixel outline reaches a pixel past its rectangle at the right and bottom, so
            // the rectangle is shrunk to keep it inside the bar.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            continue;
        }
        QColor fill = rgb(b.drum ? colours::kDrum : colours::kNote);
        // The last match wins: selected beats highlighted, which beats the plain note or drum
        // colour.
        if (b.ref.line == look.highlightLine) fill = rgb(colours::kHighlighted);
        if (selected) fill = rgb(colours::kSelected);
        p.fillRect(r, fill);
        // On a bar this narrow the outline would leave almost nothing of the fill, whose colour
        // tells its state.
        if (box.w > 3) {
            p.setPen(fill.darker(150));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

    if (look.playhead) {
        const double x = std::floor(l.xOfTick(*look.playhead)) + 0.5;
        p.setPen(QPen(rgb(colours::kPlayhead), 2));
        p.drawLine(QPointF(x, l.rulerHeight), QPointF(x, h));
    }
    // The ruler lies outside the clip used so far.
    p.setClipping(false);

    // The ruler: seconds across the top.
    p.fillRect(0, 0, w, l.rulerHeight, QColor(0xe4, 0xe4, 0xea));
    p.setPen(QColor(0x40, 0x40, 0x50));
    const double pxPerSecond = music::kTicksPerSecond * l.zoom;
    // Seconds between labels, grown until they are at least 48 pixels apart, then halved while
    // over 240, down to a quarter second. At 4 pixels a second it goes 1, 5, 10, 20 (80 pixels);
    // at 600 it goes 1, 0.5, 0.25.
    double step = 1;
    while (step * pxPerSecond < 48) step *= step < 5 ? 5 : 2;
    while (step > 0.25 && step * pxPerSecond > 240) step /= 2;
    // Rounded down to a multiple of the step, so labels keep to the same seconds while scrolling:
    // from 13 s with a step of 5, the first is 10 s. Those left of the keys' edge are skipped in
    // the loop.
    const double firstSecond = std::floor(music::tickToSeconds(static_cast<std::int64_t>(fromTick)) / step) * step;
    for (double s = firstSecond; s * music::kTicksPerSecond <= toTick; s += step) {
        const double x = l.xOfTick(s * music::kTicksPerSecond);
        if (x < l.keysWidth) continue;
        p.drawLine(QPointF(x, l.rulerHeight - 6), QPointF(x, l.rulerHeight));
        p.drawText(QPointF(x + 2, l.rulerHeight - 6), QStringLiteral("%1 s").arg(s));
    }
    // Drawn after the ruler, whose fill would cover it. No clip is set here, so the test on x
    // keeps it off the corner above the keys.
    if (look.playhead) {
        const double x = l.xOfTick(*look.playhead);
        if (x >= l.keysWidth) {
            const QPointF tri[] = {{x - 5, 0}, {x + 5, 0}, {x, 8}};
            p.setBrush(rgb(colours::kPlayhead));
            p.setPen(Qt::NoPen);
            p.drawPolygon(tri, 3);
            p.setBrush(Qt::NoBrush);
        }
    }

    // The keys at the side, and the drum lane's name.
    p.setClipRect(0, l.rulerHeight, l.keysWidth, h - l.rulerHeight);
    p.fillRect(0, l.rulerHeight, l.keysWidth, h, Qt::white);
    for (int row = l.lowRow; row <= l.highRow; ++row) {
        const double y = l.yOfRow(row);
        if (y + l.rowHeight < l.rulerHeight || y > h) continue;
        const QRectF key(0, y, l.keysWidth - 1, l.rowHeight);
        // Black keys take two thirds of the column's width.
        if (blackKey(row)) p.fillRect(key.adjusted(0, 0, -l.keysWidth / 3.0, 0), QColor(0x30, 0x30, 0x30));
        if (row % 12 == 0) {
            p.setPen(QColor(0x20, 0x20, 0x20));
            // The text box is 3 pixels taller above and 1 below than the row, to give the label
            // room when rows are thin. Row 24 reads "C2".
            p.drawText(QRectF(0, y - 3, l.keysWidth - 3, l.rowHeight + 4), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("C%1").arg(row / 12));
            p.setPen(QColor(0xb0, 0xb0, 0xb0));
            p.drawLine(QPointF(0, y + l.rowHeight - 0.5), QPointF(l.keysWidth, y + l.rowHeight - 0.5));
        }
    }
    // Painted after the keys, so it covers any that run down into the lane.
    p.fillRect(QRectF(0, lane, l.keysWidth, kDrums * l.drumRowHeight), QColor(0xdc, 0xe8, 0xd8));
    p.setPen(QColor(0x20, 0x40, 0x20));
    p.drawText(QRectF(0, lane, l.keysWidth - 3, kDrums * l.drumRowHeight), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("drums"));
    p.setClipping(false);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawLine(QPointF(l.keysWidth - 0.5, 0), QPointF(l.keysWidth - 0.5, h));
}

} // namespace cbx::roll
