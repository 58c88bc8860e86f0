#pragma once
// The Easter-egg window "Egg": the product shot and its advert.

#include <QWidget>

namespace cbx {

class EggWindow : public QWidget {
    Q_OBJECT
public:
    EggWindow();
};

} // namespace cbx
