#pragma once
// The previewer's window: the code lines, the one being heard highlighted, what ZZT would
// drop and where the music would stop, the time played and a Stop button.

#include "preview/audiooutput.h"
#include "zzt/music/analysis.h"
#include "zzt/music/songstream.h"

#include <QWidget>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace cbx::preview {

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Starts playing at once. Without a sound device the song's progress is shown silently.
    PreviewWindow(std::vector<std::string> lines, const QString &fileName,
                  std::unique_ptr<AudioOutput> audio, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // Feeds the output and brings the view up to date (also run by a timer).
    void pump();
    bool isPlaying() const { return playing_; }
    bool hasSound() const { return hasSound_; }
    int heardLine() const { return heardLine_; }  // code line being heard, -1 for none
    QTreeWidget *lineList() const { return list_; }

signals:
    void finished();

public slots:
    void stopPlaying();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addRemark(int line, const QString &text, const QColor &colour);
    void showHeard(std::int64_t sample);
    void paintLine(int line);
    void collectLiveRemarks();
    void end();

    std::vector<std::string> lines_;
    music::SongAnalysis analysis_;
    music::SongStream stream_;
    std::unique_ptr<AudioOutput> audio_;
    bool hasSound_ = false;
    bool playing_ = true;
    bool ending_ = false;
    int heardLine_ = -1;
    std::size_t noteCursor_ = 0;
    std::size_t liveDrops_ = 0, liveGaps_ = 0;
    std::set<int> repeatDropLines_, repeatGapLines_, dropLines_;
    std::map<int, QStringList> remarks_;
    std::map<int, int> rank_;

    QLabel *summary_ = nullptr;
    QTreeWidget *list_ = nullptr;
    QLabel *time_ = nullptr;
    QLabel *sound_ = nullptr;
    QPushButton *stop_ = nullptr;
    QTimer *timer_ = nullptr;
};

// "1:05.4"
QString formatTime(double seconds);

} // namespace cbx::preview
