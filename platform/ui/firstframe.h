#pragma once
// Work that the first frame of a window need not wait for (the sound system, MIDI input,
// the start-up questions): run once the window has been drawn for the first time.

#include <functional>

class QWidget;

namespace cbx {

// Runs `then` on the window's thread after the first paint of `window` or of a widget in
// it; never when the window goes before it is drawn.
void afterFirstFrame(QWidget &window, std::function<void()> then);

} // namespace cbx
