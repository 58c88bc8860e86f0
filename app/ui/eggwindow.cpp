/*
 * Builds a small parentless window wholly in its constructor: a picture is painted into a pixmap,
 * set on a label beside a heading, and the advert goes below. The layout then fixes the window to
 * the size of its contents, and centring comes last because it needs that size. The widgets belong
 * to the window through Qt's parent chain, so nothing is deleted by hand.
 */
#include "app/ui/eggwindow.h"

#include "app/ui/framekit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace cbx {

EggWindow::EggWindow() : QWidget(nullptr) {
    setObjectName(QStringLiteral("Egg"));
    setWindowTitle(QStringLiteral("Easter Egg."));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The product shot: a kazoo with a keyboard, drawn here.
    QPixmap shot(200, 120);
    shot.fill(QColor(0xff, 0xf8, 0xe0));
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter p(&shot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x40, 0x30, 0x10), 2));
        p.setBrush(QColor(0xd0, 0xa0, 0x20));
        p.drawRoundedRect(QRectF(20, 44, 120, 32), 16, 16);
        p.setBrush(Qt::white);
        // White keys are 11 wide at a step of 12, which leaves a one-pixel gap: they run from x =
        // 38 to 121, inside the body's 20 to 140.
        for (int i = 0; i < 7; ++i) p.drawRect(QRectF(38 + i * 12, 50, 11, 20));
        p.setBrush(Qt::black);
        // Index 2 is skipped, as on a real octave, where two white keys meet with no black one
        // between. The first covers 45 to 52, across the gap at 49.
        for (int i : {0, 1, 3, 4, 5}) p.drawRect(QRectF(45 + i * 12, 50, 7, 11));
        p.setPen(QPen(QColor(0x20, 0x20, 0xa0), 2));
        // Sound waves from the mouthpiece.
        for (int i = 0; i < 3; ++i)
            p.drawArc(QRectF(132 + i * 10, 44 - i * 8, 24 + i * 8, 32 + i * 16), -60 * 16, 120 * 16);
    }
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(shot);

    auto *heading = new QLabel(QStringLiteral("COMING SOON !"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont big = heading->font();
    big.setPixelSize(30);
    big.setBold(true);
    heading->setFont(big);
    heading->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto *advert = new QLabel(QStringLiteral("The KAZOOBOX 2000 !\n\n"
                                             "A real kazoo with a five-octave keyboard glued on top. Hum your song,\n"
                                             "press the keys, and it prints the #PLAY line on a paper strip that\n"
                                             "comes out of the other end.\n\n"
                                             "Batteries not included. Kazoo not included. Keyboard sold separately.\n"
                                             "Ask your local music shop, they will be delighted."),
                              this);
    advert->setObjectName(QStringLiteral("Label2"));
    advert->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    advert->setMargin(8);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(heading, 1, Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(advert);
    // The window follows its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setStyleSheet(QStringLiteral("#Egg { background: #fff8e0; }"));
    // A plain QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    centreOnScreen(*this);
}

} // namespace cbx
