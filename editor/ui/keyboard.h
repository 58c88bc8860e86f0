#pragma once
// The on-screen piano: 60 key buttons named after the key table, with the octave
// brackets and captions beneath them.

#include "editor/keytable.h"

#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace cbx {

// Layout units are 1/15 of a pixel.
constexpr int px(int units) { return (units + 7) / 15; }

// The key buttons, in the key table's order.
std::vector<QPushButton *> buildKeyboard(QWidget *area, std::function<void(const Key &)> onKey);

// Shows on each key, small, the computer key that plays it at `keyboardOctave`, and says
// it in the key's tool tip.
void showComputerKeys(const std::vector<QPushButton *> &keys, int keyboardOctave);

} // namespace cbx
