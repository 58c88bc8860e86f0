/*
 * Shows a song's code with remarks on what goes wrong in it, and plays it while lighting the line
 * being heard. The constructor analyses the song, fills the list, adds remarks from that analysis,
 * and then starts the output and a timer. Each timer tick runs pump(), which tops up the output,
 * adds remarks for repeats, moves the highlight and updates the time. Playing stops through end()
 * or closeEvent(), and playing_ keeps the two from doing it twice.
 */
#include "preview/previewwindow.h"

#include "common/qtcodec.h"
#include "zzt/music/pitch.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cbx::preview {

namespace {

constexpr std::int64_t kAhead = music::kSampleRate / 4;  // keep a quarter second queued
constexpr std::size_t kChunk = 1024;

const QColor kDropColour(176, 0, 0);
const QColor kGapColour(160, 82, 0);
const QColor kNoteColour(90, 0, 140);

QString seconds(std::int64_t ticks) {
    return QString::number(music::tickToSeconds(ticks), 'f', 2) + QStringLiteral(" s");
}

} // namespace

// Rounds down to tenths: 75.38 s gives 753 tenths, shown as 1:15.3. A negative time is shown as
// zero.
QString formatTime(double s) {
    if (s < 0) s = 0;
    const int tenths = static_cast<int>(std::floor(s * 10.0));
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

PreviewWindow::PreviewWindow(std::vector<std::string> lines, const QString &fileName,
                             std::unique_ptr<AudioOutput> audio, QWidget *parent)
    : QWidget(parent), lines_(std::move(lines)), analysis_(music::analyzeSong(lines_)),
      stream_(lines_), audio_(std::move(audio)) {
    setObjectName(QStringLiteral("preview"));
    setWindowTitle(QStringLiteral("Preview - %1").arg(fileName));

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lines"));
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Code"), QStringLiteral("What ZZT does")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setUniformRowHeights(true);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Row index and code line index are the same, which addRemark() and paintLine() rely on; just
    // the number shown counts from 1.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto *item = new QTreeWidgetItem(list_);
        item->setText(0, QString::number(i + 1));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(1, toQt(lines_[i]));
        item->setFont(1, fixed);
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(1, 360);

    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("time"));
    sound_ = new QLabel(this);
    sound_->setObjectName(QStringLiteral("sound"));
    sound_->setWordWrap(true);
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    stop_->setDefault(true);
    connect(stop_, &QPushButton::clicked, this, &PreviewWindow::stopPlaying);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &PreviewWindow::stopPlaying);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(time_);
    bottom->addWidget(sound_, 1);
    bottom->addWidget(stop_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    resize(820, 460);

    // What the first pass will do, shown before it is heard.
    for (const music::DropEvent &d : analysis_.drops) {
        // Two causes need two pieces of advice. Idles cannot help a statement bigger than the
        // whole room, so it has to be split. Otherwise, say with 200 bytes waiting and 60 needed,
        // the sum of 260 passes 254, and idles before it give the queue time to empty.
        if (d.needed > music::kQueueRoom)
            addRemark(d.line, QStringLiteral("Dropped: more than 127 notes never fit behind other music. Split the line."),
                      kDropColour);
        else
            addRemark(d.line, QStringLiteral("Dropped: no room in the queue (%1 + %2 bytes > 254). Add idles before it.")
                                  .arg(d.waiting).arg(d.needed), kDropColour);
    }
    for (const music::GapEvent &g : analysis_.gaps)
        addRemark(g.line, QStringLiteral("Silence of %1 before it: the queue ran dry. Use fewer idles.")
                              .arg(seconds(g.ticks)), kGapColour);
    // A statement dropped at the same tick is not also said to be cut, since none of it plays.
    for (const music::CutEvent &c : analysis_.cuts) {
        const bool dropped = std::any_of(analysis_.drops.begin(), analysis_.drops.end(),
                                         [&](const music::DropEvent &d) { return d.tick == c.tick && d.line == c.line; });
        if (!dropped) addRemark(c.line, QStringLiteral("Only its first 127 notes play."), kNoteColour);
    }
    for (const music::StopEvent &s : analysis_.stops)
        if (s.reason == music::StopReason::Error)
            addRemark(s.line, QStringLiteral("ZZT stops the object here: %1.").arg(toQt(s.message)), kDropColour);

    auto count = [](std::size_t n, const char *one, const char *many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    QStringList parts;
    if (analysis_.drops.empty() && analysis_.gaps.empty())
        parts << QStringLiteral("Every statement is heard, and the music never stops between lines.");
    // These totals count events, so a line dropped twice counts as two, while addRemark() shows an
    // equal text once per line.
    if (!analysis_.drops.empty())
        parts << count(analysis_.drops.size(), "statement is dropped", "statements are dropped") +
                     QStringLiteral(": ZZT's music queue has no room for them.");
    if (!analysis_.gaps.empty())
        parts << count(analysis_.gaps.size(), "gap", "gaps") + QStringLiteral(" where the queue runs dry.");
    for (const music::StopEvent &s : analysis_.stops)
        if (s.reason == music::StopReason::Error)
            parts << QStringLiteral("ZZT stops the object on line %1.").arg(s.line + 1);
    if (analysis_.loops) parts << QStringLiteral("The song loops until you stop it.");
    if (analysis_.capped) parts << QStringLiteral("The program never ends.");
    summary_->setText(parts.join(QLatin1Char(' ')));

    std::string error;
    // The clock takes over both for a missing output and for one that fails to start, so pump()
    // can use audio_ without a check. hasSound_ later decides the wait at the end.
    hasSound_ = audio_ && audio_->start(error);
    if (!hasSound_) {
        audio_ = std::make_unique<ClockAudioOutput>();
        audio_->start(error);
        sound_->setText(QStringLiteral("No sound device: the song's progress is shown silently."));
        sound_->setToolTip(toQt(error));
    }

    timer_ = new QTimer(this);
    // 20 ms is well inside the quarter second of lead, so a slightly late tick leaves no hole in
    // the sound.
    timer_->setInterval(20);
    connect(timer_, &QTimer::timeout, this, &PreviewWindow::pump);
    timer_->start();
    pump();
}

PreviewWindow::~PreviewWindow() {
    if (audio_) audio_->stop();
}

// Adds a remark to the row's last column. Lines outside the list and texts the row already has are
// ignored.
void PreviewWindow::addRemark(int line, const QString &text, const QColor &colour) {
    if (line < 0 || line >= list_->topLevelItemCount()) return;
    QStringList &list = remarks_[line];
    if (list.contains(text)) return;
    list << text;
    QTreeWidgetItem *item = list_->topLevelItem(line);
    item->setText(2, list.join(QLatin1Char(' ')));
    item->setToolTip(1, item->text(1));
    item->setToolTip(2, list.join(QLatin1Char('\n')));
    // The worst news sets the colour: a drop, then a gap, then a cut.
    const int rank = colour == kDropColour ? 3 : colour == kGapColour ? 2 : 1;
    // A gap (2) followed by a drop (3) takes the drop colour; a later gap adds its words but
    // leaves the colour.
    if (rank >= rank_[line]) {
        rank_[line] = rank;
        item->setForeground(2, colour);
    }
    // Noted before the repaint, as paintLine() looks the line up here to colour its code.
    if (colour == kDropColour) dropLines_.insert(line);
    paintLine(line);
}

void PreviewWindow::pump() {
    if (!playing_) return;
    std::vector<std::int16_t> chunk;
    // The lead is what was written less what was played. The first call fills the whole quarter
    // second; later ones replace what has been played since.
    while (!stream_.ended() && audio_->written() - audio_->played() < kAhead) {
        chunk.clear();
        stream_.read(chunk, kChunk);
        audio_->write(chunk.data(), chunk.size());
    }
    collectLiveRemarks();
    const std::int64_t heard = audio_->played();
    showHeard(heard);
    QString text = formatTime(static_cast<double>(heard) / music::kSampleRate);
    if (!analysis_.loops)
        text += QStringLiteral(" / ") + formatTime(music::tickToSeconds(analysis_.endTick));
    time_->setText(text);
    // ending_ lets just one shot be set while the timer goes on ticking. Without a device the wait
    // is zero, and end() runs once control is back in the event loop.
    if (stream_.ended() && heard >= audio_->written() && !ending_) {
        // Let the device play out its last buffer.
        ending_ = true;
        QTimer::singleShot(hasSound_ ? 150 : 0, this, &PreviewWindow::end);
    }
}

void PreviewWindow::collectLiveRemarks() {
    // A song that loops can lose different statements each time round.
    const music::SongSimulator &sim = stream_.simulator();
    // The indexes keep their place between calls, so each event is looked at once. Pass 0 is
    // skipped because the constructor has already remarked on it. The stream runs ahead of the
    // sound, so a remark can appear shortly before its line is heard.
    for (; liveDrops_ < sim.drops().size(); ++liveDrops_) {
        const music::DropEvent &d = sim.drops()[liveDrops_];
        if (d.pass > 0 && repeatDropLines_.insert(d.line).second)
            addRemark(d.line, QStringLiteral("Dropped when the song repeats."), kDropColour);
    }
    for (; liveGaps_ < sim.gaps().size(); ++liveGaps_) {
        const music::GapEvent &g = sim.gaps()[liveGaps_];
        if (g.pass > 0 && repeatGapLines_.insert(g.line).second)
            addRemark(g.line, QStringLiteral("Silence before it when the song repeats."), kGapColour);
    }
}

void PreviewWindow::showHeard(std::int64_t sample) {
    const auto &notes = stream_.simulator().notes();
    // Steps on to the last note begun by this sample. The cursor does not go back, so the samples
    // passed in must not decrease.
    while (noteCursor_ + 1 < notes.size() && music::tickToSample(notes[noteCursor_ + 1].tick) <= static_cast<double>(sample))
        ++noteCursor_;
    int line = -1;
    if (noteCursor_ < notes.size()) {
        const music::NoteEvent &n = notes[noteCursor_];
        const double from = music::tickToSample(n.tick), to = music::tickToSample(n.tick + n.ticks);
        if (from <= static_cast<double>(sample) && static_cast<double>(sample) < to) line = n.line;
    }
    if (line == heardLine_) return;
    const int before = heardLine_;
    // Changed before both repaints, because paintLine() compares with it; otherwise the old line
    // would stay lit.
    heardLine_ = line;
    paintLine(before);
    paintLine(line);
    if (line >= 0) list_->scrollToItem(list_->topLevelItem(line));
}

void PreviewWindow::paintLine(int line) {
    QTreeWidgetItem *item = line >= 0 ? list_->topLevelItem(line) : nullptr;
    if (!item) return;
    const bool heard = line == heardLine_;
    const QPalette pal = palette();
    // Just the number and code columns are painted; the remark column keeps its colour from
    // addRemark(). An empty brush brings back the default look, and the highlight wins over the
    // drop colour.
    for (int c = 0; c < 2; ++c) {
        item->setBackground(c, heard ? pal.brush(QPalette::Highlight) : QBrush());
        if (heard) item->setForeground(c, pal.brush(QPalette::HighlightedText));
        else if (c == 1 && dropLines_.count(line)) item->setForeground(c, kDropColour);
        else item->setForeground(c, QBrush());
    }
}

// playing_ is cleared before close(), so closeEvent() finds it false and finished() is not emitted
// twice. A delayed shot that arrives after a stop returns at the first line.
void PreviewWindow::end() {
    if (!playing_) return;
    playing_ = false;
    timer_->stop();
    audio_->stop();
    emit finished();
    close();
}

void PreviewWindow::stopPlaying() { end(); }

// Closing by the window frame comes here without end(), so the same steps are taken, except for
// another close().
void PreviewWindow::closeEvent(QCloseEvent *event) {
    if (playing_) {
        playing_ = false;
        timer_->stop();
        audio_->stop();
        emit finished();
    }
    event->accept();
}

} // namespace cbx::preview
