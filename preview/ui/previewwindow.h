#pragma once
// The previewer's window: the code lines, the one being heard highlighted, what ZZT would
// drop and where the music would stop over every start of ZZT's game clock, the time
// played, Stop, and once the song is over a summary and Play again.

#include "platform/audiooutput.h"
#include "playback/marks.h"
#include "playback/player.h"
#include "roll/rollsong.h"
#include "zzt/music/allstarts.h"
#include "zzt/music/analysis.h"

#include <QElapsedTimer>
#include <QWidget>

#include <optional>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QThread;
class QTimer;
class QProgressBar;
class QTreeView;

namespace cbx::roll {
class PianoRoll;
}

namespace cbx::preview {

class PreviewLines;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Starts playing at once, with the game clock started as `options` say. What ZZT does
    // over all its starts is worked out beside it and shown when ready. Without a sound
    // device the song's progress is shown silently.
    PreviewWindow(std::vector<std::string> lines, const QString &fileName, std::unique_ptr<AudioOutput> audio,
                  music::SimOptions options = {}, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // Feeds the output and brings the view up to date (also run by a timer).
    void pump();
    bool isPlaying() const { return playing_; }
    bool hasSound() const { return player_.hasSound(); }
    bool analysisDone() const { return analysisDone_; }
    int heardLine() const { return heardLine_; } // code line being heard, -1 for none
    QTreeView *lineList() const { return list_; }
    roll::PianoRoll *pianoRoll() const { return roll_; }

    // The analysis gives up on new starts after this long, so a hostile program cannot hold it.
    static constexpr int kAnalysisBudgetMs = 5000;

signals:
    void finished(); // the song has ended or was stopped; the window stays
    void analysisReady();

public slots:
    void stopPlaying();
    void playAgain();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void startPlaying();
    void showAnalysis();
    void showHeard();
    void paintHeard();
    void collectLiveRemarks();
    void showTime(std::int64_t sample);
    void end(bool stopped);

    std::vector<std::string> lines_;
    music::SimOptions options_;
    playback::Player player_;
    music::SongAnalysis analysis_; // the start being played
    music::AllStartsAnalysis all_; // every start
    playback::SongMarks marks_;    // made with the analysis, then the table's
    roll::RollSong rollSong_;      // made with the analysis, then the roll's
    QThread *analysisThread_ = nullptr;
    std::atomic<bool> cancelAnalysis_{false};
    std::atomic<int> startsDone_{0}; // of the 100, by the analysis thread
    bool analysisDone_ = false;
    bool playing_ = false;
    bool ending_ = false;
    int plays_ = 0;
    int heardLine_ = -1;
    std::size_t liveDrops_ = 0, liveGaps_ = 0;
    QElapsedTimer relayoutClock_; // the rows marked as the song repeats are measured again

    QLabel *summary_ = nullptr;
    QProgressBar *working_ = nullptr;
    PreviewLines *table_ = nullptr;
    QTreeView *list_ = nullptr;
    QMetaObject::Connection relayout_; // ended before the window's children go
    roll::PianoRoll *roll_ = nullptr;
    QLabel *result_ = nullptr;
    QLabel *time_ = nullptr;
    QLabel *sound_ = nullptr;
    QPushButton *stop_ = nullptr;
    QPushButton *again_ = nullptr;
    QTimer *timer_ = nullptr;
    QTimer *progress_ = nullptr; // brings the working bar up to date
};

// "1:05.4"
QString formatTime(double seconds);

// Where a window of `size` (frame included) goes beside `owner` on `screen`: to its right
// where there is room, else to its left, else over its right part; always wholly on the
// screen, never below its lower edge.
QPoint placeBeside(const QRect &owner, const QSize &size, const QRect &screen);
// "X,Y,W,H" as the composer hands it; nothing when it is not four integers.
std::optional<QRect> rectFromText(const QString &text);

// "1 statement is dropped", "2 statements are dropped", "no statement is dropped".
QString countPhrase(std::size_t n, const char *one, const char *many, const char *none);

} // namespace cbx::preview
