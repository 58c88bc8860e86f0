#pragma once
// What the frame windows share.

#include <QString>

class QWidget;

namespace cbx {

// Sized to its contents, in the middle of its screen.
void centreOnScreen(QWidget &window);
// The version, "major.minor.revision", from the project() line.
QString versionText();

} // namespace cbx
