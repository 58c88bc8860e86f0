#pragma once
// What a window manager's frame gives other windows, for the frameless main window: a move
// by dragging its background that begins only once the pointer has moved a few pixels with
// the button held, the window kept on screen, and a top edge that makes it taller.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace cbx {

// `frame` moved (never resized) into `area`; a window larger than the area keeps its
// top-left corner in it, so that its menus stay in reach.
QRect keptOnScreen(const QRect &frame, const QRect &area);
// The available area of the screen under `point`, else of the window's own screen.
QRect screenAreaAt(const QWidget &window, QPoint point);

// Drags of the watched widgets' background move `window`. A press alone, or a click with
// a hand's tremble, never moves it: the move begins once the pointer has gone the desktop's
// drag distance with the left button held, and ends with the button.
class WindowMover : public QObject {
public:
    explicit WindowMover(QWidget &window);
    // Presses on `widget` (and those its children let through) move the window, where
    // `background` says the point (in `widget`'s coordinates) is no control of its own.
    void watch(QWidget &widget, std::function<bool(QPoint)> background = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &window_;
    std::map<QObject *, std::function<bool(QPoint)>> backgrounds_;
    std::optional<QPoint> pressedAt_; // global
    QPoint windowAt_;
    bool moving_ = false;
};

// A strip along the window's top edge: dragged up, the window grows upward by that much
// (its bottom stays where it is, its top stays on screen); dragged down, it shrinks back.
class TopEdge : public QWidget {
public:
    // `extra` reads the window's present growth; `grow` asks for another (it clamps it and
    // returns what it took); `done` follows the release.
    TopEdge(QWidget &window, std::function<int()> extra, std::function<int(int)> grow, std::function<void()> done);
    static constexpr int kThickness = 5;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void follow(int globalY);

    QWidget &window_;
    std::function<int()> extra_;
    std::function<int(int)> grow_;
    std::function<void()> done_;
    std::optional<int> pressedY_;
    int startExtra_ = 0, bottom_ = 0;
};

// A strip along the window's right edge: dragged right, the window grows wider by that
// much (its right edge stays on screen); dragged left, it narrows back.
class RightEdge : public QWidget {
public:
    // As TopEdge's: `extra` reads the present widening, `grow` asks for another, `done`
    // follows the release.
    RightEdge(QWidget &window, std::function<int()> extra, std::function<int(int)> grow,
              std::function<void()> done = {});
    static constexpr int kThickness = 5;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void follow(int globalX);

    QWidget &window_;
    std::function<int()> extra_;
    std::function<int(int)> grow_;
    std::function<void()> done_;
    std::optional<int> pressedX_;
    int startExtra_ = 0;
};

} // namespace cbx
