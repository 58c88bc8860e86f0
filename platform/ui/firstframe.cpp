#include "platform/ui/firstframe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace cbx {

namespace {
// Sees every paint of the application, until the first one of its window.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget &window, std::function<void()> then)
        : QObject(&window), window_(window), then_(std::move(then)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && then_ && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == &window_) {
            qApp->removeEventFilter(this);
            // Once this paint and the frame it belongs to are done.
            QTimer::singleShot(0, &window_, std::exchange(then_, {}));
            deleteLater();
        }
        return false;
    }

private:
    QWidget &window_;
    std::function<void()> then_;
};
} // namespace

void afterFirstFrame(QWidget &window, std::function<void()> then) { new FirstFrame(window, std::move(then)); }

} // namespace cbx
