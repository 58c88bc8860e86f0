/*
 * Turns a left release inside the label's rectangle into clicked(), after QLabel's own handling.
 */
#include "app/ui/clickablelabel.h"

#include <QMouseEvent>

namespace cbx {

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

} // namespace cbx
