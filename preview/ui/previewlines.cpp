/*
 * Builds every table cell on request from three sources: the code lines, the marks handed over by
 * setMarks(), and a byte of flags per line gathered while the song plays. The view calls data(),
 * which gets its sentences from remarks() and its colours from remarkColour() and dropped(). New
 * remarks can make rows taller, so setMarks() announces a new layout at once, while the two
 * addRepeat methods only note that something grew and leave the announcement to relayoutMarked().
 */
#include "preview/ui/previewlines.h"

#include "common/ui/qtcodec.h"
#include "zzt/music/pitch.h"

#include <QBrush>
#include <QFontDatabase>

namespace cbx::preview {

namespace {

QString seconds(std::int64_t ticks) {
    return QString::number(music::tickToSeconds(ticks), 'f', 2) + QStringLiteral(" s");
}

// " in 34 of 100 starts", or nothing when it happens in every start.
QString inSomeStarts(int count, int of) {
    // Both tests are needed: a drop in 40 of 40 starts tried is still given as a count, because
    // nothing is known of the other 60.
    if (count >= of && of == music::kStartValues) return {};
    return QLatin1Char(' ') + QString::fromStdString(music::howOften(count, of));
}

} // namespace

// The flags get their size here, once, so the list behind the reference must keep its length as
// long as the model lives.
PreviewLines::PreviewLines(const std::vector<std::string> &lines, const QPalette &palette, QObject *parent)
    : QAbstractTableModel(parent), lines_(lines), palette_(palette),
      fixed_(QFontDatabase::systemFont(QFontDatabase::FixedFont)), repeats_(lines.size(), 0) {}

// A valid parent asks for the children of a row, and the rows of a table have none.
int PreviewLines::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int PreviewLines::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant PreviewLines::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case LineColumn: return QStringLiteral("Line");
    case CodeColumn: return QStringLiteral("Code");
    case RemarkColumn: return QStringLiteral("What ZZT does");
    default: return {};
    }
}

QStringList PreviewLines::remarks(int line) const {
    QStringList out;
    auto add = [&out](const QString &text) {
        // Two stops with the same reason would give the same sentence, so it is taken once.
        if (!out.contains(text)) out << text;
    };
    const int of = marks_.analysed;
    if (const playback::LineMarks *l = marks_.find(line)) {
        if (l->droppedIn > 0) {
            const QString when = inSomeStarts(l->droppedIn, of);
            if (l->neverFits)
                add(QStringLiteral("Dropped%1: more than 127 notes never fit behind other music. Split the line.")
                        .arg(when));
            else
                add(QStringLiteral("Dropped%1: no room in the queue (%2 + %3 bytes > 254). Add idles before it.")
                        .arg(when)
                        .arg(l->waiting)
                        .arg(l->needed));
        }
        if (l->gapIn > 0)
            add(l->gapAlways ? QStringLiteral("Silence of %1 before it: the queue ran dry. Use fewer idles.")
                                   .arg(seconds(l->longestGap))
                             : QStringLiteral("Silence of up to %1 before it%2: the queue ran dry. Use fewer idles.")
                                   .arg(seconds(l->longestGap), inSomeStarts(l->gapIn, of)));
        if (l->cut) add(QStringLiteral("Only its first 127 notes play."));
        for (const std::string &why : l->stops) add(QStringLiteral("ZZT stops the object here: %1.").arg(toQt(why)));
    }
    // A line out of range reads as having no flags. dropped() and remarkColour() index directly
    // instead and rely on data() having checked the row.
    const std::uint8_t repeat = line >= 0 && static_cast<std::size_t>(line) < repeats_.size() ? repeats_[line] : 0;
    const QString drop = QStringLiteral("Dropped when the song repeats.");
    const QString gap = QStringLiteral("Silence before it when the song repeats.");
    // The two repeat remarks stand in the order in which they first happened.
    if (repeat & GapFirst) {
        if (repeat & RepeatGap) add(gap);
        if (repeat & RepeatDrop) add(drop);
    } else {
        if (repeat & RepeatDrop) add(drop);
        if (repeat & RepeatGap) add(gap);
    }
    return out;
}

bool PreviewLines::dropped(int line) const {
    const playback::LineMarks *l = marks_.find(line);
    return (l && l->worst() == playback::Worst::Drop) || (repeats_[static_cast<std::size_t>(line)] & RepeatDrop);
}

// Each step asks both the marks and the repeat flags, so a drop heard only in a repeat still
// outranks a gap found over all starts. An empty result leaves the view's own text colour.
QVariant PreviewLines::remarkColour(int line) const {
    // The worst news sets the colour: a drop, then a gap, then a cut.
    if (dropped(line)) return QBrush(kDropColour);
    const playback::LineMarks *l = marks_.find(line);
    const playback::Worst worst = l ? l->worst() : playback::Worst::None;
    if (worst == playback::Worst::Gap || (repeats_[static_cast<std::size_t>(line)] & RepeatGap))
        return QBrush(kGapColour);
    if (worst == playback::Worst::Cut) return QBrush(kNoteColour);
    return {};
}

QVariant PreviewLines::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= lines_.size()) return {};
    const int row = index.row();
    const int column = index.column();
    const bool heard = row == heard_;
    switch (role) {
    case Qt::DisplayRole:
        if (column == LineColumn) return QString::number(row + 1);
        if (column == CodeColumn) return toQt(lines_[static_cast<std::size_t>(row)]);
        if (column == RemarkColumn) return remarks(row).join(QLatin1Char(' '));
        return {};
    case Qt::ToolTipRole: {
        // Only a line with remarks has them, the code's whole text included.
        if (column == LineColumn) return {};
        const QStringList list = remarks(row);
        if (list.isEmpty()) return {};
        return column == CodeColumn ? toQt(lines_[static_cast<std::size_t>(row)]) : list.join(QLatin1Char('\n'));
    }
    case Qt::TextAlignmentRole:
        if (column == LineColumn) return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::FontRole:
        if (column == CodeColumn) return fixed_;
        return {};
    case Qt::BackgroundRole:
        // The remark column keeps its plain background when the line is heard, as its text colour
        // tells the kind of trouble.
        if (heard && column != RemarkColumn) return palette_.brush(QPalette::Highlight);
        return {};
    case Qt::ForegroundRole:
        if (column == RemarkColumn) return remarkColour(row);
        if (heard) return palette_.brush(QPalette::HighlightedText);
        if (column == CodeColumn && dropped(row)) return QBrush(kDropColour);
        return {};
    default: return {};
    }
}

// The pair of layout signals makes the view measure its rows again. The repeat flags stay, so what
// was gathered before the marks arrived is not lost.
void PreviewLines::setMarks(playback::SongMarks marks) {
    emit layoutAboutToBeChanged();
    marks_ = std::move(marks);
    emit layoutChanged();
}

void PreviewLines::addRepeatDrop(int line) {
    if (line < 0 || static_cast<std::size_t>(line) >= repeats_.size()) return;
    std::uint8_t &r = repeats_[static_cast<std::size_t>(line)];
    // A line already flagged changes nothing, so a looping song does not ask for a new layout each
    // time round.
    if (r & RepeatDrop) return;
    r |= RepeatDrop;
    grown_ = true;
}

void PreviewLines::addRepeatGap(int line) {
    if (line < 0 || static_cast<std::size_t>(line) >= repeats_.size()) return;
    std::uint8_t &r = repeats_[static_cast<std::size_t>(line)];
    if (r & RepeatGap) return;
    // From 0 this gives 2 + 4 = 6, the gap first; from 1, a drop already there, it gives 3, the
    // drop first.
    r |= RepeatGap | ((r & RepeatDrop) ? 0 : GapFirst);
    grown_ = true;
}

void PreviewLines::relayoutMarked() {
    if (!grown_) return;
    grown_ = false;
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

} // namespace cbx::preview
