// Before any Qt header: the synthesizer has a member named like Qt's emit macro.
#include "zzt/music/songstream.h"

#include "playback/ui/listening.h"

#include "files/songfile.h"

#include "editor/editor.h"
#include "editor/ui/songhistory.h"
#include "zzt/music/allstarts.h"
#include "zzt/music/pitch.h"

#include <QAction>
#include <QListWidget>
#include <QPainter>
#include <QTimer>

namespace cbx {

namespace {
constexpr std::int64_t kAhead = music::kSampleRate / 10; // samples handed over in advance
constexpr std::size_t kChunk = 1024;
constexpr int kPumpMs = 10;
constexpr int kMarksDelayMs = 150; // after the last change
constexpr std::chrono::milliseconds kMarksBudget{60};

const QColor kSoundingBack(0x00, 0xa8, 0x00), kSoundingText(0xff, 0xff, 0xff);

// A play sign: the sounding line shows it also when it is the selected one.
QIcon soundingIcon() {
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kSoundingBack);
    painter.setPen(QPen(Qt::white, 1));
    const QPointF triangle[] = {{1, 0.5}, {11.5, 6}, {1, 11.5}};
    painter.drawPolygon(triangle, 3);
    return QIcon(p);
}

QIcon markIcon(const QColor &colour) {
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(0, 0, 12, 12);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(6, 2, 6, 7);
    painter.drawPoint(6, 10);
    return QIcon(p);
}
} // namespace

Listening::Listening(Editor &editor, EditorView &view, QListWidget &codeList, const ListenControls &controls)
    : editor_(editor), view_(view), list_(codeList) {
    pumpTimer_ = new QTimer(this);
    pumpTimer_->setInterval(kPumpMs);
    connect(pumpTimer_, &QTimer::timeout, this, &Listening::pump);
    marksTimer_ = new QTimer(this);
    marksTimer_->setSingleShot(true);
    marksTimer_->setInterval(kMarksDelayMs);
    connect(marksTimer_, &QTimer::timeout, this, &Listening::updateMarks);
    connect(&view_.history(), &SongHistory::songChanged, marksTimer_, qOverload<>(&QTimer::start));
    marksTimer_->start(); // the song of the load step

    bindCommand(controls.play, *this, [this] { playFromSelection(); });
    bindCommand(controls.playLine, *this, [this] { playCurrentLine(); });
    bindCommand(controls.stop, *this, [this] { stop(); });
    controls.play.setToolTip(QStringLiteral("Play the song from the selected code line (F5)"));
    controls.playLine.setToolTip(QStringLiteral("Play the current line (F6)"));
    controls.stop.setToolTip(QStringLiteral("Stop playing (F8, Esc)"));
}

Listening::~Listening() { stop(); }

void Listening::playFromSelection() {
    const int from = std::max(editor_.codeList.selected(), 0);
    const auto &lines = editor_.codeList.lines();
    start(std::vector<std::string>(
              lines.begin() + std::min<std::ptrdiff_t>(from, static_cast<std::ptrdiff_t>(lines.size())), lines.end()),
          from);
}

void Listening::playCurrentLine() { start({editor_.currentLine()}, -1); }

void Listening::playProgram(std::vector<std::string> lines) { start(std::move(lines), -2); }

void Listening::playFromTick(std::int64_t tick, int clockStart) {
    start(editor_.codeList.lines(), 0, tick, clockStart);
}

std::int64_t Listening::heard() const { return output_ ? output_->played() + skipped_ : 0; }

std::optional<Listening::Position> Listening::position() const {
    if (!stream_ || offset_ == -2) return std::nullopt; // a program that is not the song
    return Position{offset_, static_cast<std::int64_t>(static_cast<double>(heard()) / music::kSamplesPerTick)};
}

void Listening::start(std::vector<std::string> lines, int firstLine, std::int64_t fromTick, int clockStart) {
    stop();
    offset_ = firstLine;
    music::SimOptions options;
    if (clockStart >= 0) options.start = clockStart;
    stream_ = std::make_unique<music::SongStream>(lines, options);
    // The song up to the tick is made and passed over, so that it sounds as from the top.
    skipped_ = 0;
    const auto skip = static_cast<std::int64_t>(music::tickToSample(fromTick));
    std::vector<std::int16_t> drop;
    while (skipped_ < skip && !stream_->ended()) {
        drop.clear();
        skipped_ += static_cast<std::int64_t>(
            stream_->read(drop, static_cast<std::size_t>(std::min<std::int64_t>(skip - skipped_, 1 << 16))));
    }
    output_ = factory_ ? factory_() : nullptr;
    if (!output_ || !output_->start()) {
        output_ = std::make_unique<ClockAudioOutput>();
        (void)output_->start();
    }
    noteCursor_ = 0;
    ending_ = false;
    pump();
    pumpTimer_->start();
}

void Listening::stop() {
    pumpTimer_->stop();
    if (output_) output_->stop();
    const bool was = stream_ != nullptr;
    output_.reset();
    stream_.reset();
    highlight(-1);
    if (currentSounding_) emit currentLineSounding(currentSounding_ = false);
    if (was) emit stopped();
}

void Listening::pump() {
    if (!stream_) return;
    std::vector<std::int16_t> chunk;
    while (!stream_->ended() && output_->written() - output_->played() < kAhead) {
        chunk.clear();
        stream_->read(chunk, kChunk);
        output_->write(chunk.data(), chunk.size());
    }
    const std::int64_t heard = this->heard();
    const auto &notes = stream_->simulator().notes();
    while (noteCursor_ + 1 < notes.size() &&
           music::tickToSample(notes[noteCursor_ + 1].tick) <= static_cast<double>(heard))
        ++noteCursor_;
    int line = -1;
    bool current = false;
    if (noteCursor_ < notes.size()) {
        const music::NoteEvent &n = notes[noteCursor_];
        const double from = music::tickToSample(n.tick), to = music::tickToSample(n.tick + n.ticks);
        if (from <= static_cast<double>(heard) && static_cast<double>(heard) < to) {
            if (offset_ >= 0)
                line = n.line + offset_;
            else if (offset_ == -1)
                current = true;
        }
    }
    highlight(line);
    if (current != currentSounding_) emit currentLineSounding(currentSounding_ = current);
    if (stream_->ended() && output_->played() >= output_->written() && !ending_) {
        ending_ = true;
        // The device plays out its last buffer.
        QTimer::singleShot(60, this, [this] {
            if (ending_) stop();
        });
    }
}

void Listening::highlight(int line) {
    if (line == sounding_) return;
    if (QListWidgetItem *old = soundingRow_.isValid() ? list_.item(soundingRow_.row()) : nullptr) {
        old->setData(Qt::BackgroundRole, QVariant());
        old->setData(Qt::ForegroundRole, QVariant());
        old->setIcon(soundingMarkBefore_);
    }
    sounding_ = line;
    soundingRow_ = QPersistentModelIndex();
    if (QListWidgetItem *item = line >= 0 ? list_.item(line) : nullptr) {
        soundingRow_ = QPersistentModelIndex(list_.model()->index(line, 0));
        item->setBackground(kSoundingBack);
        item->setForeground(kSoundingText);
        soundingMarkBefore_ = item->icon();
        static const QIcon play = soundingIcon();
        item->setIcon(play);
        list_.scrollToItem(item);
    }
    emit soundingLineChanged(line);
}

void Listening::updateMarks() {
    const auto &lines = editor_.codeList.lines();
    music::AllStartsLimits limits;
    limits.budget = kMarksBudget;
    const music::AllStartsAnalysis all = music::analyzeAllStarts(lines, {}, limits);
    static const QIcon drop = markIcon(QColor(0xd0, 0x20, 0x20)), gap = markIcon(QColor(0xe0, 0x90, 0x00)),
                       tooLong = markIcon(QColor(0x80, 0x40, 0xc0));
    marks_.assign(lines.size(), QString());
    for (int i = 0; i < list_.count(); ++i) {
        QListWidgetItem *item = list_.item(i);
        const music::LineSpread *s = all.find(i);
        QString text;
        if (s && s->droppedIn > 0)
            text = QStringLiteral("ZZT drops this #PLAY statement %1: the queue still holds %2 bytes, and "
                                  "with this statement's %3 it would pass 254, so none of its notes sound.")
                       .arg(QString::fromStdString(music::howOften(s->droppedIn, all.analysed)))
                       .arg(s->drop.waiting)
                       .arg(s->drop.needed);
        if (s && s->gapIn > 0) {
            if (!text.isEmpty()) text += QLatin1Char('\n');
            text += QStringLiteral("ZZT's music stops before this line %1 (up to %2 ticks of silence): "
                                   "the queue runs dry before this statement is reached.")
                        .arg(QString::fromStdString(music::howOften(s->gapIn, all.analysed)))
                        .arg(s->longestGap);
        }
        // An imported line may be longer than a song file's slot (the name line is not saved).
        const bool long_ = i > 0 && static_cast<std::size_t>(i) < lines.size() &&
                           lines[static_cast<std::size_t>(i)].size() > songfile::kLineRoom;
        if (long_) {
            if (!text.isEmpty()) text += QLatin1Char('\n');
            text +=
                QStringLiteral("A song file holds %1 characters a line and this one has %2: split it before saving.")
                    .arg(songfile::kLineRoom)
                    .arg(lines[static_cast<std::size_t>(i)].size());
        }
        if (static_cast<std::size_t>(i) < marks_.size()) marks_[static_cast<std::size_t>(i)] = text;
        const QIcon mark = text.isEmpty() ? QIcon()
                                          : (s && s->droppedIn > 0 ? drop
                                             : s && s->gapIn > 0   ? gap
                                                                   : tooLong);
        if (soundingRow_.isValid() && i == soundingRow_.row())
            soundingMarkBefore_ = mark;
        else
            item->setIcon(mark);
        item->setToolTip(text.isEmpty() ? QString() : item->text() + QLatin1Char('\n') + text);
    }
}

QString Listening::markOf(int line) const {
    return line >= 0 && static_cast<std::size_t>(line) < marks_.size() ? marks_[static_cast<std::size_t>(line)]
                                                                       : QString();
}

} // namespace cbx
