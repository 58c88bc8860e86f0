/*
 * Records what one change did to the editor and plays it backwards or forwards. StepRecorder takes
 * the marks before the change, lets CodeList write its line edits into the step, then takes the
 * marks again in finish and notes which differ. Undo goes through the edits in reverse and puts
 * the earlier marks back; redo goes forward to the later ones. Both use CodeList's ordinary
 * methods, so a journal set at that time would record them too.
 */
#include "editor/history.h"

#include "editor/editor.h"

namespace cbx {

namespace {
// One bit for each group of marks. kSongInfo covers four values, so a step that changed only the
// title also puts author, file name and loop back.
enum Mark : unsigned {
    kLine = 1u << 0,
    kSelection = 1u << 1,
    kLineOctave = 1u << 2,
    kSpareOctave = 1u << 3,
    kIdles = 1u << 4,
    kSongInfo = 1u << 5,
    kDuration = 1u << 6,
};

unsigned differences(const EditorMarks &a, const EditorMarks &b) {
    unsigned m = 0;
    if (a.currentLine != b.currentLine) m |= kLine;
    if (a.selected != b.selected) m |= kSelection;
    if (a.lineOctave != b.lineOctave) m |= kLineOctave;
    if (a.duration != b.duration) m |= kDuration;
    if (a.spareOctave != b.spareOctave) m |= kSpareOctave;
    if (a.idlesText != b.idlesText) m |= kIdles;
    if (a.songTitle != b.songTitle || a.songAuthor != b.songAuthor || a.currentFileName != b.currentFileName ||
        a.musicLoop != b.musicLoop)
        m |= kSongInfo;
    return m;
}

// Only what the step changed is put back: values changed between steps (the idles box,
// Preferences, Save as) stay as the user left them.
void restore(Editor &editor, const EditorMarks &marks, unsigned changed) {
    if (changed & kLine) editor.setCurrentLine(marks.currentLine);
    if (changed & kLineOctave) editor.state.lineOctave = marks.lineOctave;
    if (changed & kDuration) editor.state.duration = marks.duration;
    if (changed & kSpareOctave) editor.state.spareOctave = marks.spareOctave;
    if (changed & kIdles) editor.setIdlesText(marks.idlesText);
    if (changed & kSongInfo) {
        editor.state.songTitle = marks.songTitle;
        editor.state.songAuthor = marks.songAuthor;
        editor.state.currentFileName = marks.currentFileName;
        editor.state.musicLoop = marks.musicLoop;
    }
    // Selecting comes after the list edits, since they move the selection themselves and select
    // turns an index beyond the present count into none.
    if (changed & kSelection) editor.codeList.select(marks.selected);
}

// Up to 15 characters are taken to sit inside the string object itself. Beyond that the block
// holds the capacity plus the closing null, so a capacity of 30 counts as 31.
std::size_t heap(const std::string &s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }
std::size_t heap(const std::vector<std::string> &v) {
    std::size_t n = v.capacity() * sizeof(std::string);
    for (const auto &s : v) n += heap(s);
    return n;
}
std::size_t heap(const EditorMarks &m) {
    return heap(m.currentLine) + heap(m.idlesText) + heap(m.songTitle) + heap(m.songAuthor) + heap(m.currentFileName);
}
} // namespace

EditorMarks EditorMarks::of(const Editor &editor) {
    const EditorState &s = editor.state;
    // The values are matched to EditorMarks by position, so this order must follow the order of
    // its fields.
    return {editor.currentLine(), editor.codeList.selected(),
            s.lineOctave,         s.duration,
            s.spareOctave,        editor.idlesText(),
            s.songTitle,          s.songAuthor,
            s.currentFileName,    s.musicLoop};
}

void EditStep::undo(Editor &editor) const {
    CodeList &list = editor.codeList;
    // An index is right only for the list as it stood at that edit. After inserts at 2 and then 3,
    // undo removes 3 and then 2; the other way round, the second removal would hit a different
    // line.
    for (auto it = edits_.rbegin(); it != edits_.rend(); ++it) {
        switch (it->kind) {
        case ListEdit::Kind::Insert: list.remove(it->index); break;
        case ListEdit::Kind::Remove: list.insert(it->index, it->old); break;
        case ListEdit::Kind::Replace: list.replace(it->index, it->old); break;
        case ListEdit::Kind::Assign: list.assign(it->oldLines); break;
        }
    }
    restore(editor, before_, changed_);
    editor.followObjectName();
}

void EditStep::redo(Editor &editor) const {
    CodeList &list = editor.codeList;
    for (const ListEdit &e : edits_) {
        switch (e.kind) {
        case ListEdit::Kind::Insert: list.insert(e.index, e.text); break;
        case ListEdit::Kind::Remove: list.remove(e.index); break;
        case ListEdit::Kind::Replace: list.replace(e.index, e.text); break;
        case ListEdit::Kind::Assign: list.assign(e.newLines); break;
        }
    }
    restore(editor, after_, changed_);
    editor.followObjectName();
}

std::size_t EditStep::memoryBytes() const {
    std::size_t n = sizeof(*this) + edits_.capacity() * sizeof(ListEdit);
    for (const ListEdit &e : edits_) n += heap(e.text) + heap(e.old) + heap(e.oldLines) + heap(e.newLines);
    return n + heap(before_) + heap(after_);
}

StepRecorder::StepRecorder(Editor &editor) : editor_(editor), active_(editor.codeList.journal() == nullptr) {
    if (!active_) return;
    step_.before_ = EditorMarks::of(editor);
    // The list now holds a pointer into this recorder, which is why a recorder cannot be copied
    // and must let go of the journal before it ends.
    editor.codeList.setJournal(&step_.edits_);
}

StepRecorder::~StepRecorder() {
    // Reached with active_ still set when the change threw before finish; the journal is detached,
    // and edits already made to the list stay.
    if (active_) editor_.codeList.setJournal(nullptr);
}

EditStep StepRecorder::finish() {
    // A nested recorder, or a second call, gets an empty step.
    if (!active_) return {};
    editor_.codeList.setJournal(nullptr);
    active_ = false;
    step_.after_ = EditorMarks::of(editor_);
    step_.changed_ = differences(step_.before_, step_.after_);
    // An unchanged value is never restored; keep only the changed ones' text.
    if (!(step_.changed_ & kSongInfo)) {
        // Done only after differences has compared the two sets. clear alone would keep the
        // capacity, which memoryBytes counts, so shrink_to_fit asks for it back.
        for (EditorMarks *m : {&step_.before_, &step_.after_}) {
            m->songTitle.clear();
            m->songTitle.shrink_to_fit();
            m->songAuthor.clear();
            m->songAuthor.shrink_to_fit();
            m->currentFileName.clear();
            m->currentFileName.shrink_to_fit();
        }
    }
    if (!(step_.changed_ & kLine)) {
        for (EditorMarks *m : {&step_.before_, &step_.after_}) {
            m->currentLine.clear();
            m->currentLine.shrink_to_fit();
        }
    }
    step_.edits_.shrink_to_fit();
    return std::move(step_);
}

EditStep recordStep(Editor &editor, const std::function<void()> &change) {
    StepRecorder recorder(editor);
    change();
    return recorder.finish();
}

} // namespace cbx
