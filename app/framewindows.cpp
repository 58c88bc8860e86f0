/*
 * Builds three parentless windows, and tells the rest of the program what the user did only
 * through callbacks handed to the constructors. The splash and the About window run a stored
 * callback both from their button and from their close event; the egg window has none. Each
 * constructor fills its layout, fixes the size to the contents and centres last, because centring
 * needs the final size. The style sheets of the splash and the egg window select them by object
 * name.
 */
#include "app/framewindows.h"

#include "app/clickablelabel.h"
#include "app/icons.h"
#include "app/links.h"
#include "app/version.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cbx {

namespace {
// The size must be settled first, since the position is computed from it. With a free area of 1920
// x 1040 at (0, 0) the screen's centre is (959, 519); a 400 x 300 window has its own centre at
// (199, 149), so it moves to (760, 370). Without a screen the window is sized but not moved.
void centre(QWidget *w) {
    w->adjustSize();
    if (QScreen *screen = w->screen()) {
        const QRect r = screen->availableGeometry();
        w->move(r.center() - w->rect().center());
    }
}

// Stands in for the title picture when it is missing or unreadable.
QPixmap drawnTitle(QSize size) {
    QPixmap p(size);
    p.fill(QColor(0, 0, 0xa8));
    QPainter painter(&p);
    QFont f(QStringLiteral("DejaVu Sans"));
    // The text scales with the picture: a height of 300 gives a font of 60 pixels.
    f.setPixelSize(size.height() / 5);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(QColor(0xff, 0xff, 0x55));
    painter.drawText(p.rect(), Qt::AlignCenter, QString::fromLatin1(kAppTitle));
    return p;
}

QString versionText() {
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}
} // namespace

IntroWindow::IntroWindow(const QString &picturePath, std::function<void()> start)
    : QWidget(nullptr), start_(std::move(start)) {
    setObjectName(QStringLiteral("intro"));
    setWindowTitle(QStringLiteral("Get ready !"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    QPixmap title(picturePath);
    // A null pixmap covers both a missing file and one that Qt cannot decode. The 480 x 300
    // substitute then sets the window's size, as the real picture would.
    if (title.isNull()) title = drawnTitle(QSize(480, 300));
    picture->setPixmap(title);
    picture->setFixedSize(title.size());

    auto *button = new QPushButton(QStringLiteral("START !"), this);
    button->setObjectName(QStringLiteral("Command1"));
    button->setDefault(true);
    button->setMinimumWidth(120);
    // The click runs the callback and nothing else: putting the splash away is left to the
    // callback.
    connect(button, &QPushButton::clicked, this, [this] { start_(); });

    auto *version = new QLabel(QStringLiteral("V ") + versionText(), this);
    version->setObjectName(QStringLiteral("Label1"));

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(button);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(picture);
    layout->addLayout(row);
    layout->addWidget(version, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The selector is the object name set above and has to change with it. As it names one object,
    // the border stays off the child widgets.
    setStyleSheet(QStringLiteral("#intro { background: #c0c0c0; border: 2px outset #e0e0e0; }"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the grey and the border would be missing.
    setAttribute(Qt::WA_StyledBackground);
    centre(this);
}

// If the callback closes this window while it handles the button's click, control arrives here and
// the callback runs a second time, so it has to tolerate that.
void IntroWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    if (start_) start_();
}

EggWindow::EggWindow() : QWidget(nullptr) {
    setObjectName(QStringLiteral("Egg"));
    setWindowTitle(QStringLiteral("Easter Egg."));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);

    // The product shot: a kazoo with a keyboard, drawn here.
    QPixmap shot(200, 120);
    // Same colour as the window background set below, so the picture shows no edge.
    shot.fill(QColor(0xff, 0xf8, 0xe0));
    {
        // The inner block ends the painter, so the drawing is finished when the pixmap is handed
        // to the label.
        QPainter p(&shot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x40, 0x30, 0x10), 2));
        p.setBrush(QColor(0xd0, 0xa0, 0x20));
        p.drawRoundedRect(QRectF(20, 44, 120, 32), 16, 16);
        p.setBrush(Qt::white);
        for (int i = 0; i < 7; ++i) p.drawRect(QRectF(38 + i * 12, 50, 11, 20));
        p.setBrush(Qt::black);
        // Black keys sit over the gaps between white ones: i = 0 covers 45 to 52, across the gap
        // at 49. Number 2 is skipped, because a piano has no black key between E and F.
        for (int i : {0, 1, 3, 4, 5}) p.drawRect(QRectF(45 + i * 12, 50, 7, 11));
        // The arcs take their angles in sixteenths of a degree: each starts at -60 degrees and
        // spans 120, so it bulges to the right. Moving up by 8 while growing by 16 keeps each one
        // centred on y = 60, the middle of the body.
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

    auto *advert = new QLabel(
        QStringLiteral("The KAZOOBOX 2000 !\n\n"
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
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setStyleSheet(QStringLiteral("#Egg { background: #fff8e0; }"));
    setAttribute(Qt::WA_StyledBackground);
    centre(this);
}

// The callbacks for the links and the egg live on only in the lambdas connected below; done is
// kept as a member because ok() and closeEvent() both need it.
AboutWindow::AboutWindow(std::function<void(const char *)> open, std::function<void()> done,
                         std::function<void()> showEgg)
    : QDialog(nullptr), done_(std::move(done)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kAppTitle));
    // A tool window stays out of the task bar; it has no parent, so that disabling the
    // main window while it shows does not disable it too.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(toolIcon(QStringLiteral("cantobox")).pixmap(48, 48));
    auto *title = new QLabel(QString::fromLatin1(kAppTitle), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *version = new QLabel(QStringLiteral("Version ") + versionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));

    auto *description = new QLabel(
        QStringLiteral("Cantobox lets you compose music for ZZT with a piano on the screen and "
                       "turns it into #PLAY code, a ZZT board or a text file. Tell me what you "
                       "think of it, what is missing and what goes wrong: every mail is read."),
        this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);

    auto *links = new QGridLayout;
    int row = 0;
    auto addLink = [&](const char *caption, const char *name, const links::Link &link,
                       const char *hint) {
        // Without a caption column 0 stays empty, and the row reads as a continuation of the one
        // above.
        if (caption) links->addWidget(new QLabel(QLatin1String(caption), this), row, 0);
        auto *label = new ClickableLabel(QLatin1String(link.shown), this);
        label->setObjectName(QLatin1String(name));
        label->setToolTip(QLatin1String(link.address));
        label->setCursor(Qt::PointingHandCursor);
        label->setStyleSheet(QStringLiteral("color: #0000ff; font-weight: bold; text-decoration: underline;"));
        const char *address = link.address;
        // The click comes after the constructor has returned, so the callback and the pointer are
        // captured by copy, not by reference.
        connect(label, &ClickableLabel::clicked, this, [open, address] { open(address); });
        links->addWidget(label, row, 1);
        auto *hintLabel = new QLabel(QLatin1String(hint), this);
        links->addWidget(hintLabel, row, 2);
        ++row;
    };
    addLink("E - mail :", "Label2", links::kAuthorMail, "(Click if you wanna email me)");
    addLink("Homepage :", "Label3", links::kAuthorHome, "(Click if you wanna visit me)");
    addLink("Blue Bytes :", "Label10", links::kGroupSite, "(Click if you wanna visit us)");
    addLink("Mr. Tone :", "Label13", links::kPreviewerMail, "(Click if you wanna email him)");
    addLink(nullptr, "Label16", links::kPreviewerHome, "(Click if you wanna visit him)");

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *credits = new QLabel(
        QStringLiteral("Written by Varnok, one note at a time. The icons come from artists who "
                       "asked to stay anonymous: thank you, whoever you are. The previewer is "
                       "the work of Mr. Tone, and the world dumper zztff lets the ripper look "
                       "inside ZZT worlds."),
        this);
    credits->setObjectName(QStringLiteral("Label9"));
    credits->setWordWrap(true);
    auto *testers = new ClickableLabel(
        QStringLiteral("Beta testers of 1.0 and 1.1: Quaver, Semibreve, Treble and Bass, who "
                       "clicked every button twice."),
        this);
    testers->setObjectName(QStringLiteral("Label11"));
    testers->setWordWrap(true);
    // Unlike the links above, this label gets no hand cursor or underline here, so nothing in its
    // style gives the egg away.
    connect(testers, &ClickableLabel::clicked, this, [showEgg] { showEgg(); });
    auto *thanks = new QLabel(
        QStringLiteral("Thanks to everyone who still makes ZZT worlds, and to those who sent "
                       "songs, ideas and kind words."),
        this);
    thanks->setObjectName(QStringLiteral("Label12"));
    thanks->setWordWrap(true);

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    okButton->setMinimumWidth(90);
    connect(okButton, &QPushButton::clicked, this, &AboutWindow::ok);

    auto *head = new QGridLayout;
    head->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    head->addWidget(title, 0, 1);
    head->addWidget(version, 1, 1);
    head->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(description);
    layout->addLayout(links);
    layout->addWidget(line);
    layout->addWidget(credits);
    layout->addWidget(testers);
    layout->addWidget(thanks);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    okButton->setFocus();
    centre(this);
}

// Hides instead of closing, so the object and its widgets survive and the window can be shown
// again.
void AboutWindow::ok() {
    hide();
    if (done_) done_();
}

void AboutWindow::reject() { ok(); }

// The base handler is not called: QDialog's own would go through reject(), and so run done_ a
// second time.
void AboutWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    if (done_) done_();
    // Deletion waits until control is back in the event loop, as this object's own handler is
    // still running. A pointer kept elsewhere dangles after that unless it is a guarded one such
    // as QPointer.
    deleteLater();
}

} // namespace cbx
