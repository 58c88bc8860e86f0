#pragma once
// Listen and Stop beside an import dialog's Import button.

#include <QPushButton>
#include <QString>

namespace cbx {

struct ListenButtons {
    QPushButton *listen;
    QPushButton *stop;
};

// Neither is a default button, so that Enter imports wherever the focus is.
inline ListenButtons makeListenButtons(QWidget *parent, const QString &tip) {
    auto *listen = new QPushButton(QStringLiteral("Listen"), parent);
    listen->setObjectName(QStringLiteral("listen"));
    listen->setToolTip(tip);
    listen->setAutoDefault(false);
    auto *stop = new QPushButton(QStringLiteral("Stop"), parent);
    stop->setObjectName(QStringLiteral("stop"));
    stop->setAutoDefault(false);
    return {listen, stop};
}

} // namespace cbx
