#include "app/mainwindow.h"

namespace cbx {

// Song file, exports and preview connect here.
void installFileCommands(MainWindow &) {}

} // namespace cbx
