/*
 * Connects three menu actions and one button of the main window to a single ToolWindows object,
 * enabling those that the window actually has.
 */
#include "app/mainwindow.h"
#include "tools/toolwindows.h"

#include <QAbstractButton>
#include <QAction>

namespace cbx {

// Manual code editor, music line generator and music ripper.
void installToolCommands(MainWindow &window) {
    // The main window becomes its QObject parent and deletes it. The same window is the context of
    // the connections below, so the raw pointer stays valid in them.
    auto *tools = new ToolWindows(window);
    auto connectAction = [&window](const char *name, auto slot) {
        QAction *a = window.action(QLatin1String(name));
        if (!a) return;
        QObject::connect(a, &QAction::triggered, &window, slot);
        a->setEnabled(true);
    };
    connectAction("mnudedit", [tools] { tools->fdirectedit(); });
    connectAction("mnugenerate", [tools] { tools->showGenerator(); });
    connectAction("mnurip", [tools] { tools->showRipper(); });
    if (QAbstractButton *b = window.button(QStringLiteral("comedirectedit"))) {
        QObject::connect(b, &QAbstractButton::clicked, &window, [tools] { tools->fdirectedit(); });
        b->setEnabled(true);
    }
}

} // namespace cbx
