#include "preview/ui/previewwindow.h"

#include "common/ui/qtcodec.h"
#include "playback/marks.h"
#include "preview/ui/previewlines.h"
#include "roll/ui/pianoroll.h"
#include "zzt/music/pitch.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QProgressBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace cbx::preview {

namespace {

// pump() runs every 20 ms, so this bridges about twelve missed rounds before the sound would break
// off.
constexpr std::int64_t kAhead = music::kSampleRate / 4; // keep a quarter second queued

// Draws a column's text wrapped to the column's width, and makes its row as tall as that needs.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView *view) : QStyledItemDelegate(view), view_(view) {}

    // Measures the text at the column's present width, then takes the larger of that and the
    // ordinary hint, so a row never gets lower than the view's own option asks for.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style wraps to the rectangle's width only when the rectangle is valid.
        opt.rect = QRect(0, 0, view_->columnWidth(index.column()), std::max(opt.rect.height(), 1));
        return QStyledItemDelegate::sizeHint(opt, index).expandedTo(QStyledItemDelegate::sizeHint(option, index));
    }

protected:
    // The base class calls this for painting as well as for measuring, so the text is drawn with
    // the same wrapping its row was measured for.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideNone;
    }

private:
    QTreeView *view_;
};

} // namespace

// Rounds down to tenths, so the time shown is never ahead of the sound: 65.47 gives 654 tenths,
// which is 1 minute, 5 seconds and 4 tenths, "1:05.4". Minutes are not turned into hours, and a
// negative time counts as zero.
QString formatTime(double s) {
    if (s < 0) s = 0;
    const int tenths = static_cast<int>(std::floor(s * 10.0));
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

// Callers that have already ruled out zero pass an empty text for `none`.
QString countPhrase(std::size_t n, const char *one, const char *many, const char *none) {
    if (n == 0) return QLatin1String(none);
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

PreviewWindow::PreviewWindow(std::vector<std::string> lines, const QString &fileName,
                             std::unique_ptr<AudioOutput> audio, music::SimOptions options, QWidget *parent)
    : QWidget(parent), lines_(std::move(lines)), options_(options), player_(std::move(audio), kAhead) {
    setObjectName(QStringLiteral("preview"));
    setWindowTitle(QStringLiteral("Preview - %1").arg(fileName));

    summary_ = new QLabel(
        QStringLiteral("Working out what ZZT does with the song for every start of its game clock..."), this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    // Working: the window stays usable, the song plays, the remarks come when ready.
    working_ = new QProgressBar(this);
    working_->setObjectName(QStringLiteral("working"));
    working_->setRange(0, 0); // busy, until the first start of the clock is done
    working_->setFormat(QStringLiteral("%v of 100 starts"));
    working_->setFixedWidth(working_->fontMetrics().horizontalAdvance(QStringLiteral("100 of 100 starts")) + 40);
    working_->setAccessibleName(QStringLiteral("Working out what ZZT does"));
    progress_ = new QTimer(this);
    progress_->setInterval(100);
    connect(progress_, &QTimer::timeout, working_, [this] {
        if (const int done = startsDone_.load(); done > 0) {
            working_->setRange(0, music::kStartValues);
            working_->setValue(done);
        }
    });
    progress_->start();

    // A song can have 100,000 lines: the table asks for the rows it shows, no more.
    table_ = new PreviewLines(lines_, palette(), this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("lines"));
    list_->setModel(table_);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    // The remarks wrap onto as many lines as they need; the code keeps to one line. Row by
    // row scrolling measures only the rows in sight.
    list_->setUniformRowHeights(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list_->setItemDelegateForColumn(PreviewLines::RemarkColumn, new WrappingDelegate(list_));
    // The header resizes while the window's children are destroyed, when the window's members
    // are no longer there to reach: the view is captured, and the connection ends first.
    relayout_ =
        connect(list_->header(), &QHeaderView::sectionResized, list_, [list = list_] { list->doItemsLayout(); });
    // As wide as the last line's number (the view would measure only the first rows).
    const int numbers =
        table_->rowCount() > 0 ? list_->sizeHintForIndex(table_->index(table_->rowCount() - 1, 0)).width() : 0;
    list_->header()->setSectionResizeMode(PreviewLines::LineColumn, QHeaderView::Fixed);
    list_->header()->resizeSection(PreviewLines::LineColumn,
                                   std::max(numbers + 8, list_->header()->sectionSizeHint(PreviewLines::LineColumn)));
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(PreviewLines::CodeColumn, 330);

    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("result"));
    result_->setWordWrap(true);
    result_->hide();
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("time"));
    sound_ = new QLabel(this);
    sound_->setObjectName(QStringLiteral("sound"));
    sound_->setWordWrap(true);
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    again_ = new QPushButton(QStringLiteral("Play again"), this);
    again_->setObjectName(QStringLiteral("again"));
    again_->hide();
    connect(stop_, &QPushButton::clicked, this, [this] { end(true); });
    connect(again_, &QPushButton::clicked, this, &PreviewWindow::playAgain);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &PreviewWindow::stopPlaying);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(time_);
    bottom->addWidget(sound_, 1);
    bottom->addWidget(stop_);
    bottom->addWidget(again_);
    // The song as notes under the lines, read only, with the playhead.
    roll_ = new roll::PianoRoll(this);
    roll_->setReadOnly(true);
    roll_->setLineNumberBase(1); // as the list numbers them
    // Its notes come with the analysis.
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("previewSplitter"));
    split->addWidget(list_);
    split->addWidget(roll_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(summary_, 1);
    top->addWidget(working_, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(result_);
    layout->addLayout(bottom);
    resize(860, 680);

    timer_ = new QTimer(this);
    timer_->setInterval(20);
    connect(timer_, &QTimer::timeout, this, &PreviewWindow::pump);

    // What ZZT does is worked out beside the sound, never holding the window: a program
    // can take long to simulate, and the analysis gives up on new starts after a while.
    analysisThread_ = QThread::create([this] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnalysisBudgetMs);
        bool timedOut = false;
        analysis_ = music::analyzeSong(lines_, options_, music::kMaxSongTicks, &deadline, &timedOut, &cancelAnalysis_);
        music::AllStartsLimits limits;
        limits.cancel = &cancelAnalysis_;
        limits.job = JobControl(
            [this](double done) { startsDone_.store(static_cast<int>(done * music::kStartValues + 0.5)); }, nullptr);
        limits.budget =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (limits.budget.count() <= 0) limits.budget = std::chrono::milliseconds(1);
        all_ = music::analyzeAllStarts(lines_, options_, limits);
        marks_ = playback::songMarks(all_, &analysis_);
        rollSong_ = roll::buildRoll(lines_, analysis_);
    });
    connect(analysisThread_, &QThread::finished, this, &PreviewWindow::showAnalysis);
    analysisThread_->start();

    startPlaying();
}

PreviewWindow::~PreviewWindow() {
    disconnect(relayout_);
    if (analysisThread_) {
        cancelAnalysis_ = true;
        analysisThread_->wait();
        delete analysisThread_;
    }
}

void PreviewWindow::startPlaying() {
    // The number tells this play from earlier ones, for the delayed end set up in pump().
    ++plays_;
    liveDrops_ = liveGaps_ = 0;
    heardLine_ = -1;
    paintHeard();

    // Asked before play() can change the answer. The first play counts as having had sound, so a
    // missing device is reported then; later plays report it only when the sound has just been
    // lost, and otherwise the earlier message stays.
    const bool hadSound = plays_ == 1 || player_.hasSound();
    const Status sound = player_.play(lines_, options_);
    if (hadSound && !player_.hasSound()) {
        sound_->setText(QStringLiteral("No sound device: the song's progress is shown silently."));
        sound_->setToolTip(toQt(sound.message()));
    }

    playing_ = true;
    ending_ = false;
    result_->hide();
    again_->hide();
    stop_->show();
    stop_->setDefault(true);
    timer_->start();
    // Shows the first state without waiting for the timer. playing_ must be set by now, or pump()
    // would return at once.
    pump();
}

void PreviewWindow::playAgain() {
    if (playing_) return;
    startPlaying();
}

void PreviewWindow::showAnalysis() {
    analysisDone_ = true;
    progress_->stop();
    working_->hide();
    roll_->setSong(std::move(rollSong_));
    rollSong_ = {};
    const playback::SongMarks &marks = marks_;
    const int of = marks.analysed;
    const int alwaysDropped = marks.alwaysDropped, sometimesDropped = marks.sometimesDropped;
    const int alwaysGap = marks.alwaysGap, sometimesGap = marks.sometimesGap;

    QStringList parts;
    if (all_.clean())
        parts << QStringLiteral("Every statement is heard, and the music never stops between lines, whatever "
                                "start ZZT's game clock takes.");
    if (alwaysDropped > 0)
        parts << countPhrase(static_cast<std::size_t>(alwaysDropped), "statement is dropped", "statements are dropped",
                             "") +
                     (alwaysDropped == 1 ? QStringLiteral(": ZZT's music queue has no room for it.")
                                         : QStringLiteral(": ZZT's music queue has no room for them."));
    if (alwaysGap > 0)
        parts << countPhrase(static_cast<std::size_t>(alwaysGap), "gap", "gaps", "") +
                     QStringLiteral(" where the queue runs dry.");
    QStringList sometimes;
    const bool more = alwaysDropped > 0 || alwaysGap > 0;
    if (sometimesDropped > 0)
        sometimes << countPhrase(static_cast<std::size_t>(sometimesDropped),
                                 more ? "more statement is dropped" : "statement is dropped",
                                 more ? "more statements are dropped" : "statements are dropped", "");
    if (sometimesGap > 0)
        sometimes << countPhrase(static_cast<std::size_t>(sometimesGap), more ? "more gap opens" : "gap opens",
                                 more ? "more gaps open" : "gaps open", "");
    if (!sometimes.isEmpty())
        parts << QStringLiteral("In some games, depending on where ZZT's game clock starts, %1.")
                     .arg(sometimes.join(QStringLiteral(" and ")));
    if (!all_.complete())
        parts << QStringLiteral("Only %1 of the 100 starts of ZZT's game clock could be tried in the time allowed.")
                     .arg(of);
    for (const int line : marks.stopLines) parts << QStringLiteral("ZZT stops the object on line %1.").arg(line + 1);
    if (analysis_.loops) parts << QStringLiteral("The song loops until you stop it.");
    if (analysis_.capped)
        parts << (music::goesOnlyForward(lines_)
                      ? QStringLiteral("The song plays longer than the 30 minutes followed here.")
                      : QStringLiteral("The program never ends."));
    parts << QStringLiteral("Played with the game clock started at %1.").arg(options_.start);
    summary_->setText(parts.join(QLatin1Char(' ')));
    summary_->setToolTip(QStringLiteral("ZZT starts its game clock at a random value from 0 to 99 when play begins, "
                                        "so an object's turns, and with them what is dropped, can differ from one game "
                                        "to the next. The remarks count over all 100 starts."));
    // The table's own copy: what it shows of each line, when the line comes into sight.
    table_->setMarks(std::move(marks_));
    marks_ = {};
    emit analysisReady();
}

// The player is fed first, so that the remarks, the line and the time shown after it include what
// this round brought.
void PreviewWindow::pump() {
    if (!playing_) return;
    player_.pump();
    collectLiveRemarks();
    const std::int64_t heard = player_.heardSample();
    showHeard();
    showTime(heard);
    roll_->setPlayhead(player_.heardTick());
    // The timer keeps running until end(), so ending_ makes sure that only one delayed end is set
    // up for a play.
    if (player_.ended() && !ending_) {
        // Let the device play out its last buffer.
        ending_ = true;
        // If the user presses Stop and then Play again within the 150 ms, plays_ has moved from 1
        // to 2 while `play` is still 1, and the new play goes on. With `this` as context, nothing
        // is called once the window is gone.
        QTimer::singleShot(player_.hasSound() ? 150 : 0, this, [this, play = plays_] {
            if (play == plays_) end(false); // not a later Play again
        });
    }
}

void PreviewWindow::showTime(std::int64_t sample) {
    QString text = formatTime(static_cast<double>(sample) / music::kSampleRate);
    // The total is shown only for a song that has an end. analysisDone_ is tested first because
    // the thread may still be writing analysis_ before that.
    if (analysisDone_ && !analysis_.loops && !analysis_.capped)
        text += QStringLiteral(" / ") + formatTime(music::tickToSeconds(analysis_.endTick));
    time_->setText(text);
}

// liveDrops_ and liveGaps_ remember how far the player's lists have been read, so each event is
// handled once. Events of pass 0 are passed over, since the table takes its remarks on the first
// time round from the marks.
void PreviewWindow::collectLiveRemarks() {
    // A song that loops can lose different statements each time round.
    for (; liveDrops_ < player_.drops().size(); ++liveDrops_) {
        const music::DropEvent &d = player_.drops()[liveDrops_];
        if (d.pass > 0) table_->addRepeatDrop(d.line);
    }
    for (; liveGaps_ < player_.gaps().size(); ++liveGaps_) {
        const music::GapEvent &g = player_.gaps()[liveGaps_];
        if (g.pass > 0) table_->addRepeatGap(g.line);
    }
    // Measuring the rows again costs a long song some milliseconds: four times a second at most.
    if (!relayoutClock_.isValid() || relayoutClock_.elapsed() >= 250) {
        relayoutClock_.start();
        table_->relayoutMarked();
    }
}

void PreviewWindow::showHeard() {
    const int line = player_.soundingLine();
    // Acting only on a change also leaves the user free to scroll while a line is being heard.
    if (line == heardLine_) return;
    heardLine_ = line;
    paintHeard();
}

// With -1 the highlight goes away and the list stays where it is.
void PreviewWindow::paintHeard() {
    table_->setHeard(heardLine_);
    if (heardLine_ >= 0) list_->scrollTo(table_->index(heardLine_, PreviewLines::LineColumn));
    // Only colours change, in rows in sight: no row is measured again.
    list_->viewport()->update();
}

// The position is read before the player is stopped, for the length shown below. The drops and
// gaps are counted after stop(), so the player has to keep its lists until then.
void PreviewWindow::end(bool stopped) {
    if (!playing_) return;
    const std::int64_t heard = player_.heardSample();
    // Rows marked since the last quarter-second update get their height now, as no further pump()
    // will do it.
    table_->relayoutMarked();
    playing_ = false;
    ending_ = false;
    timer_->stop();
    player_.stop();
    heardLine_ = -1;
    paintHeard();
    roll_->setPlayhead(std::nullopt);

    // What this play did, in the start it was played with.
    const QString length = formatTime(static_cast<double>(heard) / music::kSampleRate);
    const QString drops = countPhrase(player_.drops().size(), "statement is dropped", "statements are dropped",
                                      "no statement is dropped");
    const QString gaps = countPhrase(player_.gaps().size(), "gap", "gaps", "no gaps");
    // Reads, for instance, "Stopped after 0:12.3: no statement is dropped, 1 gap so far."
    result_->setText(stopped ? QStringLiteral("Stopped after %1: %2, %3 so far.").arg(length, drops, gaps)
                             : QStringLiteral("The song has ended: %1 long, %2, %3.").arg(length, drops, gaps));
    result_->show();
    time_->setText(length);
    stop_->hide();
    again_->show();
    again_->setDefault(true);
    again_->setFocus();
    emit finished();
}

void PreviewWindow::stopPlaying() {
    if (playing_)
        end(true);
    else
        close(); // Esc once more, or after the end: the window goes
}

void PreviewWindow::closeEvent(QCloseEvent *event) {
    if (playing_) {
        playing_ = false;
        timer_->stop();
        player_.stop();
        emit finished();
    }
    event->accept();
    // The previewer is this one window. Qt would wait for every window it counts as open,
    // and the composer's, which this one stays above, is one of them: the program would
    // live on, unseen, after its window and the composer have gone.
    QCoreApplication::quit();
}

// Tries the right of the owner, then the left, then the screen's right edge. On a screen from 0 to
// 1919, an owner from 600 to 1399 and a width of 860: 1400 would end at 2259, 600 - 860 is below
// 0, so x becomes 1060. QRect::right() is the last pixel inside, hence the ones added and taken
// away.
QPoint placeBeside(const QRect &owner, const QSize &size, const QRect &screen) {
    int x = owner.right() + 1;
    if (x + size.width() - 1 > screen.right()) {
        x = owner.left() - size.width();
        if (x < screen.left()) x = screen.right() - size.width() + 1;
    }
    // The left edge wins over the right one, so a window wider than the screen still shows its
    // beginning. The height is treated the same way, with the top winning.
    x = std::max(screen.left(), std::min(x, screen.right() - size.width() + 1));
    const int y = std::max(screen.top(), std::min(owner.top(), screen.bottom() - size.height() + 1));
    return {x, y};
}

// Reads "x,y,width,height", with spaces allowed around the numbers. A missing or extra part, such
// as a comma at the end, or a part that is no whole number gives nothing.
std::optional<QRect> rectFromText(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // The position may be negative, as on a screen to the left of the main one, but a rectangle
    // without a size is refused.
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

} // namespace cbx::preview
