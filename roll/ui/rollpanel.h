#pragma once
// The piano roll under the main window's code frame: the view, the start of the game clock
// it is drawn for, and the line that tells why an edit was refused. It follows every change
// to the song and turns the view's edits into undo steps.

#include "platform/ui/latestjob.h"
#include "roll/rolledit.h"
#include "roll/ui/pianoroll.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QSpinBox;
class QTimer;

namespace cbx {
class Dialogs;
class Editor;
class SongHistory;
struct SongChange;
struct Key;
} // namespace cbx

namespace cbx::roll {

// Where listening is: the code-list row it began at (kCurrentLine for F6), and the tick
// heard since, on its own clock.
struct ListenPosition {
    int firstLine = 0;
    std::int64_t tick = 0;
};

class RollPanel : public QWidget {
    Q_OBJECT
public:
    RollPanel(Editor &editor, SongHistory &history, QListWidget &codeList, QWidget *parent = nullptr);
    ~RollPanel() override;

    PianoRoll &view() { return *view_; }
    QSpinBox &startBox() { return *start_; }
    QLabel &status() { return *status_; }

    // Draws the song of the editor again; a long song is worked out away from the window's
    // thread, and every edit and picture waits for it first.
    void rebuild();
    // Lines from which the roll is worked out away from the window's thread.
    static constexpr std::size_t kDrawnAwayFrom = 5000;
    // Where listening is, read on a timer while the view is shown.
    void setListenSource(std::function<std::optional<ListenPosition>()> source) { listen_ = std::move(source); }
    void updatePlayhead();

    // A piano key while the view has the focus and a note is selected: inserts the key's
    // note after it (the window plays its sound). False when the key is not the view's to take.
    bool takeKey(const Key &key);

    // Edits, each one undo step.
    void shiftPitch(int semitones);
    void setDuration(char letter);
    void toggleDot();
    void toggleTriplet();
    void deleteNotes();
    void copyNotes();
    void cutNotes();
    void pasteNotes();
    void insertAt(std::int64_t tick, int row, bool drum);
    // Chords, of the selected notes or, with none, of the selected code line.
    void makeArpeggio();
    void alternateNotes();
    void holdAsOneNote();
    const std::vector<Sound> &clipboard() const { return clipboard_; }

    // File > Export > "Picture of the song...": the whole song's roll as a PNG.
    void savePicture(Dialogs &dialogs);

signals:
    void playFromTick(std::int64_t tick, int start);

private:
    void apply(const QString &name, const std::function<EditOutcome(const Editor &)> &edit);
    void songChanged(const SongChange &change);
    bool unheard(const SongChange &change) const;
    void showLineOfSelection();
    // The selected notes, or the notes of the selected code line.
    std::vector<NoteRef> notesOrLine() const;
    void chordEdit(const QString &name,
                   const std::function<EditOutcome(const Editor &, const std::vector<NoteRef> &)> &edit);
    void followList();
    void followProgram(const SongChange &change);

    Editor &editor_;
    SongHistory &history_;
    QListWidget &list_;
    PianoRoll *view_ = nullptr;
    QSpinBox *start_ = nullptr;
    QLabel *status_ = nullptr;
    QTimer *playheadTimer_ = nullptr;
    std::function<std::optional<ListenPosition>()> listen_;
    std::vector<Sound> clipboard_;
    bool selectingLine_ = false;
    int observer_ = 0;
    // The song's analysis behind the roll, kept to be run again from a changed line on.
    music::ResumableAnalysis analysis_;
    bool analysed_ = false;
    RollCache cache_;                  // of the song analysed
    std::vector<std::string> program_; // the code lines, then the current line
    LatestJob builds_;
};

} // namespace cbx::roll
