#pragma once
// "Import MIDI": the tracks and channels of a MIDI file, the ZZT ticks per quarter note with
// the speed and the timing error they give, how chords and drums are taken (with Listen to
// hear each way before choosing), and the size of the board the song would make.

#include "convert/midiimport.h"
#include "platform/ui/latestjob.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace cbx {

class ImportMidiDialog : public QDialog {
    Q_OBJECT
public:
    ImportMidiDialog(const std::string &fileName, const MidiSong &song, QWidget *parent = nullptr);
    ~ImportMidiDialog() override;
    MidiImportOptions options() const;

    QTreeWidget *table() const { return table_; }
    QSpinBox *ticksPerQuarter() const { return ticks_; }
    QLabel *timing() const { return timing_; }
    QRadioButton *wholeDurations() const { return whole_; }
    QRadioButton *keepTempo() const { return tempo_; }
    QComboBox *chords() const { return chords_; }
    QComboBox *arpeggioOrder() const { return order_; }
    QLabel *size() const { return size_; }
    // The board's size is worked out away from the window's thread (an import with its
    // fitting); this waits for it.
    void settleSize() { sizes_.finishNow(); }

    // Set by the command: plays the song the options would import, stops it.
    std::function<void(const MidiImportOptions &)> listen;
    std::function<void()> stopListening;

private:
    void updateTiming();
    void showGridWay();

    const MidiSong &song_;
    QTreeWidget *table_ = nullptr;
    QSpinBox *ticks_ = nullptr;
    QRadioButton *whole_ = nullptr, *tempo_ = nullptr;
    QButtonGroup *ways_ = nullptr;
    QComboBox *chords_ = nullptr, *order_ = nullptr;
    QCheckBox *drums_ = nullptr;
    QLabel *timing_ = nullptr, *size_ = nullptr;
    LatestJob sizes_; // before the widgets go: it cancels and waits
};

} // namespace cbx
