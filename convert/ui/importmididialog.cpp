/*
 * Lets the user turn one part of a MIDI file into import options and shows what those options
 * would give before anything is imported. The constructor fills the controls from the song, and
 * options() reads them back into one value. A change to a control leads to updateTiming(), which
 * works out the timing figures at once and leaves the board size to a background job. The tick
 * count in the spin box is the one source for the grid: the two radio buttons write to it, and
 * showGridWay() marks them again from its value.
 */
#include "convert/ui/importmididialog.h"

#include "convert/ui/listenbuttons.h"
#include "common/ui/qtcodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cbx {

ImportMidiDialog::ImportMidiDialog(const std::string &fileName, const MidiSong &song, QWidget *parent)
    : QDialog(parent), song_(song) {
    setObjectName(QStringLiteral("importmidi"));
    setWindowTitle(QStringLiteral("Import MIDI"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Tracks of %1 (type %2 file%3): ZZT plays one note at a time, choose one.")
                       .arg(toQtPath(std::filesystem::path(fileName).filename()))
                       .arg(song.format)
                       .arg(song.format == 2 ? QStringLiteral(", its tracks played one after another") : QString()),
                   this));

    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("tracks"));
    table_->setRootIsDecorated(false);
    table_->setHeaderLabels({QStringLiteral("Track"), QStringLiteral("Channel"), QStringLiteral("Name"),
                             QStringLiteral("Notes"), QStringLiteral("Range")});
    // One row for each part, in the order of song.parts. options() takes the row number as the
    // part index, so the table must not be sorted or given extra rows.
    for (const MidiPart &p : song.parts) {
        auto *row = new QTreeWidgetItem(table_);
        row->setText(0, QString::number(p.track));
        // Channels count from 0 in the song and from 1 on screen, so channel 3 is shown as 4. A
        // negative channel stands for a part that is not limited to one channel.
        row->setText(1, p.channel < 0 ? QStringLiteral("all")
                        : p.drums()   ? QStringLiteral("10 (drums)")
                                      : QString::number(p.channel + 1));
        row->setText(2, toQt(p.name));
        row->setText(3, QString::number(p.notes));
        row->setText(4, p.drums() ? QStringLiteral("drums")
                                  : QStringLiteral("%1 \u2013 %2")
                                        .arg(QString::fromStdString(zztNoteName(p.lowest)),
                                             QString::fromStdString(zztNoteName(p.highest))));
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The first row is selected before currentItemChanged is connected: updateTiming() reads
    // controls that do not exist yet at this point.
    if (!song.parts.empty()) table_->setCurrentItem(table_->topLevelItem(0));
    layout->addWidget(table_, 1);

    auto *form = new QFormLayout;
    ticks_ = new QSpinBox(this);
    ticks_->setObjectName(QStringLiteral("ticksperquarter"));
    // The range comes before the value, because a spin box clamps what it is given to the range it
    // has at that moment.
    ticks_->setRange(1, kMaxTicksPerQuarter);
    ticks_->setValue(defaultTicksPerQuarter(song));
    form->addRow(QStringLiteral("ZZT ticks per quarter note:"), ticks_);
    // Two ways to a grid; the spin box takes any other.
    whole_ = new QRadioButton(QStringLiteral("ZZT's own durations (%1)").arg(defaultTicksPerQuarter(song)), this);
    whole_->setObjectName(QStringLiteral("wholedurations"));
    whole_->setToolTip(QStringLiteral("Quarters, eighths and sixteenths each one ZZT duration"));
    tempo_ = new QRadioButton(QStringLiteral("keep the tempo (%1)").arg(tempoTicksPerQuarter(song)), this);
    tempo_->setObjectName(QStringLiteral("keeptempo"));
    tempo_->setToolTip(QStringLiteral("The speed nearest the file's, whatever that does to the durations"));
    // An explicit group holds the two buttons so that showGridWay() can switch exclusivity off for
    // a moment and leave both unchecked.
    ways_ = new QButtonGroup(this);
    ways_->addButton(whole_);
    ways_->addButton(tempo_);
    auto *ways = new QHBoxLayout;
    ways->addWidget(whole_);
    ways->addWidget(tempo_);
    ways->addStretch(1);
    form->addRow(QString(), ways);
    // Connected to clicked, not toggled: only the user's own click sets the tick count, and the
    // setChecked() calls in showGridWay() do not come back here.
    connect(whole_, &QRadioButton::clicked, this, [this] { ticks_->setValue(defaultTicksPerQuarter(song_)); });
    connect(tempo_, &QRadioButton::clicked, this, [this] { ticks_->setValue(tempoTicksPerQuarter(song_)); });
    timing_ = new QLabel(this);
    timing_->setObjectName(QStringLiteral("timing"));
    form->addRow(QString(), timing_);
    // Chords: the way, its order for an arpeggio, and Listen to hear it before choosing.
    chords_ = new QComboBox(this);
    chords_->setObjectName(QStringLiteral("chords"));
    // The items stand in the order of kChordRules, since options() uses the item's index there.
    // The arpeggio orders below are tied to kArpeggioOrders in the same way.
    chords_->addItems({QStringLiteral("The highest note wins"), QStringLiteral("The lowest note wins"),
                       QStringLiteral("Arpeggio: each note one tick, in turn"),
                       QStringLiteral("Alternate: melody and bass in turn")});
    order_ = new QComboBox(this);
    order_->setObjectName(QStringLiteral("arpeggioorder"));
    order_->setAccessibleName(QStringLiteral("Arpeggio order"));
    order_->addItems({QStringLiteral("up"), QStringLiteral("down"), QStringLiteral("up and down")});
    const auto [listenButton, stopButton] =
        makeListenButtons(this, QStringLiteral("Play the chosen track as it would be imported, as ZZT would"));
    auto *chordRow = new QHBoxLayout;
    chordRow->addWidget(chords_);
    chordRow->addWidget(order_);
    chordRow->addWidget(listenButton);
    chordRow->addWidget(stopButton);
    chordRow->addStretch(1);
    auto *chordsLabel = new QLabel(QStringLiteral("&Notes sounding together:"), this);
    // The field of this row is a layout, for which the form sets no buddy, so the label's shortcut
    // is tied to the combo box by hand.
    chordsLabel->setBuddy(chords_);
    form->addRow(chordsLabel, chordRow);
    connect(listenButton, &QPushButton::clicked, this, [this] {
        // The options are read at the click, so the listener gets the settings as they stand then.
        // The callback may be left unset.
        if (listen) listen(options());
    });
    connect(stopButton, &QPushButton::clicked, this, [this] {
        if (stopListening) stopListening();
    });
    drums_ = new QCheckBox(QStringLiteral("Channel 10 drums become ZZT drums (else they are left out)"), this);
    drums_->setObjectName(QStringLiteral("drums"));
    drums_->setChecked(true);
    form->addRow(QString(), drums_);
    size_ = new QLabel(this);
    size_->setObjectName(QStringLiteral("size"));
    form->addRow(QString(), size_);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Import"));
    // A song without parts can be looked at but not imported, as options() would then give part 0,
    // which does not exist.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!song.parts.empty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(ticks_, &QSpinBox::valueChanged, this, &ImportMidiDialog::updateTiming);
    connect(ticks_, &QSpinBox::valueChanged, this, &ImportMidiDialog::showGridWay);
    // The spin box got its value before its signal was connected, so the buttons are matched to it
    // once by hand.
    showGridWay();
    connect(table_, &QTreeWidget::currentItemChanged, this, &ImportMidiDialog::updateTiming);
    connect(chords_, &QComboBox::currentIndexChanged, this, &ImportMidiDialog::updateTiming);
    connect(order_, &QComboBox::currentIndexChanged, this, &ImportMidiDialog::updateTiming);
    connect(drums_, &QCheckBox::toggled, this, &ImportMidiDialog::updateTiming);
    updateTiming();
    resize(620, 460);
}

// Listening ends with the dialog, whether the import was accepted or cancelled.
ImportMidiDialog::~ImportMidiDialog() {
    if (stopListening) stopListening();
}

MidiImportOptions ImportMidiDialog::options() const {
    MidiImportOptions o;
    QTreeWidgetItem *item = table_->currentItem();
    // Without a current row the part falls back to 0.
    o.part = item ? table_->indexOfTopLevelItem(item) : 0;
    o.ticksPerQuarter = ticks_->value();
    // A combo box with no selection has index -1, which is raised to 0 so that the table is not
    // read before its start.
    o.chords = kChordRules[static_cast<std::size_t>(std::max(0, chords_->currentIndex()))];
    o.order = kArpeggioOrders[static_cast<std::size_t>(std::max(0, order_->currentIndex()))];
    o.drums = drums_->isChecked();
    return o;
}

void ImportMidiDialog::showGridWay() {
    // The way the grid was chosen, or neither for a value of the user's own.
    const int value = ticks_->value();
    // When both ways give the same number, the first test wins and ZZT's own durations are marked.
    // With 8 and 11 as the two values, typing 9 matches neither and gives null.
    QRadioButton *way = value == defaultTicksPerQuarter(song_) ? whole_
                        : value == tempoTicksPerQuarter(song_) ? tempo_
                                                               : nullptr;
    // An exclusive group does not let its checked button be unchecked, so a value of the user's
    // own could not clear both buttons without this.
    ways_->setExclusive(false);
    whole_->setChecked(way == whole_);
    tempo_->setChecked(way == tempo_);
    ways_->setExclusive(true);
}

void ImportMidiDialog::updateTiming() {
    const MidiImportOptions o = options();
    // The order matters only to an arpeggio. options() still carries the chosen order under the
    // other rules, so it is kept when the user returns to the arpeggio.
    order_->setEnabled(o.chords == ChordRule::Arpeggio);
    const GridMusic grid = midiToGrid(song_, o);
    const MidiImportSummary &s = grid.summary;
    std::string tempo = tempoText(song_, o.ticksPerQuarter);
    // The text opens a sentence here, so its first character is replaced by a capital; tempoText()
    // must go on beginning with that letter.
    tempo[0] = 'P';
    timing_->setText(QStringLiteral("%1.\n"
                                    "Timing error: at most %2 ms, %3 ms on average. Notes taken %4, %5.")
                         .arg(QString::fromStdString(tempo))
                         .arg(s.maxErrorMs, 0, 'f', 1)
                         .arg(s.meanErrorMs, 0, 'f', 1)
                         .arg(s.notesTaken)
                         .arg(QString::fromStdString(notHeardText(s, o.chords))));
    // The whole import, fitted, as the import itself will make it: that takes a while for a
    // long song, so the window goes on meanwhile.
    size_->setText(QStringLiteral("The board: working out its size\u2026"));
    // The job gets its own copy of the options, so later changes to the controls do not reach it.
    // The song is passed by pointer and must stay in place while the job runs. The label is set
    // only in the returned function, not in the work itself.
    sizes_.start([this, o, song = &song_](const JobControl &job) -> std::function<void()> {
        const ImportPreview preview = previewImport(*song, o, job);
        // A cancelled preview may be incomplete, so an empty function is returned and the label
        // keeps its text.
        if (job.cancelled()) return nullptr;
        // A refusal takes the place of the size. Its text is the rest of a sentence, without the
        // full stop.
        const std::string text = preview.summary.refusal ? "The chosen track " + *preview.summary.refusal + "."
                                                         : boardSizeText(preview.boardBytes);
        return [this, text] { size_->setText(QString::fromStdString(text)); };
    });
}

} // namespace cbx
