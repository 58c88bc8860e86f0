/*
 * Paints each tool picture with vector calls on a transparent square and wraps it in an icon.
 * draw() picks the picture by name, and the small helpers above it draw the shapes that several
 * pictures share. The helpers leave their own pen, brush or font set on the painter, so a branch
 * sets its own again before it goes on drawing.
 */
#include "app/ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace cbx {

namespace {
// The coordinates below are written for this square; a larger value would add empty space, not a
// larger picture.
constexpr int kSize = 32;

// A sheet with its upper right corner cut from (20,3) to (26,9); the polyline then draws the fold
// inside that cut.
void page(QPainter &p, const QColor &fill) {
    QPolygonF sheet{{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}};
    p.setPen(QPen(QColor(40, 40, 60), 1.5));
    p.setBrush(fill);
    p.drawPolygon(sheet);
    p.drawPolyline(QPolygonF{{20, 3}, {20, 9}, {26, 9}});
}

// `at` is the centre of the note head. For {14, 22} the head covers x 10.5 to 17.5, the stem rises
// at x = 17 from y 22 to 11, and the flag ends at (21, 14), so a note needs about 11 pixels free
// above it.
void note(QPainter &p, QPointF at, const QColor &c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(at.x() - 3.5, at.y() - 2.5, 7, 5));
    p.setPen(QPen(c, 1.6));
    p.drawLine(QPointF(at.x() + 3, at.y()), QPointF(at.x() + 3, at.y() - 11));
    p.drawLine(QPointF(at.x() + 3, at.y() - 11), QPointF(at.x() + 7, at.y() - 8));
}

void label(QPainter &p, const QString &text, const QColor &c, QRectF r = QRectF(6, 17, 21, 11)) {
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

// The down arrow is the up arrow mirrored at y = 16: the tip goes from 4 to 28 and the shoulders
// from 18 to 14.
void arrow(QPainter &p, bool up, const QColor &c) {
    p.setPen(QPen(c.darker(150), 1.5));
    p.setBrush(c);
    QPolygonF a = up ? QPolygonF{{16, 4}, {28, 18}, {21, 18}, {21, 28}, {11, 28}, {11, 18}, {4, 18}}
                     : QPolygonF{{16, 28}, {28, 14}, {21, 14}, {21, 4}, {11, 4}, {11, 14}, {4, 14}};
    p.drawPolygon(a);
}

// A name that matches no branch gets the program icon, so a misspelt one shows a wrong picture
// rather than none.
QPixmap draw(const QString &name) {
    QPixmap pm(kSize, kSize);
    // A new pixmap's contents are undefined until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 30, 90), zzt(0, 0, 170);
    if (name == QLatin1String("newsong")) {
        page(p, Qt::white);
        note(p, {14, 22}, ink);
        p.setPen(QPen(QColor(230, 160, 0), 2));
        p.drawLine(QPointF(24, 20), QPointF(30, 26));
        p.drawLine(QPointF(30, 20), QPointF(24, 26));
    } else if (name == QLatin1String("Loadsong")) {
        p.setPen(QPen(QColor(120, 80, 0), 1.5));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(3, 10, 26, 18));
        p.setBrush(QColor(255, 225, 130));
        p.drawPolygon(QPolygonF{{3, 28}, {8, 15}, {31, 15}, {29, 28}});
        note(p, {17, 25}, ink);
    } else if (name == QLatin1String("saveascbx")) {
        p.setPen(QPen(QColor(20, 20, 60), 1.5));
        p.setBrush(QColor(60, 90, 200));
        p.drawRect(QRectF(4, 4, 24, 24));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(8, 17, 16, 11));
        note(p, {15, 26}, ink);
    } else if (name == QLatin1String("saveastextfile")) {
        page(p, Qt::white);
        p.setPen(QPen(QColor(120, 120, 140), 1.2));
        for (int y = 12; y <= 24; y += 4) p.drawLine(10, y, 23, y);
        label(p, QStringLiteral("TXT"), QColor(0, 110, 0), QRectF(6, 19, 21, 10));
    } else if (name == QLatin1String("saveasbrd")) {
        p.setPen(Qt::NoPen);
        p.setBrush(zzt);
        p.drawRect(QRectF(3, 3, 26, 26));
        p.setBrush(QColor(255, 255, 85));
        // Six blocks along the top and foot: the last starts at 3 + 5 * 4.4 = 25 and ends at 28.4,
        // just inside the square's edge at 29.
        for (int i = 0; i < 6; ++i) {
            p.drawRect(QRectF(3 + i * 4.4, 3, 3.4, 3));
            p.drawRect(QRectF(3 + i * 4.4, 26, 3.4, 3));
        }
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(3, 6, 26, 20), Qt::AlignCenter, QString(QChar(0x263A)));
    } else if (name == QLatin1String("record") || name == QLatin1String("recordoff")) {
        // Both states share one shape and differ in colour, so the button does not jump when the
        // main window swaps them.
        const bool on = name == QLatin1String("record");
        p.setPen(QPen(on ? QColor(120, 0, 0) : QColor(90, 90, 90), 1.5));
        p.setBrush(on ? QColor(220, 20, 20) : QColor(170, 170, 170));
        p.drawEllipse(QRectF(6, 6, 20, 20));
        p.setPen(Qt::NoPen);
        // Partly transparent white, so the disc's own colour shows through the gleam.
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(QRectF(10, 9, 7, 5));
    } else if (name == QLatin1String("tempodown")) {
        arrow(p, false, QColor(60, 140, 230));
    } else if (name == QLatin1String("tempoup")) {
        arrow(p, true, QColor(230, 120, 40));
    } else if (name == QLatin1String("Insert")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(250, 250, 170));
        p.drawRect(QRectF(4, 5, 24, 7));
        p.setBrush(QColor(210, 210, 230));
        p.drawRect(QRectF(4, 21, 24, 7));
        p.setPen(QPen(QColor(0, 150, 0), 3));
        p.drawLine(QPointF(16, 13), QPointF(16, 20));
        p.drawLine(QPointF(12.5, 16.5), QPointF(19.5, 16.5));
    } else if (name == QLatin1String("delline")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(210, 210, 230));
        p.drawRect(QRectF(4, 5, 24, 7));
        p.drawRect(QRectF(4, 21, 24, 7));
        p.setPen(QPen(QColor(200, 0, 0), 3));
        p.drawLine(QPointF(11, 13), QPointF(21, 20));
        p.drawLine(QPointF(21, 13), QPointF(11, 20));
    } else if (name == QLatin1String("preview")) {
        p.setPen(QPen(QColor(30, 30, 30), 1.5));
        p.setBrush(QColor(70, 70, 80));
        p.drawPolygon(QPolygonF{{4, 12}, {10, 12}, {18, 5}, {18, 27}, {10, 20}, {4, 20}});
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 140, 200), 2));
        // Angles are in sixteenths of a degree: from -60 over 120 degrees gives a curve that opens
        // to the left, centred on the speaker's axis at y = 16.
        p.drawArc(QRectF(14, 9, 10, 14), -60 * 16, 120 * 16);
        p.drawArc(QRectF(14, 5, 16, 22), -60 * 16, 120 * 16);
    } else { // program icon
        p.setPen(Qt::NoPen);
        p.setBrush(zzt);
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
        // Five keys 4 wide at a step of 4.6 run from x = 5 to 27.4, within the rounded square.
        for (int i = 0; i < 5; ++i) {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5 + i * 4.6, 14, 4, 13));
        }
        p.setBrush(Qt::black);
        for (int i : {0, 1, 3}) p.drawRect(QRectF(8 + i * 4.6, 14, 2.4, 7));
        note(p, {12, 11}, QColor(255, 255, 85));
    }
    return pm;
}
} // namespace

// Nothing is cached: each call paints anew. The icon holds one 32-pixel pixmap, from which Qt
// scales down for smaller sizes.
QIcon toolIcon(const QString &name) { return QIcon(draw(name)); }

} // namespace cbx
