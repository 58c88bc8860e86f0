#pragma once
// The previewer's table as a model: one row per code line (its number, its text, what ZZT
// does with it). Every cell is made when the view asks for it, from the lines and the
// marks, so a song of 100,000 lines costs the table no more than a row's worth at a time.

#include "playback/marks.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPalette>

#include <cstdint>
#include <string>
#include <vector>

namespace cbx::preview {

class PreviewLines : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { LineColumn, CodeColumn, RemarkColumn };

    // `lines` must outlive the model; `palette` gives the heard line's colours.
    PreviewLines(const std::vector<std::string> &lines, const QPalette &palette, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What ZZT does over every start (and in the one played): the rows change height at once.
    void setMarks(playback::SongMarks marks);
    // What only a second time round shows, as the song plays; the rows marked take their
    // new height at the next relayoutMarked() (once for many, as a song that loops marks
    // them by the hundred).
    void addRepeatDrop(int line);
    void addRepeatGap(int line);
    void relayoutMarked();

    // The line being heard (-1 for none). Only colours change: the caller repaints the view.
    void setHeard(int line) { heard_ = line; }
    int heard() const { return heard_; }

    // The remarks of a line, in order; empty for a line without trouble.
    QStringList remarks(int line) const;

private:
    enum Repeat : std::uint8_t { RepeatDrop = 1, RepeatGap = 2, GapFirst = 4 };
    bool dropped(int line) const; // a remark in the drop's colour
    QVariant remarkColour(int line) const;

    const std::vector<std::string> &lines_;
    QPalette palette_;
    QFont fixed_;
    playback::SongMarks marks_;
    std::vector<std::uint8_t> repeats_; // per line
    bool grown_ = false;
    int heard_ = -1;
};

// The colours of the remarks: a drop (or the object stopped), a gap, a cut.
inline const QColor kDropColour(176, 0, 0);
inline const QColor kGapColour(160, 82, 0);
inline const QColor kNoteColour(90, 0, 140);

} // namespace cbx::preview
