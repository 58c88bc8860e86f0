#pragma once
// The computer keyboard as piano: a lower row of letters for one octave, the row above it
// for the next octave and a few keys of the one after.

#include "editor/keytable.h"

#include <string>
#include <vector>

namespace cbx {

// The keyboard's octave is the octave of the lower row; the upper row plays the next one.
inline constexpr int kStartKeyboardOctave = 2;
inline constexpr int kLowestKeyboardOctave = 1, kHighestKeyboardOctave = 5;

int clampKeyboardOctave(int octave);

// The piano key that a computer key (a letter or digit, either case) plays with the
// keyboard at `keyboardOctave`; null when it is no piano key or falls outside the piano.
const Key *pianoKeyFor(char computerKey, int keyboardOctave);

// The computer key (an upper-case letter or a digit) that plays `key` at `keyboardOctave`;
// 0 when none does.
char computerKeyFor(const Key &key, int keyboardOctave);

// Every key binding of the main window, one per line: what Help > "Keyboard" and the
// readme list.
const std::vector<std::string> &keyboardBindings();

} // namespace cbx
