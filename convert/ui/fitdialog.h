#pragma once
// "Fit timing": the song before and after fitting (dropped statements, gaps, length), and
// what could not be fitted, before the fitted song is taken.

#include "zzt/music/timingfitter.h"

#include <QDialog>

class QTableWidget;

namespace cbx {

class FitDialog : public QDialog {
    Q_OBJECT
public:
    explicit FitDialog(const FitResult &result, QWidget *parent = nullptr);
    QTableWidget *figures() const { return figures_; }

private:
    QTableWidget *figures_ = nullptr;
};

} // namespace cbx
