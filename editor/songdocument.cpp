/*
 * Holds the open song and turns changes to it into undo steps and notices for observers. An edit
 * snapshots the marks (the values beside the lines), lets a SongWriter change the song, then
 * compares the marks again; line changes are journalled as they happen. Both records end up in an
 * EditStep, which goes to the sink, while a SongChange goes to the observers. Undo and redo replay
 * a step through the same writer, with no journal set, so that they record nothing. Revision
 * numbers tie each step to the saved state.
 */
#include "editor/songdocument.h"

#include <algorithm>
#include <stdexcept>

namespace cbx {

namespace {
// What a step records beside the lines, finer than the observers' fields: only what the
// step itself changed is put back.
enum Mark : unsigned {
    kCurrentLine = 1u << 0,
    kSelection = 1u << 1,
    kLineOctave = 1u << 2,
    kSpareOctave = 1u << 3,
    kTitle = 1u << 4,
    kAuthor = 1u << 5,
    kLoop = 1u << 6,
    kFileName = 1u << 7,
    kDuration = 1u << 8,
    kIdles = 1u << 9,
};

// A capacity up to 15 counts as text kept inside the string object, so it adds nothing; a capacity
// of 30 adds 31, with the terminating zero.
std::size_t heap(const std::string &s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }
std::size_t heap(const std::vector<std::string> &v) {
    std::size_t n = v.capacity() * sizeof(std::string);
    for (const auto &s : v) n += heap(s);
    return n;
}

// Observers get coarser fields than a step keeps: both octaves share one, and so do the duration
// and the idles.
unsigned fieldsOf(unsigned marks) {
    unsigned f = 0;
    if (marks & kCurrentLine) f |= SongChange::CurrentLine;
    if (marks & kSelection) f |= SongChange::Selection;
    if (marks & (kLineOctave | kSpareOctave)) f |= SongChange::Octaves;
    if (marks & kTitle) f |= SongChange::Title;
    if (marks & kAuthor) f |= SongChange::Author;
    if (marks & kLoop) f |= SongChange::Loop;
    if (marks & kFileName) f |= SongChange::FileName;
    if (marks & (kDuration | kIdles)) f |= SongChange::Entry;
    return f;
}

// Clearing alone keeps the buffer, and memoryBytes counts capacity, not length.
void release(std::string &s) {
    s.clear();
    s.shrink_to_fit();
}
} // namespace

// The step's marks differ where a value changed.
unsigned SongDocument::markDifferences(const EditStep::Marks &a, const EditStep::Marks &b) {
    unsigned m = 0;
    if (a.currentLine != b.currentLine) m |= kCurrentLine;
    if (a.selected != b.selected) m |= kSelection;
    if (a.lineOctave != b.lineOctave) m |= kLineOctave;
    if (a.spareOctave != b.spareOctave) m |= kSpareOctave;
    if (a.title != b.title) m |= kTitle;
    if (a.author != b.author) m |= kAuthor;
    if (a.musicLoop != b.musicLoop) m |= kLoop;
    if (a.fileName != b.fileName) m |= kFileName;
    if (a.entry.duration != b.entry.duration) m |= kDuration;
    if (a.entry.idles != b.entry.idles) m |= kIdles;
    return m;
}

// The two marks objects are already within sizeof(*this), so just their strings' buffers are
// added.
std::size_t EditStep::memoryBytes() const {
    std::size_t n = sizeof(*this) + edits_.capacity() * sizeof(ListEdit);
    for (const ListEdit &e : edits_) n += heap(e.text) + heap(e.old) + heap(e.oldLines) + heap(e.newLines);
    for (const Marks *m : {&before_, &after_})
        n += heap(m->currentLine) + heap(m->title) + heap(m->author) + heap(m->fileName) + heap(m->entry.idles);
    return n;
}

// The writer.

void SongWriter::append(std::string text) { insert(doc_.count(), std::move(text)); }

void SongWriter::insert(int index, std::string text) {
    SongDocument &d = doc_;
    if (index < 0 || index > d.count()) throw std::out_of_range("SongWriter::insert");
    d.journal({ListEdit::Kind::Insert, index, text, {}, {}, {}});
    d.lineChanged(SongChange::Line::Kind::Inserted, index, &text);
    d.song_.lines.insert(d.song_.lines.begin() + index, std::move(text));
    if (d.selected_ >= index) ++d.selected_;
}

// The old text is journalled before the erase, since undo inserts it again. Removing the selected
// line leaves none selected; removing one above it moves the selection up by one.
void SongWriter::remove(int index) {
    SongDocument &d = doc_;
    if (index < 0 || index >= d.count()) throw std::out_of_range("SongWriter::remove");
    d.journal({ListEdit::Kind::Remove, index, {}, d.line(index), {}, {}});
    d.lineChanged(SongChange::Line::Kind::Removed, index, nullptr);
    d.song_.lines.erase(d.song_.lines.begin() + index);
    if (d.selected_ == index)
        d.selected_ = -1;
    else if (d.selected_ > index)
        --d.selected_;
}

// Equal text is no change, so it adds neither a journal entry nor a notice and cannot make an undo
// step by itself.
void SongWriter::replace(int index, std::string text) {
    SongDocument &d = doc_;
    if (index < 0 || index >= d.count()) throw std::out_of_range("SongWriter::replace");
    if (d.line(index) == text) return;
    d.journal({ListEdit::Kind::Replace, index, text, d.line(index), {}, {}});
    d.lineChanged(SongChange::Line::Kind::Replaced, index, &text);
    d.song_.lines[static_cast<std::size_t>(index)] = std::move(text);
}

void SongWriter::assign(std::vector<std::string> lines) {
    SongDocument &d = doc_;
    // The test here, besides the one in journal, avoids copying both whole lists when nothing is
    // being recorded.
    if (d.journal_) d.journal({ListEdit::Kind::Assign, -1, {}, {}, d.song_.lines, lines});
    d.lineChanged(SongChange::Line::Kind::Reset, -1, nullptr);
    d.song_.lines = std::move(lines);
    d.selected_ = -1;
}

// An index outside the list means no selection instead of an error, unlike the line changes above.
void SongWriter::select(int index) { doc_.selected_ = (index >= 0 && index < doc_.count()) ? index : -1; }

// These setters journal nothing. The edit finds their effect by comparing marks before and after,
// so a value set and then set back within one edit leaves no trace.
void SongWriter::setCurrentLine(std::string line) { doc_.song_.currentLine = std::move(line); }
void SongWriter::setLineOctave(std::int16_t octave) { doc_.song_.lineOctave = octave; }
void SongWriter::setSpareOctave(std::int16_t octave) { doc_.song_.spareOctave = octave; }
void SongWriter::setTitle(std::string title) { doc_.song_.title = std::move(title); }
void SongWriter::setAuthor(std::string author) { doc_.song_.author = std::move(author); }
void SongWriter::setMusicLoop(std::int16_t loop) { doc_.song_.musicLoop = loop; }
void SongWriter::setFileName(std::string name) { doc_.fileName_ = std::move(name); }

// The document.

SongDocument::SongDocument() {
    song_.title = "(Untitled)";
    song_.author = "Unknown";
    song_.spareOctave = 0;
}

SongDocument::~SongDocument() = default;

EditStep::Marks SongDocument::marks() const {
    EditStep::Marks m;
    m.currentLine = song_.currentLine;
    m.selected = selected_;
    m.lineOctave = song_.lineOctave;
    m.spareOctave = song_.spareOctave;
    m.musicLoop = song_.musicLoop;
    m.title = song_.title;
    m.author = song_.author;
    m.fileName = fileName_;
    // The duration and idles live outside the document and come through this hook. Without it both
    // snapshots hold the same defaults and show no difference.
    if (captureEntry_) m.entry = captureEntry_();
    return m;
}

// The journal is null outside a recorded edit, and so during undo and redo.
void SongDocument::journal(ListEdit edit) {
    if (journal_) journal_->push_back(std::move(edit));
}

void SongDocument::lineChanged(SongChange::Line::Kind kind, int index, const std::string *text) {
    SongChange &c = running_;
    c.fields |= SongChange::Lines;
    if (kind == SongChange::Line::Kind::Reset) {
        // The views read the whole list again: what came before it is of no use.
        c.reset = true;
        c.firstLine = 0;
        c.lines.clear();
        c.lines.push_back({kind, -1, {}});
        return;
    }
    // Each index refers to the list as it stood at that moment, so the entries make sense only in
    // order; firstLine keeps the lowest index touched.
    c.firstLine = std::min(c.firstLine, index);
    if (c.reset) return;
    c.lines.push_back({kind, index, text ? *text : std::string()});
}

void SongDocument::begin() { running_ = SongChange{}; }

SongChange SongDocument::finishChange(const EditStep::Marks &before) {
    SongChange change = std::move(running_);
    running_ = SongChange{};
    change.fields |= fieldsOf(markDifferences(before, marks()));
    return change;
}

void SongDocument::tell(const SongChange &change) {
    if (change.empty()) return;
    // An observer may stop watching while told.
    const auto observers = observers_;
    for (const auto &[id, observer] : observers) observer(change);
}

// An edit started while another runs joins it: its name is dropped, its changes fall into the
// outer step, and it returns false. The outermost edit returns true when it kept a step.
bool SongDocument::edit(std::string_view name, const std::function<void(SongWriter &)> &change, Record record) {
    if (depth_ > 0) {
        SongWriter w(*this);
        change(w);
        return false;
    }
    if (beforeEdit_) beforeEdit_();
    if (depth_ > 0) { // the notes written before it started an edit that runs this one
        SongWriter w(*this);
        change(w);
        return false;
    }
    EditStep step;
    // Taken after beforeEdit_, so that whatever the hook changed is not counted as part of this
    // step.
    const bool wasUnsaved = unsaved();
    const EditStep::Marks before = marks();
    begin();
    journal_ = record == Record::Step ? &step.edits_ : nullptr;
    ++depth_;
    try {
        // Changes made before an exception stay in the song, so the observers are told of them
        // before it is passed on; no step is kept.
        SongWriter w(*this);
        change(w);
    } catch (...) {
        --depth_;
        journal_ = nullptr;
        tell(finishChange(before));
        throw;
    }
    --depth_;
    journal_ = nullptr;
    SongChange told = finishChange(before);
    bool kept = false;
    if (record == Record::Step && !told.empty()) {
        step.before_ = before;
        step.after_ = marks();
        step.changed_ = markDifferences(step.before_, step.after_);
        if (!step.edits_.empty() || step.changed_ != 0) {
            // An unchanged value is never put back: keep only the changed ones' text.
            for (EditStep::Marks *m : {&step.before_, &step.after_}) {
                if (!(step.changed_ & kCurrentLine)) release(m->currentLine);
                if (!(step.changed_ & kTitle)) release(m->title);
                if (!(step.changed_ & kAuthor)) release(m->author);
                if (!(step.changed_ & kFileName)) release(m->fileName);
                if (!(step.changed_ & kIdles)) release(m->entry.idles);
            }
            step.edits_.shrink_to_fit();
            step.beforeRevision_ = revision_;
            // Numbers are not reused after an undo. With 5 as the last revision, undoing to 4 and
            // editing again gives 6, so the new state cannot be mistaken for a saved revision 5.
            revision_ = ++lastRevision_;
            step.afterRevision_ = revision_;
            kept = true;
        }
    }
    if (unsaved() != wasUnsaved) told.fields |= SongChange::Saved;
    // Observers hear of the change before the sink receives the step, which is moved away here.
    tell(told);
    if (kept && sink_) sink_(name, std::move(step));
    return kept;
}

// Swaps in a sink that catches the step, so the usual one does not see it, and restores the old
// one even when the change throws. A change with no effect returns an empty step.
EditStep SongDocument::record(const std::function<void(SongWriter &)> &change) {
    EditStep kept;
    auto sink = std::move(sink_);
    sink_ = [&kept](std::string_view, EditStep step) { kept = std::move(step); };
    try {
        edit("", change);
    } catch (...) {
        sink_ = std::move(sink);
        throw;
    }
    sink_ = std::move(sink);
    return kept;
}

void SongDocument::putBack(const EditStep::Marks &m, unsigned changed) {
    if (changed & kCurrentLine) song_.currentLine = m.currentLine;
    if (changed & kLineOctave) song_.lineOctave = m.lineOctave;
    if (changed & kSpareOctave) song_.spareOctave = m.spareOctave;
    if (changed & kTitle) song_.title = m.title;
    if (changed & kAuthor) song_.author = m.author;
    if (changed & kLoop) song_.musicLoop = m.musicLoop;
    if (changed & kFileName) fileName_ = m.fileName;
    if ((changed & (kDuration | kIdles)) && restoreEntry_ && captureEntry_) {
        // Starts from the present values, so that restoring the duration alone leaves the idles as
        // they are, and the other way round.
        EntryMarks entry = captureEntry_();
        if (changed & kDuration) entry.duration = m.entry.duration;
        if (changed & kIdles) entry.idles = m.entry.idles;
        restoreEntry_(entry);
    }
    // Comes after the lines are back, because the index is checked against the present count.
    if (changed & kSelection) selected_ = (m.selected >= 0 && m.selected < count()) ? m.selected : -1;
}

// Takes the line edits back in reverse, since each index fits the list as that edit left it:
// appends at 4 and 5 are undone by removing 5, then 4. The raised depth makes any edit started
// meanwhile join this one.
void SongDocument::undo(const EditStep &step) {
    const bool wasUnsaved = unsaved();
    const EditStep::Marks before = marks();
    begin();
    ++depth_;
    {
        SongWriter w(*this);
        for (auto it = step.edits_.rbegin(); it != step.edits_.rend(); ++it) {
            switch (it->kind) {
            case ListEdit::Kind::Insert: w.remove(it->index); break;
            case ListEdit::Kind::Remove: w.insert(it->index, it->old); break;
            case ListEdit::Kind::Replace: w.replace(it->index, it->old); break;
            case ListEdit::Kind::Assign: w.assign(it->oldLines); break;
            }
        }
        putBack(step.before_, step.changed_);
        // Runs last, so that what the hook writes stands over the restored lines and values.
        if (afterUndo_) afterUndo_(w);
    }
    --depth_;
    // Returning to the step's old revision lets an undo reach the saved state again: saved at 3,
    // edited to 4, undone to 3.
    revision_ = step.beforeRevision_;
    SongChange told = finishChange(before);
    if (unsaved() != wasUnsaved) told.fields |= SongChange::Saved;
    tell(told);
}

// Replays the line edits in their first order, where the recorded indices fit as they are. Texts
// are copied out of the step, so it can be undone and redone again.
void SongDocument::redo(const EditStep &step) {
    const bool wasUnsaved = unsaved();
    const EditStep::Marks before = marks();
    begin();
    ++depth_;
    {
        SongWriter w(*this);
        for (const ListEdit &e : step.edits_) {
            switch (e.kind) {
            case ListEdit::Kind::Insert: w.insert(e.index, e.text); break;
            case ListEdit::Kind::Remove: w.remove(e.index); break;
            case ListEdit::Kind::Replace: w.replace(e.index, e.text); break;
            case ListEdit::Kind::Assign: w.assign(e.newLines); break;
            }
        }
        putBack(step.after_, step.changed_);
        if (afterUndo_) afterUndo_(w);
    }
    --depth_;
    revision_ = step.afterRevision_;
    SongChange told = finishChange(before);
    if (unsaved() != wasUnsaved) told.fields |= SongChange::Saved;
    tell(told);
}

// Moves just the saved mark, so undo steps stay usable; observers are told only when the state
// really changes.
void SongDocument::markSaved() {
    if (!unsaved()) return;
    savedRevision_ = revision_;
    SongChange told;
    told.fields = SongChange::Saved;
    tell(told);
}

// The id returned is the one stored with the observer; the counter then moves on, so a forgotten
// id is not given out again.
int SongDocument::observe(Observer observer) {
    observers_.emplace_back(nextObserver_, std::move(observer));
    return nextObserver_++;
}

void SongDocument::forget(int id) {
    std::erase_if(observers_, [id](const auto &o) { return o.first == id; });
}

} // namespace cbx
