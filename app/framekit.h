#pragma once
// What the frame windows share.

#include <QString>

class QWidget;

namespace cbx {

// Sized to its contents, in the middle of its screen.
void centreOnScreen(QWidget &window);
// "1.1.1".
QString versionText();

} // namespace cbx
