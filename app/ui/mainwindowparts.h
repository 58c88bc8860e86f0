#pragma once
// The main window's own small widgets: the content area that paints the background
// picture, the handle above the piano roll, the double-click filter of the current line,
// and the code list's delegate.

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

namespace cbx {

// The main window's measures: the content in twips, the rest in pixels.
namespace mainsizes {
inline constexpr int kContentWidth = 8865, kContentHeight = 6690;
inline constexpr int kRollLeast = 90, kRollMost = 900;
inline constexpr int kCodeFrameHeight = 228, kCodeListHeight = 168, kCodeExtraMost = 2000;
inline constexpr int kCodeFrameWidth = 372, kCodeLineWidth = 356, kSongFileWidth = 254, kWidthExtraMost = 6000;
} // namespace mainsizes

// Paints the background picture behind the controls.
class ContentArea : public QWidget {
public:
    using QWidget::QWidget;
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (!picture.isNull()) p.drawPixmap(0, 0, picture);
    }
};

// Above the piano roll: dragged, it makes the roll (and the window) taller or shorter.
class RollHandle : public QWidget {
public:
    RollHandle(QWidget *parent, std::function<int()> height, std::function<void(int, bool)> resize)
        : QWidget(parent), height_(std::move(height)), resize_(std::move(resize)) {
        setObjectName(QStringLiteral("rollSplitter"));
        setAccessibleName(QStringLiteral("Piano roll height"));
        setCursor(Qt::SplitVCursor);
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xc8, 0xc8, 0xd0));
        p.setPen(QColor(0x80, 0x80, 0x90));
        const int mid = width() / 2;
        for (int dx = -12; dx <= 12; dx += 6) p.drawPoint(mid + dx, height() / 2);
    }
    void mousePressEvent(QMouseEvent *e) override {
        from_ = e->globalPosition().y();
        start_ = height_();
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (e->buttons() & Qt::LeftButton) resize_(start_ + static_cast<int>(e->globalPosition().y() - from_), false);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        resize_(start_ + static_cast<int>(e->globalPosition().y() - from_), true);
    }

private:
    std::function<int()> height_;
    std::function<void(int, bool)> resize_;
    double from_ = 0;
    int start_ = 0;
};

// A double click on the current line is one click, not two commits: the system's
// second press comes as a double click, and its release is dropped with it.
class OneClickPerDoubleClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: swallowRelease_ = false; break;
        case QEvent::MouseButtonDblClick: swallowRelease_ = true; return true;
        case QEvent::MouseButtonRelease:
            if (swallowRelease_) {
                swallowRelease_ = false;
                return true;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    bool swallowRelease_ = false;
};

// Every code line is one row of the same monospace font, so all rows take the size the
// longest line needs: the list never lays out each line's text, which makes a long song's
// every insertion slow.
class CodeLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setColumns(int columns, QAbstractItemModel *model) {
        if (columns == columns_) return;
        columns_ = columns;
        if (model && model->rowCount() > 0) emit sizeHintChanged(model->index(0, 0));
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics fm(option.font);
        const int room = fm.horizontalAdvance(QLatin1Char('M')) * (columns_ + 1) + kMarkRoom;
        return {std::max(s.width(), room), std::max(s.height(), kMarkRoom)};
    }

private:
    static constexpr int kMarkRoom = 18; // a mark's icon
    int columns_ = 0;
};

} // namespace cbx
