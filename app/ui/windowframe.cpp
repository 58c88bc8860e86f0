/*
 * Moves and resizes a window by the program's own handles. WindowMover filters the events of
 * watched widgets and turns a left drag on their background into window moves; TopEdge and
 * RightEdge turn a drag into a count of extra pixels, which they pass to grow_, and call done_
 * after the release. Each measures in global coordinates from the point of the press, because the
 * handle itself moves along under the pointer. The available area of a screen limits how far they
 * go.
 */
#include "app/ui/windowframe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace cbx {

QRect keptOnScreen(const QRect &frame, const QRect &area) {
    // An empty area means no screen was found, so the frame is left as it is.
    if (area.isEmpty()) return frame;
    QRect r = frame;
    // Right and bottom edges first, so that a window larger than the area ends with its
    // top-left corner inside it.
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    // In an area from x 0 to 999, a frame 1200 wide at x 100 was put at x -200 by the right-edge
    // step; this brings it back to 0 and lets its right end hang over.
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

QRect screenAreaAt(const QWidget &window, QPoint point) {
    // A point in a gap between screens belongs to none, so the window's own screen serves instead.
    // The empty result after that is read by callers as no limit.
    if (QScreen *s = QGuiApplication::screenAt(point)) return s->availableGeometry();
    if (QScreen *s = window.screen()) return s->availableGeometry();
    return {};
}

WindowMover::WindowMover(QWidget &window) : QObject(&window), window_(window) {}

// The function gets a point in the widget's own coordinates and tells whether a drag may start
// there; an empty one makes the whole widget a handle. Watching a widget again replaces its
// function.
void WindowMover::watch(QWidget &widget, std::function<bool(QPoint)> background) {
    widget.installEventFilter(this);
    backgrounds_[&widget] = std::move(background);
}

bool WindowMover::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton) break;
        const auto found = backgrounds_.find(watched);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (found == backgrounds_.end() || !widget) break;
        if (found->second && !found->second(widget->mapFromGlobal(e->globalPosition().toPoint()))) break;
        // A set pressedAt_ marks a drag that may begin, and moving_ one that has. Both positions
        // are kept from the press, so each later step is worked out from the start and rounding or
        // screen limits do not add up.
        pressedAt_ = e->globalPosition().toPoint();
        windowAt_ = window_.pos();
        moving_ = false;
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!pressedAt_) break;
        if (!(e->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (another window took the pointer): nothing sticks.
            pressedAt_.reset();
            break;
        }
        const QPoint delta = e->globalPosition().toPoint() - *pressedAt_;
        // Small shakes of a click do not move the window: with a drag distance of 10, a shift of 6
        // across and 3 down makes 9 and is swallowed. Once moving_ is set the test no longer
        // applies, so the window can return to where it began.
        if (!moving_ && delta.manhattanLength() < QApplication::startDragDistance()) return true;
        if (!moving_ && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            // There a window cannot place itself: the compositor moves it.
            pressedAt_.reset();
            if (QWindow *handle = window_.windowHandle()) handle->startSystemMove();
            return true;
        }
        moving_ = true;
        // pos and move both count the window's frame, so the size must be the frame's too, or the
        // title bar and borders would be left out of the screen check.
        const QRect wanted(windowAt_ + delta, window_.frameGeometry().size());
        window_.move(keptOnScreen(wanted, screenAreaAt(window_, e->globalPosition().toPoint())).topLeft());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release without a press taken here goes on to the widget.
        if (!pressedAt_ || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton) break;
        pressedAt_.reset();
        moving_ = false;
        return true;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

TopEdge::TopEdge(QWidget &window, std::function<int()> extra, std::function<int(int)> grow, std::function<void()> done)
    : QWidget(&window), window_(window), extra_(std::move(extra)), grow_(std::move(grow)), done_(std::move(done)) {
    setObjectName(QStringLiteral("windowTopEdge"));
    setAccessibleName(QStringLiteral("Window height"));
    setToolTip(QStringLiteral("Drag up for more code lines"));
    setCursor(Qt::SizeVerCursor);
    setFixedHeight(kThickness);
}

void TopEdge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(QColor(0x80, 0x80, 0x90));
    const int mid = width() / 2;
    for (int dx = -12; dx <= 12; dx += 6) p.drawPoint(mid + dx, height() / 2);
}

void TopEdge::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressedY_ = static_cast<int>(e->globalPosition().y());
    startExtra_ = extra_();
    // The bottom edge is fixed for the whole drag; follow places the window from it after each
    // change of height.
    bottom_ = window_.frameGeometry().bottom();
}

void TopEdge::mouseMoveEvent(QMouseEvent *e) {
    if (pressedY_ && (e->buttons() & Qt::LeftButton)) follow(static_cast<int>(e->globalPosition().y()));
}

void TopEdge::mouseReleaseEvent(QMouseEvent *e) {
    if (!pressedY_ || e->button() != Qt::LeftButton) return;
    // The last position is applied before the reset, as follow reads pressedY_; done_ comes after
    // both and so sees the final height.
    follow(static_cast<int>(e->globalPosition().y()));
    pressedY_.reset();
    if (done_) done_();
}

void TopEdge::follow(int globalY) {
    // Up is more: the pointer's rise is what the window grows by.
    const QRect area = screenAreaAt(window_, window_.frameGeometry().center());
    // The height without the extra part. With bottom_ at 799, a height of 600 and an extra of 100
    // it is 500, so below an area top of 0 the extra may reach 799 - 0 + 1 - 500 = 300, which puts
    // the window's top at y 0.
    const int base = window_.frameGeometry().height() - extra_();
    int wanted = startExtra_ + (*pressedY_ - globalY);
    // Its top stays on screen.
    if (!area.isEmpty()) wanted = std::min(wanted, bottom_ - area.top() + 1 - base);
    grow_(std::max(wanted, 0));
    // The frame is measured again because grow_ may settle on another height than asked; the top
    // follows from the real one and the bottom stays still.
    window_.move(window_.x(), bottom_ - window_.frameGeometry().height() + 1);
}

RightEdge::RightEdge(QWidget &window, std::function<int()> extra, std::function<int(int)> grow,
                     std::function<void()> done)
    : QWidget(&window), window_(window), extra_(std::move(extra)), grow_(std::move(grow)), done_(std::move(done)) {
    setObjectName(QStringLiteral("windowRightEdge"));
    setAccessibleName(QStringLiteral("Window width"));
    setToolTip(QStringLiteral("Drag right for a wider code list and piano roll"));
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(kThickness);
}

void RightEdge::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressedX_ = static_cast<int>(e->globalPosition().x());
    startExtra_ = extra_();
}

void RightEdge::mouseMoveEvent(QMouseEvent *e) {
    // follow reads pressedX_ without a check of its own, so it is called only while a press is
    // held.
    if (pressedX_ && (e->buttons() & Qt::LeftButton)) follow(static_cast<int>(e->globalPosition().x()));
}

void RightEdge::mouseReleaseEvent(QMouseEvent *e) {
    if (!pressedX_ || e->button() != Qt::LeftButton) return;
    follow(static_cast<int>(e->globalPosition().x()));
    pressedX_.reset();
    if (done_) done_();
}

void RightEdge::follow(int globalX) {
    const QRect area = screenAreaAt(window_, window_.frameGeometry().center());
    // The left edge stays put, so no move is needed after growing. The limit is the present extra
    // plus the room left at the right: an extra of 40 with the frame ending at 949 in an area
    // ending at 999 allows 90, so a drag of 80 pixels, asking for 120, stops there.
    int wanted = startExtra_ + (globalX - *pressedX_);
    // Its right edge stays on screen.
    if (!area.isEmpty()) wanted = std::min(wanted, extra_() + area.right() - window_.frameGeometry().right());
    grow_(std::max(wanted, 0));
}

} // namespace cbx
