// Draws the pictures that ship: the splash title (help/title.jpg) and the background
// pictures of skins/back. They are sized for the main window's 591 x 446 content area and
// kept pale, so that the code list and the black labels stay readable over them.
//
//   drawpictures title FILE
//   drawpictures backgrounds FOLDER

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 591, kHeight = 446;

// Paints with the pen and brush the caller has set. `at` is the middle of the head and the
// measures are multiples of `size`, so the stem of a size 10 note reaches 32 pixels above it. With
// `beamed` the flag is left out; no beam is drawn.
void drawNote(QPainter &p, QPointF at, double size, bool beamed = false) {
    // The head is tilted about its own middle, so the origin moves there before the turn. Without
    // the restore the stem would lean too.
    p.save();
    p.translate(at);
    p.rotate(-20);
    p.drawEllipse(QRectF(-size * 0.7, -size * 0.45, size * 1.4, size * 0.9));
    p.restore();
    const double stemX = at.x() + size * 0.62;
    p.drawRect(QRectF(stemX - size * 0.08, at.y() - size * 3.2, size * 0.16, size * 3.1));
    if (!beamed) {
        QPainterPath flag;
        // Two curves: out and down from the top of the stem, then back to it 0.7 sizes lower.
        // Filling closes the shape along the stem.
        flag.moveTo(stemX, at.y() - size * 3.2);
        flag.cubicTo(stemX + size * 0.3, at.y() - size * 2.4, stemX + size * 1.4, at.y() - size * 2.2,
                     stemX + size * 0.6, at.y() - size * 1.1);
        flag.cubicTo(stemX + size * 0.9, at.y() - size * 2.0, stemX + size * 0.3, at.y() - size * 2.3, stemX,
                     at.y() - size * 2.5);
        p.drawPath(flag);
    }
}

QImage title() {
    const int w = 480, h = 300;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x00, 0x00, 0x60));
    sky.setColorAt(1, QColor(0x00, 0x00, 0xa8));
    p.fillRect(img.rect(), sky);

    // Stars, as ZZT would draw them.
    QRandomGenerator rng(1999);
    p.setPen(QColor(0x55, 0xff, 0xff));
    QFont small(QStringLiteral("DejaVu Sans Mono"));
    small.setPixelSize(11);
    p.setFont(small);
    // The fixed seed repeats the same sky on each run. Heights stay under 150, clear of the keys,
    // which start at 200.
    for (int i = 0; i < 40; ++i) p.drawText(QPointF(rng.bounded(w), rng.bounded(150)), QStringLiteral("*"));

    // A keyboard along the bottom.
    const int keyTop = 200, keyWidth = 20;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xf4, 0xf4, 0xf0));
    for (int x = 0; x < w; x += keyWidth) p.drawRect(QRectF(x, keyTop, keyWidth, h - keyTop));
    p.setBrush(QColor(0x10, 0x10, 0x10));
    // Counted from C, white keys 2 and 6 are E and B, which have no black key after them. A black
    // key is 14 wide and starts 13 into its white one, so it straddles the edge at 20 and must be
    // painted after both neighbours. The last white key has i = 23, and 23 % 7 is 2, so none
    // sticks out on the right.
    for (int i = 0, x = 0; x < w; ++i, x += keyWidth) {
        const int inOctave = i % 7;
        if (inOctave == 2 || inOctave == 6) continue;
        p.drawRect(QRectF(x + keyWidth * 0.65, keyTop, keyWidth * 0.7, (h - keyTop) * 0.6));
    }

    // Notes floating up from the keys.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0x55));
    drawNote(p, QPointF(60, 170), 9);
    drawNote(p, QPointF(410, 160), 10);
    drawNote(p, QPointF(440, 120), 7);
    drawNote(p, QPointF(35, 115), 6);

    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(64);
    big.setBold(true);
    p.setFont(big);
    // The dark copy, 4 pixels right and down, goes first so that the yellow letters lie over it as
    // over a shadow.
    p.setPen(QColor(0x00, 0x00, 0x30));
    p.drawText(QRect(4, 34, w, 90), Qt::AlignCenter, QStringLiteral("CANTOBOX"));
    p.setPen(QColor(0xff, 0xff, 0x55));
    p.drawText(QRect(0, 30, w, 90), Qt::AlignCenter, QStringLiteral("CANTOBOX"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(18);
    p.setFont(sub);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 118, w, 30), Qt::AlignCenter, QStringLiteral("music composer for ZZT"));
    return img;
}

QImage staves() {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(QColor(0xfa, 0xf6, 0xea));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xe2, 0xd8, 0xc0), 1));
    for (int top = 24; top < kHeight; top += 70)
        for (int line = 0; line < 5; ++line) p.drawLine(0, top + line * 7, kWidth, top + line * 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe6, 0xdc, 0xc6));
    QRandomGenerator rng(42);
    // Notes stand 60 to 99 pixels apart. A step of 3.5 is half the gap between lines, so steps 0
    // to 8 run from the top line to the bottom one by lines and spaces.
    for (int top = 24; top < kHeight; top += 70)
        for (int x = 30; x < kWidth; x += 60 + rng.bounded(40))
            drawNote(p, QPointF(x, top + 3.5 * rng.bounded(9)), 4.5);
    return img;
}

QImage grid() {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QLinearGradient g(0, 0, kWidth, kHeight);
    g.setColorAt(0, QColor(0xec, 0xf2, 0xfa));
    g.setColorAt(1, QColor(0xdc, 0xe6, 0xf4));
    QPainter p(&img);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(0xd0, 0xdc, 0xee), 1));
    for (int x = 0; x < kWidth; x += 16) p.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 16) p.drawLine(0, y, kWidth, y);
    // 80 is 5 times 16, so these fall on every fifth thin line and must come second to cover it.
    p.setPen(QPen(QColor(0xc4, 0xd2, 0xea), 1));
    for (int x = 0; x < kWidth; x += 80) p.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 80) p.drawLine(0, y, kWidth, y);
    return img;
}

QImage dusk() {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0, QColor(0xf6, 0xee, 0xf8));
    g.setColorAt(0.6, QColor(0xfb, 0xec, 0xe0));
    g.setColorAt(1, QColor(0xf4, 0xe2, 0xd6));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(0xea, 0xd6, 0xe4), 2));
    // Middles run from 60 to 410 with a swing of 12, so the waves stay inside the height of 446.
    // No brush is set, so the path is stroked and not filled.
    for (int wave = 0; wave < 6; ++wave) {
        QPainterPath path;
        const double base = 60 + wave * 70;
        path.moveTo(0, base);
        for (int x = 0; x <= kWidth; x += 4) path.lineTo(x, base + 12 * std::sin(x / 45.0 + wave * 0.9));
        p.drawPath(path);
    }
    return img;
}

bool save(const QImage &img, const QString &path, const char *format, int quality) {
    if (img.save(path, format, quality)) return true;
    std::fprintf(stderr, "drawpictures: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv) {
    // Must be set before the application object is made, which is when Qt picks its platform;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: drawpictures title FILE | backgrounds FOLDER\n");
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (what == QLatin1String("title")) return save(title(), target, "JPEG", 90) ? 0 : 1;
    if (what == QLatin1String("backgrounds")) {
        QDir().mkpath(target);
        const QDir dir(target);
        // &= does not short-circuit, so a picture that fails does not keep the later ones from
        // being tried.
        bool ok = save(staves(), dir.filePath(QStringLiteral("Staves.png")), "PNG", -1);
        ok &= save(grid(), dir.filePath(QStringLiteral("Blueprint.png")), "PNG", -1);
        ok &= save(dusk(), dir.filePath(QStringLiteral("Dusk.jpg")), "JPEG", 92);
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "drawpictures: unknown picture set %s\n", argv[1]);
    return 2;
}
