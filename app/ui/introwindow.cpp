/*
 * Shows a frameless start window and calls the `start` callback when the user goes on, by button,
 * by key or by closing it. The constructor builds the contents and centres the window, and showing
 * it brings it to the front with the button focused. The callback is kept in start_ and can be
 * reached by more than one way, so it has to bear a second call.
 */
#include "app/ui/introwindow.h"

#include "app/ui/framekit.h"
#include "app/version.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace cbx {

namespace {
// Stands in for the title picture when it is missing or unreadable.
QPixmap drawnTitle(QSize size) {
    QPixmap p(size);
    p.fill(QColor(0, 0, 0xa8));
    QPainter painter(&p);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size.height() / 5);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(QColor(0xff, 0xff, 0x55));
    painter.drawText(p.rect(), Qt::AlignCenter, QString::fromLatin1(kAppTitle));
    return p;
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
    // QPixmap does not report a failed load otherwise: it is simply null.
    if (title.isNull()) title = drawnTitle(QSize(480, 300));
    picture->setPixmap(title);
    picture->setFixedSize(title.size());

    auto *button = new QPushButton(QStringLiteral("START !"), this);
    button->setObjectName(QStringLiteral("Command1"));
    button->setDefault(true);
    button->setMinimumWidth(120);
    button_ = button;
    // start_ is called here without a check, so the constructor needs a real callable.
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
    setStyleSheet(QStringLiteral("#intro { background: #c0c0c0; border: 2px outset #e0e0e0; }"));
    setAttribute(Qt::WA_StyledBackground);
    centreOnScreen(*this);
}

// A splash window may come up without the keyboard focus, so it asks for it; Enter and Space then
// work at once.
void IntroWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    raise();
    activateWindow();
    button_->setFocus(Qt::ActiveWindowFocusReason);
}

void IntroWindow::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key repeats; just its first press starts. The repeats are still accepted, so they
        // go no further.
        if (!event->isAutoRepeat()) start_();
        event->accept();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

// When the callback itself closes this window, the close arrives here and calls it once more.
void IntroWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    if (start_) start_();
}

} // namespace cbx
