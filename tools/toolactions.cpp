#include "app/mainwindow.h"

namespace cbx {

// Manual code editor, music line generator and music ripper connect here.
void installToolCommands(MainWindow &) {}

} // namespace cbx
