/*
 * Shows a RollSong as bars in a scrolling view and turns mouse and key input into selection
 * changes, view changes and edit requests. Input does not edit the song here: it ends in signals
 * such as insertAt or shiftPitch, and the changed song comes back through setSong or changeSong.
 * Both lead to showChangedSong, which refits the layout, then the selection, then the scroll bars,
 * in that order. Painting and hit tests share layout_, whose scroll offsets must follow the scroll
 * bars. Screen readers get the selection through two accessible classes, and describe() tells them
 * when it changes.
 */
#include "roll/ui/pianoroll.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace cbx::roll {

namespace {
// For a screen reader the roll is a list whose one item is the selected note, told in words:
// a move in the roll is a new item taking the focus, which readers speak.
class RollNoteAccessible : public QAccessibleInterface {
public:
    explicit RollNoteAccessible(PianoRoll *roll) : roll_(roll) {}
    bool isValid() const override { return roll_ != nullptr; }
    // The note is not a QObject of its own, so Qt has to reach it through the parent list and a
    // registered id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return roll_ ? roll_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        return roll_ ? QAccessible::queryAccessibleInterface(roll_) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        // Name and description give the same words; other kinds of text, such as a value or a
        // shortcut, are empty.
        if (!roll_ || (t != QAccessible::Name && t != QAccessible::Description)) return {};
        return QString::fromStdString(roll_->selection().description(roll_->song()));
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!roll_) return {};
        // A note in a loop can have many bars; the first one that is not a ghost gives the
        // rectangle. With no focused note, or none of its bars sounding, the rectangle is empty.
        if (const auto focus = roll_->selection().focus())
            for (const Bar &b : roll_->song().bars)
                if (!b.ghost && b.ref == *focus) {
                    const Box box = roll_->layout().barBox(b);
                    // Layout boxes are in viewport coordinates, while accessibility clients expect
                    // screen coordinates.
                    const QPoint at =
                        roll_->viewport()->mapToGlobal(QPoint(static_cast<int>(box.x), static_cast<int>(box.y)));
                    // A very short note at a low zoom can be under a pixel wide; one pixel keeps
                    // the rectangle from being empty, so childAt can still hit it.
                    return {at, QSize(std::max(1, static_cast<int>(box.w)), std::max(1, static_cast<int>(box.h)))};
                }
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selectable = s.selected = s.focusable = true;
        s.focused = roll_ && roll_->hasFocus();
        return s;
    }
    // Called before the roll goes away. From then on isValid() is false and the getters above
    // return empty values instead of reaching into the widget.
    void forget() { roll_ = nullptr; }

private:
    PianoRoll *roll_;
};

// The roll as an accessible list with one child while a note has the selection's focus, and none
// otherwise. It makes the child on demand and owns it: the same object serves one selected note
// after another, reading the current selection each time it is asked.
class RollAccessible : public QAccessibleWidget {
public:
    explicit RollAccessible(PianoRoll *roll) : QAccessibleWidget(roll, QAccessible::List), roll_(roll) {}
    ~RollAccessible() override {
        if (note_) {
            // The child is cut off from the roll first, so that nothing done during its deletion
            // can use the widget. Deleting by id also takes it out of Qt's registry, which a plain
            // delete would not.
            note_->forget();
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(note_));
        }
    }
    int childCount() const override { return roll_->selection().focus() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override {
        if (index != 0 || !roll_->selection().focus()) return nullptr;
        // Made once and kept, even when the selection is later empty, so its id stays the same for
        // the reader. child() is const, which is why note_ is mutable.
        if (!note_) {
            note_ = new RollNoteAccessible(roll_);
            QAccessible::registerAccessibleInterface(note_);
        }
        return note_;
    }
    int indexOfChild(const QAccessibleInterface *c) const override { return c && c == note_ ? 0 : -1; }
    QAccessibleInterface *focusChild() const override { return roll_->hasFocus() ? child(0) : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override {
        QAccessibleInterface *note = child(0);
        return note && note->rect().contains(x, y) ? note : nullptr;
    }

private:
    PianoRoll *roll_;
    mutable RollNoteAccessible *note_ = nullptr;
};

// Qt asks installed factories with the class name of the object and then of its base classes. The
// name check is what makes the static_cast below valid; a null result lets Qt go on to other
// factories.
QAccessibleInterface *rollAccessible(const QString &className, QObject *object) {
    if (className != QLatin1String(PianoRoll::staticMetaObject.className())) return nullptr;
    return new RollAccessible(static_cast<PianoRoll *>(object));
}

// Factor for one zoom step: three steps in give 1.25 * 1.25 * 1.25, about 1.95 times the size, and
// three steps out undo it.
constexpr double kZoomStep = 1.25;
constexpr int kLeastRowHeight = 3, kMostRowHeight = 14; // pixels, when the song is fitted
} // namespace

PianoRoll::PianoRoll(QWidget *parent) : QAbstractScrollArea(parent) {
    // A static initialiser runs once for the program, so the factory is installed a single time
    // however many rolls are made.
    static const bool readable = [] {
        QAccessible::installFactory(rollAccessible);
        return true;
    }();
    (void)readable;
    setObjectName(QStringLiteral("pianoRoll"));
    setAccessibleName(QStringLiteral("Piano roll"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(false);
    describe();
}

namespace {
// The first bar of `now` that `before` did not have where it is: what a change brought.
std::optional<std::size_t> firstChange(const RollSong &before, const RollSong &now) {
    // Bars are compared place by place. With 10 bars before and 12 now, the first 10 alike, the
    // result is 10; with only 8 left, all alike, nothing counts as changed.
    const std::size_t common = std::min(before.bars.size(), now.bars.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Bar &a = before.bars[i], &b = now.bars[i];
        // The ref is left out: a bar that looks the same but now belongs to another line, as after
        // a line is inserted above, does not scroll the view.
        if (a.tick != b.tick || a.ticks != b.ticks || a.row != b.row || a.drum != b.drum || a.ghost != b.ghost)
            return i;
    }
    if (now.bars.size() > common) return common;
    return std::nullopt;
}
} // namespace

// The comparison needs both songs, so it comes before the move that overwrites the old one.
void PianoRoll::setSong(RollSong song) {
    const std::optional<std::size_t> changed = firstChange(song_, song);
    song_ = std::move(song);
    showChangedSong(changed);
}

// Lets the caller alter the song in place, without a second copy to compare. The index returned
// must be that of a bar in the song as it stands after the change, for it is used to look the bar
// up.
void PianoRoll::changeSong(const std::function<std::optional<std::size_t>(RollSong &)> &change) {
    showChangedSong(change(song_));
}

void PianoRoll::showChangedSong(std::optional<std::size_t> changed) {
    // Rows added on top push the music down: what was in sight stays.
    const int keptY = verticalScrollBar()->value() + (song_.highRow - layout_.highRow) * layout_.rowHeight;
    // keptY is worked out before this, while layout_ still has the old highRow. If the top row
    // goes from 71 to 73 with rows of 10 pixels, keptY is 20 more than the old scroll value.
    layout_.fit(song_);
    selection_.keepTo(song_);
    // The range has to be set for the new song first, since a scroll bar cuts a value down to its
    // range.
    updateScrollBars();
    verticalScrollBar()->setValue(keptY);
    // The view follows the work: a note typed, a song imported or loaded comes into sight.
    if (changed) {
        const Bar &b = song_.bars[*changed];
        ensureVisible(static_cast<double>(b.tick), b.row, b.drum);
    }
    showSomeNotes();
    describe();
    viewport()->update();
}

void PianoRoll::showSomeNotes() {
    // When no note is in sight up and down, the rows of the song's notes are brought in.
    if (!isVisible()) return;
    long sum = 0, count = 0;
    const double top = layout_.scrollY, bottom = top + viewport()->height() - layout_.rulerHeight;
    // The span of ticks between the piano keys and the right edge. The cast cuts off the fraction
    // and barsBetween leaves out its end, hence the 1 added.
    const auto [from, to] = song_.barsBetween(static_cast<std::int64_t>(layout_.tickAt(layout_.keysWidth)),
                                              static_cast<std::int64_t>(layout_.tickAt(viewport()->width())) + 1);
    for (std::size_t i = from; i < to; ++i) {
        const Bar &b = song_.bars[i];
        if (b.drum) continue;
        const double y = (layout_.highRow - b.row) * layout_.rowHeight;
        // One note row wholly in sight is enough: the view is left where the user put it.
        if (y >= top && y + layout_.rowHeight <= bottom) return;
        sum += b.row;
        ++count;
    }
    if (count == 0) return;
    // Centres the average row. For rows 40 and 50 under a highRow of 71, with rows of 10 pixels, y
    // is (71 - 45) * 10 = 260; a space 200 high then scrolls to 160.
    const double y = (layout_.highRow - static_cast<double>(sum) / static_cast<double>(count)) * layout_.rowHeight;
    verticalScrollBar()->setValue(static_cast<int>(y - (bottom - top) / 2));
}

// For selection changes made by the user. showChangedSong does not come through here, so a
// selection trimmed to a new song sends no selectionChanged.
void PianoRoll::selectionUpdated() {
    selectionMoved();
    emit selectionChanged();
}

void PianoRoll::setHighlightLine(int line) {
    if (line == highlightLine_) return;
    highlightLine_ = line;
    viewport()->update();
}

void PianoRoll::setPlayhead(std::optional<double> tick) {
    if (tick == playhead_) return;
    playhead_ = tick;
    if (tick) {
        // Keeps it in sight: a page on when it reaches the right edge.
        const double x = layout_.xOfTick(*tick);
        // The jump puts the playhead an eighth of the way into the note area: with a width of 880
        // and keys of 80, 100 pixels right of the keys. A playhead left of the view, as after a
        // restart, is brought back the same way.
        const int w = viewport()->width();
        if (x < layout_.keysWidth || x > w - 16)
            horizontalScrollBar()->setValue(static_cast<int>(*tick * layout_.zoom - (w - layout_.keysWidth) / 8.0));
    }
    viewport()->update();
}

void PianoRoll::setZoom(double zoom, std::optional<double> aroundX) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == layout_.zoom) return;
    // Without a given point, the tick at the left edge of the note area is the one that stays in
    // place.
    const double x = aroundX.value_or(layout_.keysWidth);
    // Must be read before the zoom changes, as tickAt depends on it.
    const double tick = layout_.tickAt(x);
    layout_.zoom = zoom;
    updateScrollBars();
    // Puts the same tick back under x. At zoom 1, scrolled by 50, a point 50 pixels right of the
    // keys is tick 100; at zoom 2 the scroll becomes 200 - 50 = 150, after the range has grown to
    // allow it.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(tick * zoom - (x - layout_.keysWidth))));
    layout_.scrollX = horizontalScrollBar()->value();
    viewport()->update();
    emit zoomChanged(zoom);
}

void PianoRoll::zoomBy(int steps) { setZoom(layout_.zoom * std::pow(kZoomStep, steps)); }

void PianoRoll::fitSong() {
    const double room = std::max(40, viewport()->width() - layout_.keysWidth - 8);
    // An empty song has endTick 0, so at least 1 is used to avoid dividing by zero. setZoom clamps
    // the result, so a very long song may still not fit whole.
    setZoom(room / static_cast<double>(std::max<std::int64_t>(song_.endTick, 1)));
    horizontalScrollBar()->setValue(0);
    // And its pitches: the rows from its lowest note to its highest, a row spare each side.
    int low = INT32_MAX, high = INT32_MIN;
    for (const Bar &b : song_.bars)
        if (!b.drum) {
            low = std::min<int>(low, b.row);
            high = std::max<int>(high, b.row);
        }
    // No notes were found, only drums or nothing at all: the rows stay as they are.
    if (low > high) return;
    // Both ends count, plus a spare row each side: notes from 36 to 47 need 47 - 36 + 3 = 14 rows.
    const int rows = high - low + 3;
    const int height = std::max(1, viewport()->height() - layout_.rulerHeight);
    const int rowHeight = std::clamp(height / rows, kLeastRowHeight, kMostRowHeight);
    if (rowHeight != layout_.rowHeight) {
        layout_.rowHeight = rowHeight;
        updateScrollBars();
    }
    const double top = (layout_.highRow - (high + 1)) * layout_.rowHeight;
    // Height left over is split above and below. With 14 rows in 280 pixels the row height is
    // clamped from 20 to 14, which takes 196 and leaves 42 on each side.
    const double spare = std::max(0.0, height - rows * static_cast<double>(layout_.rowHeight)) / 2;
    verticalScrollBar()->setValue(static_cast<int>(top - spare));
    layout_.scrollY = verticalScrollBar()->value();
    viewport()->update();
}

// Scrolls only when the place is out of sight, so small moves do not shake the view. Without a row
// the vertical position is left alone.
void PianoRoll::ensureVisible(double tick, std::optional<int> row, bool drum) {
    const double left = tick * layout_.zoom, room = viewport()->width() - layout_.keysWidth;
    // A tick within 24 pixels of the right edge counts as out of sight. The new position is a
    // quarter of the way into the note area, which leaves most of the room for what follows.
    if (left < layout_.scrollX || left > layout_.scrollX + room - 24)
        horizontalScrollBar()->setValue(static_cast<int>(left - room / 4));
    // Note rows count down from highRow, since higher pitches are drawn higher; drum rows count
    // down from the top of the drum lane.
    if (row) {
        const double top =
            drum ? layout_.laneTop() + *row * layout_.drumRowHeight : (layout_.highRow - *row) * layout_.rowHeight;
        const double height = viewport()->height() - layout_.rulerHeight;
        if (top < layout_.scrollY || top > layout_.scrollY + height - layout_.rowHeight)
            verticalScrollBar()->setValue(static_cast<int>(top - height / 2));
    }
}

// Paints the roll into an image without the marks of input: no dragged rows, no selection band and
// no focus frame.
QImage PianoRoll::render(QSize size) const {
    QImage image(size, QImage::Format_ARGB32);
    QPainter p(&image);
    RollLook look{&selection_, highlightLine_, playhead_, 0, lineNumberBase_};
    paintRoll(p, song_, layout_, look, size);
    return image;
}

void PianoRoll::updateScrollBars() {
    const int w = std::max(0, viewport()->width() - layout_.keysWidth);
    const int h = std::max(0, viewport()->height() - layout_.rulerHeight);
    // The range is what does not fit: content 1000 wide in a space of 800 scrolls from 0 to 200,
    // and content that fits gives 0.
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(layout_.contentWidth(song_.endTick)) - w));
    horizontalScrollBar()->setPageStep(std::max(1, w));
    horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(layout_.zoom * 8)));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(layout_.contentHeight()) - h));
    verticalScrollBar()->setPageStep(std::max(1, h));
    verticalScrollBar()->setSingleStep(layout_.rowHeight * 3);
    // A new range can cut the values down, so the layout takes them over here instead of relying
    // on a scroll event.
    layout_.scrollX = horizontalScrollBar()->value();
    layout_.scrollY = verticalScrollBar()->value();
}

void PianoRoll::resizeEvent(QResizeEvent *) {
    updateScrollBars();
    showSomeNotes();
}

void PianoRoll::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    updateScrollBars();
    // showSomeNotes does nothing while the roll is hidden, so a song set before then gets its turn
    // here.
    showSomeNotes();
}

// The offsets are read whole from the scroll bars, not added up from the distances passed in, so
// layout_ cannot drift from them.
void PianoRoll::scrollContentsBy(int, int) {
    layout_.scrollX = horizontalScrollBar()->value();
    layout_.scrollY = verticalScrollBar()->value();
    viewport()->update();
}

void PianoRoll::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    RollLook look{&selection_, highlightLine_, playhead_, gesture_ == Gesture::Drag ? dragRows_ : 0, lineNumberBase_};
    paintRoll(p, song_, layout_, look, viewport()->size());
    if (gesture_ == Gesture::Band) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x90), 1, Qt::DashLine));
        p.setBrush(QColor(0x30, 0x60, 0xc0, 40));
        p.drawRect(QRectF(pressAt_, pointer_).normalized());
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 2));
        // The band above may have left its brush set, which would fill the whole view.
        p.setBrush(Qt::NoBrush);
        p.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
}

void PianoRoll::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    // The ruler plays from the clicked tick, and does so in a read-only roll too, as this comes
    // before that check.
    if (at.y() < layout_.rulerHeight && at.x() >= layout_.keysWidth) {
        emit playFromTick(std::max<std::int64_t>(0, static_cast<std::int64_t>(layout_.tickAt(at.x()))));
        return;
    }
    if (readOnly_) return;
    pressAt_ = pointer_ = at;
    dragRows_ = 0;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Pressing a note that is already selected keeps the whole selection, so that a group can be
    // dragged; pressing another selects it alone. With Shift the note is only toggled and no drag
    // begins.
    if (const auto hit = layout_.barAt(song_, at.x(), at.y())) {
        const NoteRef ref = song_.bars[*hit].ref;
        if (shift)
            selection_.toggle(ref);
        else if (!selection_.contains(ref))
            selection_.select(ref);
        gesture_ = shift ? Gesture::None : Gesture::Drag;
        selectionUpdated();
        return;
    }
    // Shift is taken at the press and decides at release whether the band adds to the selection or
    // replaces it.
    bandAdds_ = shift;
    gesture_ = Gesture::Band;
}

void PianoRoll::mouseMoveEvent(QMouseEvent *event) {
    pointer_ = event->position();
    if (gesture_ == Gesture::Drag) {
        // Rounded to whole rows, upward positive: with rows of 10 pixels, 26 pixels up is 3 rows.
        // During the drag only the drawing moves; the request goes out at release.
        const int rows = static_cast<int>(std::lround((pressAt_.y() - pointer_.y()) / layout_.rowHeight));
        if (rows != dragRows_) {
            dragRows_ = rows;
            viewport()->update();
        }
    } else if (gesture_ == Gesture::Band) {
        viewport()->update();
    }
}

void PianoRoll::mouseReleaseEvent(QMouseEvent *event) {
    pointer_ = event->position();
    const Gesture was = gesture_;
    gesture_ = Gesture::None;
    if (was == Gesture::Drag) {
        // The drag's state is cleared before the signal, so that whoever answers it with a new
        // song finds no shift left to draw on top.
        const int rows = dragRows_;
        dragRows_ = 0;
        viewport()->update();
        if (rows != 0) emit shiftPitch(rows);
    } else if (was == Gesture::Band) {
        // A click, not a drag, on empty space puts a note there.
        if (!bandAdds_ && (pointer_ - pressAt_).manhattanLength() < QApplication::startDragDistance()) {
            viewport()->update();
            addNoteAt(pressAt_);
            return;
        }
        const QRectF r = QRectF(pressAt_, pointer_).normalized();
        std::vector<NoteRef> refs;
        for (std::size_t i : layout_.barsIn(song_, {r.x(), r.y(), r.width(), r.height()}))
            refs.push_back(song_.bars[i].ref);
        // A note that sounds more than once has several bars with the same ref. unique only drops
        // neighbours, so the refs are sorted first.
        std::sort(refs.begin(), refs.end());
        refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
        if (bandAdds_)
            selection_.add(song_, refs);
        else
            selection_.set(song_, refs);
        viewport()->update();
        selectionUpdated();
    }
}

void PianoRoll::mouseDoubleClickEvent(QMouseEvent *event) {
    // The first click of it has put the note in: the second adds no other.
    event->accept();
}

void PianoRoll::addNoteAt(QPointF at) {
    if (readOnly_ || at.x() < layout_.keysWidth || at.y() < layout_.rulerHeight) return;
    // Nothing is put on top of a bar that is already there.
    if (layout_.barAt(song_, at.x(), at.y())) return;
    const auto tick = static_cast<std::int64_t>(std::max(0.0, layout_.tickAt(at.x())));
    // The place is tried as a pitch first, then as a drum; where it is neither, nothing is sent.
    if (const auto pitch = layout_.pitchAt(at.y()))
        emit insertAt(tick, *pitch, false);
    else if (const auto drum = layout_.drumAt(at.y()))
        emit insertAt(tick, *drum, true);
}

void PianoRoll::wheelEvent(QWheelEvent *event) {
    const QPoint d = event->angleDelta();
    // A usual wheel notch is 120: a delta of 240 makes two steps, one of 60 none. The sideways
    // axis counts only when the vertical one is zero.
    const int steps = (d.y() != 0 ? d.y() : d.x()) / 120;
    if (event->modifiers() & Qt::ControlModifier) {
        if (steps != 0) setZoom(layout_.zoom * std::pow(kZoomStep, steps), event->position().x());
    } else if (event->modifiers() & Qt::ShiftModifier) {
        // Shift scrolls sideways whichever axis the wheel reports, so the two are added; a delta
        // of 120 moves 60 pixels to the left.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (d.y() + d.x()) / 2);
    } else {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y() / 2);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x() / 2);
    }
    event->accept();
}

// The one list of keys the roll takes, used both to claim a key from shortcuts and to handle it. A
// key added to keyPressEvent must be added here too, or it never gets there.
bool PianoRoll::ownsKey(const QKeyEvent &e) const {
    // Other modifier bits, such as the one for the numeric keypad, are dropped so that the exact
    // comparisons below still match.
    const auto mods = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = e.key();
    if (mods == Qt::AltModifier)
        return !readOnly_ && ((!selection_.empty() &&
                               ((key >= Qt::Key_1 && key <= Qt::Key_6) || key == Qt::Key_Period || key == Qt::Key_T)) ||
                              key == Qt::Key_A || key == Qt::Key_L || key == Qt::Key_H);
    if (mods == Qt::ControlModifier)
        return key == Qt::Key_A || key == Qt::Key_C || key == Qt::Key_X || key == Qt::Key_V || key == Qt::Key_Equal ||
               key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_0;
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier)
        return key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right ||
               key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Delete;
    return false;
}

bool PianoRoll::event(QEvent *event) {
    // Keys of ours go past the computer-keyboard piano and the menu's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && ownsKey(*static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // running a shortcut bound to it.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void PianoRoll::keyPressEvent(QKeyEvent *e) {
    if (!ownsKey(*e)) return QAbstractScrollArea::keyPressEvent(e);
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = e->key();
    // Edits of selected notes need both a selection and a roll that can be edited. Without them
    // the key is still consumed here and does nothing.
    const bool some = !selection_.empty() && !readOnly_;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_A:
            if (!readOnly_) {
                selection_.all(song_);
                selectionUpdated();
            }
            break;
        case Qt::Key_C:
            if (some) emit copyNotes();
            break;
        case Qt::Key_X:
            if (some) emit cutNotes();
            break;
        case Qt::Key_V:
            if (!readOnly_) emit pasteNotes();
            break;
        case Qt::Key_Equal:
        case Qt::Key_Plus: zoomBy(1); break;
        case Qt::Key_Minus: zoomBy(-1); break;
        case Qt::Key_0: fitSong(); break;
        default: break;
        }
        return;
    }
    if (mods == Qt::AltModifier) {
        // In order of the number keys: Alt+1 sends T, Alt+4 sends Q and Alt+6 sends W.
        static const char letters[] = "TSIQHW";
        if (key >= Qt::Key_1 && key <= Qt::Key_6)
            emit setDuration(letters[key - Qt::Key_1]);
        else if (key == Qt::Key_Period)
            emit toggleDot();
        else if (key == Qt::Key_T)
            emit toggleTriplet();
        // The chord edits take the selected code line when no note is selected.
        else if (key == Qt::Key_A)
            emit makeArpeggio();
        else if (key == Qt::Key_L)
            emit alternateNotes();
        else if (key == Qt::Key_H)
            emit holdAsOneNote();
        return;
    }
    const bool shift = mods == Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (readOnly_) break;
        // With Shift the selection grows from the note it started at, as text does.
        if (key == Qt::Key_Home)
            shift ? selection_.extendToFirst(song_) : selection_.first(song_);
        else if (key == Qt::Key_End)
            shift ? selection_.extendToLast(song_) : selection_.last(song_);
        else if (shift)
            selection_.extend(song_, key == Qt::Key_Right ? 1 : -1);
        else if (key == Qt::Key_Right)
            selection_.next(song_);
        else
            selection_.previous(song_);
        selectionUpdated();
        break;
    case Qt::Key_Up:
        // A semitone, or with Shift an octave of twelve.
        if (some) emit shiftPitch(shift ? 12 : 1);
        break;
    case Qt::Key_Down:
        if (some) emit shiftPitch(shift ? -12 : -1);
        break;
    case Qt::Key_Delete:
        if (some) emit deleteNotes();
        break;
    default: break;
    }
}

void PianoRoll::contextMenuEvent(QContextMenuEvent *event) {
    if (readOnly_) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rollMenu"));
    // Each entry is tied straight to a signal of the roll, the same one its Alt key sends in
    // keyPressEvent, so both ways lead to the same edit.
    auto add = [&](const char *name, const QString &text, int key, void (PianoRoll::*signal)()) {
        QAction *a = menu.addAction(text, this, signal);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(Qt::ALT | key));
    };
    add("rollArpeggio", QStringLiteral("Make arpeggio"), Qt::Key_A, &PianoRoll::makeArpeggio);
    add("rollAlternate", QStringLiteral("Alternate"), Qt::Key_L, &PianoRoll::alternateNotes);
    add("rollHold", QStringLiteral("Hold as one note"), Qt::Key_H, &PianoRoll::holdAsOneNote);
    // exec returns only once the menu is closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

void PianoRoll::selectionMoved() {
    if (const auto focus = selection_.focus()) {
        const std::int64_t tick = song_.firstTick(*focus);
        const Sound *s = song_.sound(*focus);
        // A note that does not sound has tick -1, and one whose statement is not held has no
        // Sound; there is then nowhere to scroll to.
        if (tick >= 0 && s)
            ensureVisible(static_cast<double>(tick), s->kind == Sound::Kind::Drum ? s->drum : s->pitch(),
                          s->kind == Sound::Kind::Drum);
    }
    describe();
    viewport()->update();
}

void PianoRoll::describe() {
    const QString text = QString::fromStdString(selection_.description(song_));
    // Called after each change of song or selection, so the same text must send no events, or a
    // reader would say it again.
    if (text == accessibleDescription()) return;
    setAccessibleDescription(text);
    QAccessibleEvent change(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&change);
    // The selected note, the list's item, is told: it takes the focus, under its new name.
    if (!selection_.focus()) return;
    // The list's child is the same object for one note after another, so the reader has to be told
    // that its name is new. Child 0 points the event at the note, not at the roll.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    named.setChild(0);
    QAccessible::updateAccessibility(&named);
    // Without keyboard focus in the roll, a focus event would draw the reader away from where the
    // user is typing.
    if (!hasFocus()) return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(0);
    QAccessible::updateAccessibility(&focused);
}

} // namespace cbx::roll
