/*
 * Places a window in the middle of its screen's free area, and builds the version text.
 */
#include "app/ui/framekit.h"

#include "app/version.h"

#include <QScreen>
#include <QWidget>

namespace cbx {

void centreOnScreen(QWidget &w) {
    // First, since the centre is taken from the final size.
    w.adjustSize();
    if (QScreen *screen = w.screen()) {
        const QRect r = screen->availableGeometry();
        w.move(r.center() - w.rect().center());
    }
}

QString versionText() { return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision); }

} // namespace cbx
