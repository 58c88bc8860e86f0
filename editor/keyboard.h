#pragma once
// The on-screen piano: 60 key buttons named after the key table, with the octave
// brackets and captions beneath them.

#include "editor/keytable.h"

#include <functional>

class QWidget;

namespace cbx {

// Layout units are 1/15 of a pixel.
constexpr int px(int units) { return (units + 7) / 15; }

void buildKeyboard(QWidget *area, std::function<void(const Key &)> onKey);

} // namespace cbx
