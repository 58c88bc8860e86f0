#pragma once
// "Import MIDI": the tracks and channels of a MIDI file, the ZZT ticks per quarter note with
// the speed and the timing error they give, and how overlaps and drums are taken.

#include "convert/midiimport.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace cbx {

class ImportMidiDialog : public QDialog {
    Q_OBJECT
public:
    ImportMidiDialog(const std::string &fileName, const MidiSong &song, QWidget *parent = nullptr);
    MidiImportOptions options() const;

    QTreeWidget *table() const { return table_; }
    QSpinBox *ticksPerQuarter() const { return ticks_; }
    QLabel *timing() const { return timing_; }
    QRadioButton *wholeDurations() const { return whole_; }
    QRadioButton *keepTempo() const { return tempo_; }

private:
    void updateTiming();
    void showGridWay();

    const MidiSong &song_;
    QTreeWidget *table_ = nullptr;
    QSpinBox *ticks_ = nullptr;
    QRadioButton *whole_ = nullptr, *tempo_ = nullptr;
    QButtonGroup *ways_ = nullptr;
    QCheckBox *lowest_ = nullptr, *drums_ = nullptr;
    QLabel *timing_ = nullptr;
};

} // namespace cbx
