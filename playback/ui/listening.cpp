/*
 * Plays the song, or a part of it, and shows in the code list which line sounds and which lines
 * ZZT would play wrongly. Each way of playing ends in start(), which replaces the player; a timer
 * then calls pump(), which feeds it, moves the highlight and stops once the song has ended. Apart
 * from that, a change of the lines starts a delayed analysis off the window's thread, and
 * showMarks() puts its result on the rows. Both halves set the icon of a row, so they share
 * soundingRow_ and soundingMarkBefore_ to keep the play sign and the mark apart.
 */
#include "playback/ui/listening.h"

#include "playback/marks.h"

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
// A tenth of a second of sound against a pump every 10 ms: the window's thread can be held up for
// several pumps before the output runs dry.
constexpr std::int64_t kAhead = music::kSampleRate / 10; // samples handed over in advance
constexpr int kPumpMs = 10;
constexpr int kMarksDelayMs = 150; // after the last change
// The analysis runs away from the window's thread; a song so long that every start takes
// longer than this is marked from the starts analysed.
constexpr std::chrono::milliseconds kMarksBudget{10000};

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

// A white exclamation mark on a disc of the given colour: the line is its stroke, the point its
// dot.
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
    connect(marksTimer_, &QTimer::timeout, this, &Listening::startMarks);
    // The marks are of the code lines alone.
    observer_ = editor_.document().observe([this](const SongChange &c) {
        // Starting a single-shot timer that already runs begins its wait anew, so a burst of
        // changes leads to one analysis, 150 ms after the last of them.
        if (c.has(SongChange::Lines)) marksTimer_->start();
    });
    marksTimer_->start(); // the song of the load step

    bindCommand(controls.play, *this, [this] { playFromSelection(); });
    bindCommand(controls.playLine, *this, [this] { playCurrentLine(); });
    bindCommand(controls.stop, *this, [this] { stop(); });
    controls.play.setToolTip(QStringLiteral("Play the song from the selected code line (F5)"));
    controls.playLine.setToolTip(QStringLiteral("Play the current line (F6)"));
    controls.stop.setToolTip(QStringLiteral("Stop playing (F8, Esc)"));
}

Listening::~Listening() {
    // The observer's callback uses this object and its timer, so it is taken off the document
    // before anything here goes.
    editor_.document().forget(observer_);
    stop();
}

void Listening::playFromSelection() {
    const int from = std::max(editor_.document().selected(), 0);
    const auto &lines = editor_.document().lines();
    start(std::vector<std::string>(
              lines.begin() + std::min<std::ptrdiff_t>(from, static_cast<std::ptrdiff_t>(lines.size())), lines.end()),
          from);
}

void Listening::playCurrentLine() { start({editor_.currentLine()}, -1); }

void Listening::playProgram(std::vector<std::string> lines) { start(std::move(lines), -2); }

void Listening::playFromTick(std::int64_t tick, int clockStart) {
    start(editor_.document().lines(), 0, tick, clockStart);
}

std::optional<Listening::Position> Listening::position() const {
    if (!player_ || offset_ == -2) return std::nullopt; // a program that is not the song
    return Position{offset_, static_cast<std::int64_t>(player_->heardTick())};
}

// `firstLine` is the row of the first line played, or -1 for the current line by itself, or -2 for
// a program that has no rows in the list. A negative `clockStart` leaves the simulator's own
// default start.
void Listening::start(std::vector<std::string> lines, int firstLine, std::int64_t fromTick, int clockStart) {
    stop();
    offset_ = firstLine;
    music::SimOptions options;
    if (clockStart >= 0) options.start = clockStart;
    // Without a device (or when it fails) the player runs the song on the clock.
    player_ = std::make_unique<playback::Player>(factory_ ? factory_() : nullptr, kAhead);
    const Status sound = player_->play(std::move(lines), options, fromTick);
    // Said in the main window: a silent F5 looks like a fault of the song.
    if (!sound)
        view_.showStatus(
            QStringLiteral("No sound device: the song plays silently, its lines followed in the code list (%1).")
                .arg(QString::fromStdString(sound.message())));
    else if (saidNoSound_)
        view_.showStatus(QString());
    // Remembered so that the next play with sound clears the message, while a status text put
    // there by others is left alone when no such message was shown.
    saidNoSound_ = !sound;
    // An end timer still pending from the play before finds this false and does not stop the new
    // one.
    ending_ = false;
    // The first samples are handed over now instead of one timer interval later.
    pump();
    pumpTimer_->start();
}

// May be called with nothing playing: stopped() is emitted only when there was a player. The
// player is gone before the signals go out, so a slot that asks for position() gets none.
void Listening::stop() {
    pumpTimer_->stop();
    const bool was = player_ != nullptr;
    player_.reset();
    highlight(-1);
    if (currentSounding_) emit currentLineSounding(currentSounding_ = false);
    if (was) emit stopped();
}

void Listening::pump() {
    if (!player_) return;
    player_->pump();
    int line = -1;
    bool current = false;
    // Between notes there is no sounding note, so `line` stays -1 and the highlight goes out until
    // the next one.
    if (const music::NoteEvent *n = player_->soundingNote()) {
        if (offset_ >= 0)
            line = n->line + offset_;
        else if (offset_ == -1)
            current = true;
    }
    highlight(line);
    if (current != currentSounding_) emit currentLineSounding(currentSounding_ = current);
    // The timer goes on pumping during the wait below; ending_ keeps each further pump from
    // starting another wait.
    if (player_->ended() && !ending_) {
        ending_ = true;
        // The device plays out its last buffer.
        QTimer::singleShot(60, this, [this] {
            if (ending_) stop();
        });
    }
}

void Listening::highlight(int line) {
    if (line == sounding_) return;
    // The persistent index follows its row when rows are inserted or removed above it, and turns
    // invalid when the row itself goes; then there is nothing to restore.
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
        // Read before the play sign replaces it, or the row's own mark would be lost when the
        // highlight moves on.
        soundingMarkBefore_ = item->icon();
        static const QIcon play = soundingIcon();
        item->setIcon(play);
        list_.scrollToItem(item);
    }
    emit soundingLineChanged(line);
}

void Listening::startMarks() {
    // The lines are copied into the job, since the document may change while it runs. Only the
    // function it returns touches the widgets, and that one runs on the window's thread.
    marksJob_.start([this, lines = editor_.document().lines()](const JobControl &job) -> std::function<void()> {
        music::AllStartsLimits limits;
        limits.budget = kMarksBudget;
        limits.job = job;
        auto all =
            std::make_shared<playback::SongMarks>(playback::songMarks(music::analyzeAllStarts(lines, {}, limits)));
        return [this, all] { showMarks(*all); };
    });
}

// Blocks the window's thread until the analysis is done, for a caller that needs the marks at
// once.
void Listening::updateMarks() {
    startMarks();
    marksJob_.finishNow();
}

void Listening::showMarks(const playback::SongMarks &all) {
    const auto &lines = editor_.document().lines();
    static const QIcon drop = markIcon(QColor(0xd0, 0x20, 0x20)), gap = markIcon(QColor(0xe0, 0x90, 0x00)),
                       tooLong = markIcon(QColor(0x80, 0x40, 0xc0));
    marks_.assign(lines.size(), QString());
    for (int i = 0; i < list_.count(); ++i) {
        QListWidgetItem *item = list_.item(i);
        const playback::LineMarks *s = all.find(i);
        QString text;
        // For example, 200 bytes waiting and 60 needed make 260, which is past 254.
        if (s && s->droppedIn > 0)
            text = QStringLiteral("ZZT drops this #PLAY statement %1: the queue still holds %2 bytes, and "
                                  "with this statement's %3 it would pass 254, so none of its notes sound.")
                       .arg(QString::fromStdString(music::howOften(s->droppedIn, all.analysed)))
                       .arg(s->waiting)
                       .arg(s->needed);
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
        const playback::Worst worst = s ? s->worst() : playback::Worst::None;
        // One icon stands for all that the tooltip says, the worst first: a line both dropped and
        // too long gets the drop's colour, and its tooltip tells both.
        const QIcon mark = text.isEmpty()                   ? QIcon()
                           : worst == playback::Worst::Drop ? drop
                           : worst == playback::Worst::Gap  ? gap
                                                            : tooLong;
        // The sounding row keeps its play sign; its new mark is stored where highlight() will
        // fetch it when the sound moves on.
        if (soundingRow_.isValid() && i == soundingRow_.row())
            soundingMarkBefore_ = mark;
        else
            item->setIcon(mark);
        item->setToolTip(text.isEmpty() ? QString() : item->text() + QLatin1Char('\n') + text);
    }
}

// A line outside the list, or any line before the first analysis has ended, gives an empty text.
QString Listening::markOf(int line) const {
    return line >= 0 && static_cast<std::size_t>(line) < marks_.size() ? marks_[static_cast<std::size_t>(line)]
                                                                       : QString();
}

} // namespace cbx
