#pragma once
// What the tool windows share: their frame, their buttons, and where they first appear.

#include <QWidget>

class QPushButton;

namespace cbx {

inline constexpr Qt::WindowFlags kFixedWindow = Qt::Window | Qt::WindowTitleHint |
                                                Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                                                Qt::MSWindowsFixedSizeDialogHint;

// A push button that Enter in a text box does not press.
QPushButton *toolButton(const char *name, const QString &caption, QWidget *parent);

// Shown the first time over the main window, as a dialog would be: in its middle. Beside
// puts it next to the main window where the screen has room, else over the piano, so that
// the menus, the tool row and the code list stay in sight. Later showings keep wherever
// the user moved it.
enum class Place { Middle, Beside };
void bringUp(QWidget &window, QWidget &main, Place place = Place::Middle);

// The generator, the ripper and About keep the main window disabled while they show.
bool mainHeldDisabled();

} // namespace cbx
