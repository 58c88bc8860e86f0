#pragma once
#include <QLabel>

namespace cbx {

// A label that reports a left click released over it: the current line, link rows.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace cbx
