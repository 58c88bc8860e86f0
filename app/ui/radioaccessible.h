#pragma once
// Buttons that look like push buttons but are one choice among several (the six durations):
// a screen reader meets them as radio buttons, checked or not.

#include <QPushButton>

namespace cbx {

class ChoiceButton : public QPushButton {
    Q_OBJECT
public:
    // Installs, once, what reads the buttons of this class as radio buttons.
    explicit ChoiceButton(const QString &text, QWidget *parent = nullptr);
};

} // namespace cbx
