#pragma once
// Listening in place: the song played inside the composer by the player the previewer
// uses too (object timing, queue, drops and gaps), without holding the window, the sounding
// code line highlighted; and the code list's marks for what ZZT would drop or where its
// music would stop.

#include "editor/ui/editorview.h"
#include "platform/audiooutput.h"
#include "platform/ui/latestjob.h"
#include "playback/marks.h"
#include "playback/player.h"

#include <QIcon>
#include <QObject>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QListWidget;
class QTimer;

namespace cbx {

class Editor;

struct ListenControls {
    QAction &play;     // F5: from the selected code line, or from the top
    QAction &playLine; // F6: the current line alone
    QAction &stop;     // F8, Esc
};

class Listening : public QObject {
    Q_OBJECT
public:
    using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

    Listening(Editor &editor, EditorView &view, QListWidget &codeList, const ListenControls &controls);
    ~Listening() override;

    // The sound device; without one the song runs silently on the clock.
    void setOutputFactory(OutputFactory factory) { factory_ = std::move(factory); }

    void playFromSelection();
    void playCurrentLine();
    // Any program (a song not yet imported), with no code line highlighted.
    void playProgram(std::vector<std::string> lines);
    // F5 from a tick of the whole code list, with the game clock started at `start`.
    void playFromTick(std::int64_t tick, int start);
    void stop();

    bool isPlaying() const { return player_ != nullptr; }
    int soundingLine() const { return sounding_; } // code-list index, -1 for none
    // What is being heard: the code-list row the play began at (-1 for the current line)
    // and the tick heard on the listening clock, counted from there. None when silent.
    struct Position {
        int firstLine = 0;
        std::int64_t tick = 0;
    };
    std::optional<Position> position() const;
    // Has the player feed the device and moves the highlight (a timer runs it while playing).
    void pump();

    // Marks the lines that ZZT would drop, or before which its music would stop: the
    // analysis runs away from the window's thread, and only the newest one is shown.
    void startMarks();
    // The same, waited for.
    void updateMarks();
    // The mark's text of a code line; empty for a line without trouble.
    QString markOf(int line) const;

signals:
    void soundingLineChanged(int line);
    // F6: the current line sounds, or no longer does.
    void currentLineSounding(bool sounding);
    void stopped();

private:
    void showMarks(const playback::SongMarks &all);
    void start(std::vector<std::string> lines, int firstLine, std::int64_t fromTick = 0, int clockStart = -1);
    void highlight(int line);

    Editor &editor_;
    EditorView &view_;
    QListWidget &list_;
    OutputFactory factory_;
    std::unique_ptr<playback::Player> player_; // one for each play, with a device of its own
    int offset_ = 0; // code-list index of the program's first line; -1 for the current line, -2 for none
    int sounding_ = -1;
    // The row painted as sounding; it follows the row when lines are inserted or removed above.
    QPersistentModelIndex soundingRow_;
    bool currentSounding_ = false;
    bool ending_ = false;
    bool saidNoSound_ = false; // the status line tells of the missing device
    QTimer *pumpTimer_ = nullptr;
    QTimer *marksTimer_ = nullptr;
    std::vector<QString> marks_;
    LatestJob marksJob_;
    QIcon soundingMarkBefore_; // the sounding line's own mark, put back after it
    int observer_ = 0;
};

} // namespace cbx
