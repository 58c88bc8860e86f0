/*
 * Places and shows the tool windows, and keeps track of which of them hold the main window
 * disabled. bringUp ties a window to the main one at each showing but positions it only once;
 * MainWindowHold keeps one bit per holder and enables the main window when no bit is left.
 */
#include "tools/ui/windowkit.h"

#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <QVariant>

namespace cbx {

QPushButton *toolButton(const char *name, const QString &caption, QWidget *parent) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

void makeToolWindowOf(QWidget &w, QWidget &main) {
    // This runs at each showing, and a second Esc shortcut would make the key ambiguous; the
    // property marks the first as made.
    if (!w.property("cbxEsc").toBool()) {
        auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), &w);
        esc->setContext(Qt::WindowShortcut);
        QObject::connect(esc, &QShortcut::activated, &w, [&w] { w.close(); });
        w.setProperty("cbxEsc", true);
    }
    // winId() creates the native window if there is none yet; without it windowHandle() can be
    // null.
    main.winId();
    w.winId();
    if (QWindow *handle = w.windowHandle()) handle->setTransientParent(main.windowHandle());
}

void bringUp(QWidget &w, QWidget &main, Place place) {
    makeToolWindowOf(w, main);
    if (!w.property("cbxPlaced").toBool()) {
        w.adjustSize();
        const QRect over = main.frameGeometry();
        const QRect screen = main.screen() ? main.screen()->availableGeometry() : over;
        QPoint at(over.center().x() - w.width() / 2, over.center().y() - w.height() / 2);
        if (place == Place::Beside) {
            const int width = w.frameGeometry().width();
            // With the main window's right edge at 1199, a width of 400 and a screen ending at
            // 1919, 1200 + 400 fits, so x becomes 1200.
            if (over.right() + 1 + width <= screen.right())
                at = {over.right() + 1, over.top()};
            else if (over.left() - width >= screen.left())
                at = {over.left() - width, over.top()};
            else if (auto *mw = qobject_cast<QMainWindow *>(&main); mw && mw->centralWidget())
                at.setY(mw->centralWidget()->mapToGlobal(QPoint(0, 58)).y()); // below the tool row
        }
        w.move(at);
        w.setProperty("cbxPlaced", true);
    }
    w.show();
    w.raise();
    w.activateWindow();
}

void MainWindowHold::take(Holder holder) {
    // Generator and Ripper together give 1 | 2 = 3; releasing Generator leaves 2, and the main
    // window stays disabled.
    holders_ |= bit(holder);
    main_.setEnabled(false);
}

void MainWindowHold::release(Holder holder) {
    holders_ &= ~bit(holder);
    giveBack();
}

void MainWindowHold::giveBack() {
    if (!held()) main_.setEnabled(true);
}

} // namespace cbx
