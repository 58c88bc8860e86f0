#pragma once
// The piano roll's view: the song as ZZT plays it, notes selected by mouse and keyboard.
// It holds no rule of its own: edits go out as signals, the song comes in whole.

#include "roll/rolllayout.h"
#include "roll/rollselection.h"
#include "roll/ui/rollpainter.h"

#include <QAbstractScrollArea>

#include <functional>
#include <optional>

namespace cbx::roll {

class PianoRoll : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PianoRoll(QWidget *parent = nullptr);

    // A new song: the selection keeps the notes still in it.
    void setSong(RollSong song);
    const RollSong &song() const { return song_; }
    // The song changed in place: `change` returns the first bar that is not what it was.
    void changeSong(const std::function<std::optional<std::size_t>(RollSong &)> &change);
    // What was read of each line follows it through a change to the song's lines.
    void followLines(RollCache &cache, const SongChange &change) { roll::followLines(song_, cache, change); }
    const RollLayout &layout() const { return layout_; }
    RollSelection &selection() { return selection_; }
    // After the selection was set from outside.
    void selectionUpdated();

    // Read only (the previewer): no selection, no edits.
    void setReadOnly(bool on) { readOnly_ = on; }
    // The line marks' labels count from this (the previewer numbers its lines from 1).
    void setLineNumberBase(int base) { lineNumberBase_ = base; }
    void setHighlightLine(int line);
    void setPlayhead(std::optional<double> tick);
    std::optional<double> playhead() const { return playhead_; }

    double zoom() const { return layout_.zoom; }
    void setZoom(double zoom, std::optional<double> aroundX = std::nullopt);
    void zoomBy(int steps);
    void fitSong();
    // Scrolls the least to show the tick (and the row, when given).
    void ensureVisible(double tick, std::optional<int> row = std::nullopt, bool drum = false);

    // The view at its current scroll, as a picture.
    QImage render(QSize size) const;

signals:
    void selectionChanged();
    void zoomChanged(double zoom);
    void playFromTick(std::int64_t tick);
    void shiftPitch(int semitones);
    void setDuration(char letter);
    void toggleDot();
    void toggleTriplet();
    void deleteNotes();
    void copyNotes();
    void cutNotes();
    void pasteNotes();
    // Chords: Alt+A, Alt+L, Alt+H and the right-click menu.
    void makeArpeggio();
    void alternateNotes();
    void holdAsOneNote();
    // A click on empty space: a note (or a drum) there.
    void insertAt(std::int64_t tick, int row, bool drum);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void showChangedSong(std::optional<std::size_t> changed);
    bool ownsKey(const QKeyEvent &event) const;
    void updateScrollBars();
    void showSomeNotes();
    void selectionMoved();
    void addNoteAt(QPointF at);
    void describe();

    RollSong song_;
    RollLayout layout_;
    RollSelection selection_;
    bool readOnly_ = false;
    int lineNumberBase_ = 0;
    int highlightLine_ = -2;
    std::optional<double> playhead_;
    // Mouse gestures.
    enum class Gesture { None, Drag, Band };
    Gesture gesture_ = Gesture::None;
    QPointF pressAt_, pointer_;
    int dragRows_ = 0;
    bool bandAdds_ = false;
};

} // namespace cbx::roll
