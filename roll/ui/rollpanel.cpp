/*
 * Keeps a piano roll in step with the song document and turns the roll's signals into edits of
 * that song. Document changes arrive through one observer, which skips those the song never
 * reached, works the roll out again from the first changed line, or rebuilds it whole; long songs
 * are rebuilt as a job in builds_. Edits go the other way: a handler finishes any running build,
 * takes the notes concerned and hands apply a function that works out the outcome. The chosen game
 * clock start goes into both the analysis and the edits, so both speak of the same performance.
 */
#include "roll/ui/rollpanel.h"

#include "convert/formats.h"
#include "editor/editor.h"
#include "editor/keytable.h"
#include "editor/ui/songhistory.h"
#include "platform/dialogs.h"
#include "platform/savetarget.h"
#include "roll/rollhelp.h"
#include "roll/ui/rollpicture.h"
#include "zzt/music/pitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace cbx::roll {

namespace {
// Milliseconds between playhead updates, about 33 a second.
constexpr int kPlayheadMs = 30;
}

// The editor, history and code list are held by reference and must outlive the panel; the
// destructor still uses the editor. The closing rebuild needs the view and the start box, so it
// comes after both are made.
RollPanel::RollPanel(Editor &editor, SongHistory &history, QListWidget &codeList, QWidget *parent)
    : QWidget(parent), editor_(editor), history_(history), list_(codeList) {
    setObjectName(QStringLiteral("rollPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout;
    auto *startLabel = new QLabel(QStringLiteral("Game clock start:"), this);
    start_ = new QSpinBox(this);
    start_->setObjectName(QStringLiteral("rollStart"));
    start_->setAccessibleName(QStringLiteral("Game clock start"));
    start_->setRange(0, music::kStartValues - 1);
    start_->setValue(music::kDefaultStart);
    start_->setToolTip(QStringLiteral("ZZT starts its game clock at a random value from 0 to 99: the roll shows the "
                                      "song for this one"));
    startLabel->setBuddy(start_);
    auto *fit = new QPushButton(QStringLiteral("Show the whole song"), this);
    fit->setObjectName(QStringLiteral("rollFit"));
    fit->setToolTip(QStringLiteral("Zoom so that all of the song, from its first note to its last and from its "
                                   "lowest to its highest, is in sight (Ctrl+0); Ctrl+wheel, Ctrl+= and Ctrl+- zoom"));
    // A click on the button leaves the keyboard focus where it was, and takeKey only takes keys
    // while the roll has the focus.
    fit->setFocusPolicy(Qt::TabFocus);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("rollStatus"));
    status_->setAccessibleName(QStringLiteral("Piano roll status"));
    status_->setStyleSheet(QStringLiteral("QLabel { color: #a02020; font-size: 11px; }"));
    // Two lines beside the buttons: a refusal says why whole.
    status_->setWordWrap(true);
    // With its width hint ignored, a long refusal wraps in the space left over instead of widening
    // the panel.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(startLabel);
    row->addWidget(start_);
    row->addWidget(fit);
    row->addWidget(status_, 1);
    layout->addLayout(row);
    view_ = new PianoRoll(this);
    layout->addWidget(view_, 1);
    // What the colours mean, under the view.
    auto *legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("rollLegend"));
    legend->setTextFormat(Qt::RichText);
    QString text, told;
    for (const LegendEntry &e : rollLegend()) {
        // Only the low 24 bits of the colour are used, padded to six hex digits: 0xff0a1b2c
        // becomes #0a1b2c.
        text += QStringLiteral("<span style=\"background-color:#%1\">&nbsp;&nbsp;&nbsp;</span>&nbsp;%2&nbsp;&nbsp; ")
                    .arg(e.colour & 0xffffffu, 6, 16, QLatin1Char('0'))
                    .arg(QLatin1String(e.name));
        told += (told.isEmpty() ? QString() : QStringLiteral("; ")) + QLatin1String(e.name) + QStringLiteral(": ") +
                QLatin1String(e.meaning);
    }
    legend->setText(text);
    legend->setToolTip(told);
    legend->setAccessibleName(QStringLiteral("Piano roll colours"));
    legend->setAccessibleDescription(told);
    layout->addWidget(legend);

    // Connected after setValue above, so the default start does not set off a rebuild of its own.
    connect(start_, &QSpinBox::valueChanged, this, [this] { rebuild(); });
    connect(fit, &QPushButton::clicked, view_, &PianoRoll::fitSong);
    observer_ = editor_.document().observe([this](const SongChange &c) { songChanged(c); });
    connect(&list_, &QListWidget::itemSelectionChanged, this, &RollPanel::followList);
    connect(view_, &PianoRoll::selectionChanged, this, &RollPanel::showLineOfSelection);
    // The view knows ticks only; the start is added here because the same tick is another place in
    // the song under another start.
    connect(view_, &PianoRoll::playFromTick, this,
            [this](std::int64_t tick) { emit playFromTick(tick, start_->value()); });
    connect(view_, &PianoRoll::shiftPitch, this, &RollPanel::shiftPitch);
    connect(view_, &PianoRoll::setDuration, this, &RollPanel::setDuration);
    connect(view_, &PianoRoll::toggleDot, this, &RollPanel::toggleDot);
    connect(view_, &PianoRoll::toggleTriplet, this, &RollPanel::toggleTriplet);
    connect(view_, &PianoRoll::deleteNotes, this, &RollPanel::deleteNotes);
    connect(view_, &PianoRoll::copyNotes, this, &RollPanel::copyNotes);
    connect(view_, &PianoRoll::cutNotes, this, &RollPanel::cutNotes);
    connect(view_, &PianoRoll::pasteNotes, this, &RollPanel::pasteNotes);
    connect(view_, &PianoRoll::insertAt, this, &RollPanel::insertAt);
    connect(view_, &PianoRoll::makeArpeggio, this, &RollPanel::makeArpeggio);
    connect(view_, &PianoRoll::alternateNotes, this, &RollPanel::alternateNotes);
    connect(view_, &PianoRoll::holdAsOneNote, this, &RollPanel::holdAsOneNote);

    playheadTimer_ = new QTimer(this);
    playheadTimer_->setInterval(kPlayheadMs);
    connect(playheadTimer_, &QTimer::timeout, this, &RollPanel::updatePlayhead);
    playheadTimer_->start();
    rebuild();
}

// The observer's lambda holds this panel, so it has to be withdrawn before the panel is gone.
RollPanel::~RollPanel() { editor_.document().forget(observer_); }

// Takes the cheapest way that still gives the right roll: a changed selection only moves the
// highlight, a change the song never reached leaves the roll alone, and others rerun the analysis
// from the change or rebuild everything.
void RollPanel::songChanged(const SongChange &change) {
    if (!change.has(SongChange::Lines | SongChange::CurrentLine)) {
        if (change.has(SongChange::Selection)) followList();
        return;
    }
    // The program and what was read of its lines follow the change line by line.
    view_->followLines(cache_, change);
    // Done even when the roll turns out not to need the change, since later reruns read program_
    // and its line numbers must match the document's.
    followProgram(change);
    if (unheard(change)) return followList();
    // INT_MAX stands for no changed code line, so the min below then picks the current line.
    int first = change.has(SongChange::Lines) ? change.firstLine : INT_MAX;
    if (change.has(SongChange::CurrentLine)) first = std::min(first, editor_.document().count());
    // A rerun needs an analysis of this very song. There is none after a reset, before the first
    // short build, or while the song is long enough to be drawn by a job.
    if (change.reset || !analysed_ || builds_.running() || editor_.document().count() >= int(kDrawnAwayFrom))
        return rebuild();
    // Worked out again from before the first line that changed was read, and the roll made
    // again from there.
    const std::int64_t from = analysis_.rerun(program_, first);
    // updateRoll returns the first bar that differs, which lets the view keep what it has before
    // it.
    view_->changeSong([&](RollSong &song) { return updateRoll(song, program_, analysis_.analysis(), from, cache_); });
    followList();
}

// Keeps program_ as the document's lines plus the current line at the end. Changes are replayed in
// order, because each index counts in the program as the changes before it left it. Whatever does
// not fit makes it copy the document whole.
void RollPanel::followProgram(const SongChange &change) {
    const SongDocument &doc = editor_.document();
    const auto whole = [&] {
        program_ = doc.lines();
        program_.push_back(doc.currentLine());
    };
    if (change.reset || program_.empty()) return whole();
    for (const SongChange::Line &l : change.lines) {
        const auto at = static_cast<std::size_t>(l.index);
        const std::size_t codeLines = program_.size() - 1;
        using K = SongChange::Line::Kind;
        // With three code lines, index 3 is the current line's place: an insertion there goes in
        // just before it, but a removal or replacement would hit the current line itself. A
        // negative index turns into a huge one in the cast and is caught here too.
        if (l.kind == K::Reset || at > codeLines || (at == codeLines && l.kind != K::Inserted)) return whole();
        if (l.kind == K::Inserted) program_.insert(program_.begin() + l.index, l.text);
        if (l.kind == K::Removed) program_.erase(program_.begin() + l.index);
        if (l.kind == K::Replaced) program_[at] = l.text;
    }
    // A last check that the replayed changes add up to the document's length, the current line
    // included.
    if (program_.size() != static_cast<std::size_t>(doc.count()) + 1) return whole();
    if (change.has(SongChange::CurrentLine)) program_.back() = doc.currentLine();
}

bool RollPanel::unheard(const SongChange &change) const {
    // The engine read the song up to a line: what comes after it played no part in the
    // roll (the current line is the program's last).
    const RollSong &song = view_->song();
    // While a build runs the view still shows an earlier song, so its furthestLine says nothing
    // about this one.
    if (builds_.running() || song.furthestLine < 0 || change.reset) return false;
    int first = change.has(SongChange::Lines) ? change.firstLine : INT_MAX;
    if (change.has(SongChange::CurrentLine)) first = std::min(first, editor_.document().count());
    if (first <= song.furthestLine) return false;
    // A new label could be where a jump the engine made would now go.
    for (const SongChange::Line &l : change.lines)
        if (!l.text.empty() && (l.text.front() == ':' || l.text.front() == '\'')) return false;
    return true;
}

// Short songs are analysed and drawn at once, and analysis_ and cache_ are kept for later reruns.
// From kDrawnAwayFrom lines on, the roll is made by a job and the view keeps the old one until it
// is done.
void RollPanel::rebuild() {
    const std::vector<std::string> &lines = editor_.document().lines();
    program_ = lines;
    program_.push_back(editor_.currentLine());
    if (lines.size() < kDrawnAwayFrom) {
        builds_.cancel(); // an older long song's roll must not come after this one
        music::SimOptions options;
        options.start = start_->value();
        analysis_.run(program_, options);
        analysed_ = true;
        // Nothing read under the former program or start may be reused, so the roll is made from
        // tick 0 with an empty cache.
        cache_ = RollCache{};
        RollSong song;
        updateRoll(song, program_, analysis_.analysis(), 0, cache_);
        view_->setSong(std::move(song));
        followList();
        return;
    }
    // analysis_ does not cover this song, so the next change that matters must come back here
    // instead of rerunning.
    analysed_ = false;
    // The job works on its own copies of the lines, the current line and the start, so typing on
    // meanwhile cannot disturb it. The view is touched only in the function it returns.
    builds_.start([this, lines, current = editor_.currentLine(),
                   start = start_->value()](const JobControl &) -> std::function<void()> {
        // Shared because std::function must be copyable; the song itself is still moved into the
        // view, not copied.
        auto song = std::make_shared<RollSong>(buildRoll(lines, current, start));
        return [this, song] {
            view_->setSong(std::move(*song));
            followList();
        };
    });
}

// The timer keeps running while the panel is hidden, so this returns early then. No listening
// position clears the playhead.
void RollPanel::updatePlayhead() {
    if (!isVisible()) return;
    const auto at = listen_ ? listen_() : std::nullopt;
    if (!at) return view_->setPlayhead(std::nullopt);
    // Listening runs its own clock from the line it began at: the roll places it there.
    double base = 0;
    if (at->firstLine != 0)
        for (const LineMark &m : view_->song().marks)
            if (m.line >= at->firstLine || (at->firstLine == kCurrentLine && m.line == kCurrentLine)) {
                // For the current line only its own mark will do, however kCurrentLine compares
                // with ordinary line numbers.
                if (at->firstLine == kCurrentLine && m.line != kCurrentLine) continue;
                base = static_cast<double>(m.tick);
                break;
            }
    view_->setPlayhead(base + static_cast<double>(at->tick));
}

// Highlights the line selected in the document; -2 means none. It stays out while
// showLineOfSelection is selecting a line, which sets the highlight itself.
void RollPanel::followList() {
    if (selectingLine_) return;
    const int selected = editor_.document().selected();
    view_->setHighlightLine(selected >= 0 ? selected : -2);
}

// The opposite way to followList: the focused note's line becomes the document's selected line,
// with selectingLine_ set so that the change does not come back as a highlight from the list.
void RollPanel::showLineOfSelection() {
    if (builds_.running()) return; // a selection in the roll of the song before the change
    const auto focus = view_->selection().focus();
    if (!focus) return;
    selectingLine_ = true;
    const int line = focus->line == kCurrentLine ? -1 : focus->line;
    // Selecting a line is not a change to undo, so it is recorded as no step. Here -1 stands for
    // the current line.
    editor_.document().edit(
        "", [line](SongWriter &w) { w.select(line); }, SongDocument::Record::NoStep);
    if (QListWidgetItem *item = focus->line >= 0 ? list_.item(focus->line) : nullptr) list_.scrollToItem(item);
    selectingLine_ = false;
    view_->setHighlightLine(focus->line == kCurrentLine ? -2 : focus->line);
}

// The common path of the edits. The outcome goes into the song first, and only then are its notes
// selected, as they are notes of the edited song. A refusal is shown in the status line and its
// selection is not used.
void RollPanel::apply(const QString &name, const std::function<EditOutcome(const Editor &)> &edit) {
    history_.settle(); // the edit is worked out on the song with every note still waiting in it
    const EditOutcome outcome = edit(editor_);
    roll::apply(editor_, outcome, name.toStdString());
    if (outcome.refusal) {
        status_->setText(QString::fromStdString(*outcome.refusal));
        status_->setToolTip(status_->text());
        return;
    }
    status_->clear();
    view_->selection().set(view_->song(), outcome.selection);
    view_->selectionUpdated();
}

void RollPanel::shiftPitch(int semitones) {
    builds_.finishNow(); // the roll of the song as it is now
    // A copy, because the view's selection can change while the edit goes in.
    const auto notes = view_->selection().notes();
    const EditContext c{start_->value()};
    const QString name = semitones > 0 ? QStringLiteral("Note up") : QStringLiteral("Note down");
    // The roll:: is needed: inside the class the plain name would find this method and not the
    // free function.
    apply(name, [&](const Editor &e) { return roll::shiftPitch(e, notes, semitones, c); });
}

void RollPanel::setDuration(char letter) {
    builds_.finishNow(); // the roll of the song as it is now
    const auto notes = view_->selection().notes();
    const EditContext c{start_->value()};
    apply(QStringLiteral("Note duration"), [&](const Editor &e) { return roll::setDuration(e, notes, letter, c); });
}

void RollPanel::toggleDot() {
    builds_.finishNow(); // the roll of the song as it is now
    const auto notes = view_->selection().notes();
    const EditContext c{start_->value()};
    apply(QStringLiteral("Note dot"), [&](const Editor &e) { return roll::toggleDot(e, notes, c); });
}

void RollPanel::toggleTriplet() {
    builds_.finishNow(); // the roll of the song as it is now
    const auto notes = view_->selection().notes();
    const EditContext c{start_->value()};
    apply(QStringLiteral("Note triplet"), [&](const Editor &e) { return roll::toggleTriplet(e, notes, c); });
}

void RollPanel::deleteNotes() {
    builds_.finishNow(); // the roll of the song as it is now
    const auto notes = view_->selection().notes();
    const auto &order = view_->song().order;
    // Then the next note is selected, else the one before.
    std::optional<NoteRef> follow;
    // Positions of the first and last selected notes in playing order, -1 when nothing is
    // selected, in which case neither search below runs.
    std::ptrdiff_t last = -1, firstAt = -1;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (view_->selection().contains(order[i])) {
            last = static_cast<std::ptrdiff_t>(i);
            if (firstAt < 0) firstAt = last;
        }
    // With B and D selected of A B C D E, the search starts after D and finds E; C, between them,
    // is not considered. With D and E selected nothing follows, so the loop below goes back from D
    // and finds C. With all selected, follow stays empty.
    for (std::size_t i = static_cast<std::size_t>(last + 1); last >= 0 && i < order.size(); ++i)
        if (!view_->selection().contains(order[i])) {
            follow = order[i];
            break;
        }
    for (std::ptrdiff_t i = firstAt - 1; !follow && i >= 0; --i)
        if (!view_->selection().contains(order[static_cast<std::size_t>(i)]))
            follow = order[static_cast<std::size_t>(i)];
    const EditContext c{start_->value()};
    apply(QStringLiteral("Delete notes"), [&](const Editor &e) { return roll::deleteNotes(e, notes, follow, c); });
}

void RollPanel::copyNotes() {
    builds_.finishNow(); // the roll of the song as it is now
    clipboard_ = copySounds(editor_, view_->selection().notes());
    status_->clear();
}

// Copying comes first, since deleting takes the notes out of the song and changes the selection.
void RollPanel::cutNotes() {
    builds_.finishNow(); // the roll of the song as it is now
    copyNotes();
    deleteNotes();
}

void RollPanel::pasteNotes() {
    builds_.finishNow(); // the roll of the song as it is now
    if (clipboard_.empty()) return;
    const auto &sel = view_->selection().notes();
    // After the last selected note, or at the end of the song when none is selected.
    const InsertPlace where = sel.empty() ? endOfSong(editor_) : InsertPlace{sel.back(), true};
    const auto sounds = clipboard_;
    const EditContext c{start_->value()};
    apply(QStringLiteral("Paste notes"), [&](const Editor &e) { return insertSounds(e, where, sounds, c); });
}

// The selected notes, or else those of the selected code line in playing order. Empty when neither
// gives a note.
std::vector<NoteRef> RollPanel::notesOrLine() const {
    if (!view_->selection().empty()) return view_->selection().notes();
    std::vector<NoteRef> notes;
    const int line = editor_.document().selected();
    if (line >= 0)
        for (const NoteRef &r : view_->song().order)
            if (r.line == line) notes.push_back(r);
    return notes;
}

void RollPanel::chordEdit(const QString &name,
                          const std::function<EditOutcome(const Editor &, const std::vector<NoteRef> &)> &edit) {
    // Comes before the notes are gathered, as both the selection and the line's notes are read
    // from the view's song.
    builds_.finishNow(); // the roll of the song as it is now
    const auto notes = notesOrLine();
    if (notes.empty()) {
        status_->setText(QStringLiteral("Select notes, or a code line, first."));
        return;
    }
    apply(name, [&](const Editor &e) { return edit(e, notes); });
}

void RollPanel::makeArpeggio() {
    const EditContext c{start_->value()};
    chordEdit(QStringLiteral("Make arpeggio"), [&](const Editor &e, const std::vector<NoteRef> &n) {
        return roll::makeArpeggio(e, n, ArpeggioOrder::Up, c);
    });
}

void RollPanel::alternateNotes() {
    const EditContext c{start_->value()};
    chordEdit(QStringLiteral("Alternate"),
              [&](const Editor &e, const std::vector<NoteRef> &n) { return roll::alternateNotes(e, n, c); });
}

void RollPanel::holdAsOneNote() {
    const EditContext c{start_->value()};
    chordEdit(QStringLiteral("Hold as one note"),
              [&](const Editor &e, const std::vector<NoteRef> &n) { return roll::holdAsOneNote(e, n, c); });
}

// Returns true when the key was used up as a note, even if the edit was refused. Without the focus
// or a selection it returns false and leaves the key to the caller.
bool RollPanel::takeKey(const Key &key) {
    builds_.finishNow(); // the roll of the song as it is now
    if (!view_->hasFocus() || view_->selection().empty()) return false;
    // Semitones counted from octave 0: semitone 9 in octave 4 gives 57.
    const int pitch = key.octave * 12 + music::semitoneOf(key.note);
    const InsertPlace where{view_->selection().notes().back(), true};
    const auto sounds = keyNote(editor_, pitch);
    const EditContext c{start_->value()};
    apply(QStringLiteral("Insert note"), [&](const Editor &e) { return insertSounds(e, where, sounds, c); });
    return true;
}

// With notes starting at ticks 0, 6 and 12 and the song ending at 18, a click at 16 is 4 from the
// last start but 2 from the end, so the note goes after the last one. A click at 7 goes before the
// note at 6.
void RollPanel::insertAt(std::int64_t tick, int row, bool drum) {
    builds_.finishNow(); // the roll of the song as it is now
    // At the nearest note boundary: before the note starting closest, or after the last one.
    const RollSong &song = view_->song();
    std::optional<InsertPlace> where;
    std::int64_t best = 0;
    for (const Bar &b : song.bars) {
        // Ghost bars are passed over both as boundaries and as the last note.
        if (b.ghost) continue;
        const std::int64_t d = std::abs(b.tick - tick);
        // Strictly less, so of two equally near notes the earlier in the list wins.
        if (!where || d < best) {
            where = InsertPlace{b.ref, false};
            best = d;
        }
    }
    if (!song.order.empty()) {
        const Bar *lastBar = nullptr;
        for (const Bar &b : song.bars)
            if (!b.ghost) lastBar = &b;
        if (lastBar && std::abs(song.endTick - tick) < best) where = InsertPlace{lastBar->ref, true};
    }
    // No bar to go by, as in a song without notes: the note goes to the end.
    if (!where) where = endOfSong(editor_);
    // The row is a drum's number on a drum row and a pitch otherwise.
    const auto sounds = drum ? drumNote(editor_, row) : keyNote(editor_, row);
    const EditContext c{start_->value()};
    const InsertPlace place = *where;
    apply(QStringLiteral("Insert note"), [&](const Editor &e) { return insertSounds(e, place, sounds, c); });
}

} // namespace cbx::roll

namespace cbx::roll {

void RollPanel::savePicture(Dialogs &dialogs) {
    builds_.finishNow(); // the roll of the song as it is now
    FileDialogRequest request{"CommonDialogPicture", true, "Picture of the song", "", "", ""};
    const Format &png = *formatOf(FileKind::Png);
    const auto path = chooseSaveTarget(dialogs, request.filter(saveFilter(png.kind)), png.written());
    // No path means no file was chosen, and nothing is written.
    if (!path) return;
    // The row's writer, as --convert SONG OUT.png writes, from the start the roll shows.
    WriteSettings settings;
    // Without this the picture could show the song under another start than the one on screen.
    settings.pictureStart = start_->value();
    settings.paintPicture = paintSongPicture;
    const ConvertResult written = png.write(editor_.song(), *path, settings);
    if (!written) dialogs.message("Picture of the song", written.message() + "\nThe picture was not saved.");
}

} // namespace cbx::roll
