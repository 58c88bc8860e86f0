#include "app/mainwindow.h"

namespace cbx {

// Preferences, splash, help, About and quit connect here.
void installAppFrame(MainWindow &) {}

} // namespace cbx
