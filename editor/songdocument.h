#pragma once
// The open song: the one Song (title, author, code lines, current line, octaves, loop), its
// selected line and its file name. It changes only through edit(), which records the undo
// step, marks the song unsaved and tells every observer once what changed.

#include "common/song.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

inline constexpr const char *kUntitledFileName = "untitled.cbx";

// One change to the code lines, with what it replaced, so that it can be taken back.
struct ListEdit {
    enum class Kind { Insert, Remove, Replace, Assign };
    Kind kind = Kind::Insert;
    int index = -1;
    std::string text;                            // Insert, Replace: the new line
    std::string old;                             // Remove, Replace: the line that was there
    std::vector<std::string> oldLines, newLines; // Assign
};

// What one edit, undo or redo changed, as its observers are told.
struct SongChange {
    enum Field : unsigned {
        Lines = 1u << 0,
        CurrentLine = 1u << 1,
        Octaves = 1u << 2, // the line octave or the spare octave
        Title = 1u << 3,
        Author = 1u << 4,
        Loop = 1u << 5,
        Selection = 1u << 6,
        FileName = 1u << 7,
        Saved = 1u << 8, // unsaved() turned
        Entry = 1u << 9, // the composer's values an undo step puts back (duration, idles)
    };
    // One change to the code lines, in the order made. Reset: the whole list was replaced
    // (read it again); it carries no text.
    struct Line {
        enum class Kind { Inserted, Removed, Replaced, Reset };
        Kind kind;
        int index;
        std::string text; // Inserted, Replaced
    };
    unsigned fields = 0;
    std::vector<Line> lines;
    int firstLine = INT_MAX; // the first code line changed; every later one may have moved
    bool reset = false;      // the whole list was replaced

    bool has(unsigned f) const { return (fields & f) != 0; }
    bool empty() const { return fields == 0; }
};

// The values beside the song that an undo step puts back: they belong to the composer
// (the duration in force, the idles box) but change with the song's steps.
struct EntryMarks {
    char duration = 'T';
    std::string idles;
    bool operator==(const EntryMarks &) const = default;
};

class SongDocument;

// The only way to write the song, handed to an edit while it runs.
class SongWriter {
public:
    const SongDocument &document() const { return doc_; }

    void append(std::string text);
    // Before `index` (0..count); a selected line at or after it moves down with it.
    void insert(int index, std::string text);
    // A removed selected line leaves nothing selected.
    void remove(int index);
    void replace(int index, std::string text);
    void assign(std::vector<std::string> lines); // nothing selected afterwards
    void clear() { assign({}); }
    void select(int index); // out of range selects nothing
    void clearSelection() { select(-1); }

    void setCurrentLine(std::string line);
    void setLineOctave(std::int16_t octave);
    void setSpareOctave(std::int16_t octave);
    void setTitle(std::string title);
    void setAuthor(std::string author);
    void setMusicLoop(std::int16_t loop);
    void setFileName(std::string name);

    SongWriter(const SongWriter &) = delete;
    SongWriter &operator=(const SongWriter &) = delete;

private:
    friend class SongDocument;
    explicit SongWriter(SongDocument &doc) : doc_(doc) {}
    SongDocument &doc_;
};

// One undo step: the list edits it made (with what they replaced) and the values it
// changed, never a copy of the whole song, except where the step itself replaced the whole
// list (New, Load).
class EditStep {
public:
    bool empty() const { return edits_.empty() && changed_ == 0; }
    // Heap and object bytes this step holds (a close estimate).
    std::size_t memoryBytes() const;

private:
    friend class SongDocument;
    struct Marks {
        std::string currentLine;
        int selected = -1;
        std::int16_t lineOctave = 3, spareOctave = 3, musicLoop = 0;
        std::string title, author, fileName;
        EntryMarks entry;
    };
    std::vector<ListEdit> edits_;
    unsigned changed_ = 0; // SongChange fields the step changed, beside the lines
    Marks before_, after_;
    std::uint64_t beforeRevision_ = 0, afterRevision_ = 0;
};

class SongDocument {
public:
    using Observer = std::function<void(const SongChange &)>;
    // An edit's kind: an undo step (named, marks the song unsaved), or none (the selection,
    // the name line following the preferences, a song put in place as it was saved).
    enum class Record { Step, NoStep };

    SongDocument();
    ~SongDocument();
    SongDocument(const SongDocument &) = delete;
    SongDocument &operator=(const SongDocument &) = delete;

    const Song &song() const { return song_; }
    int count() const { return static_cast<int>(song_.lines.size()); }
    const std::string &line(int index) const { return song_.lines.at(static_cast<std::size_t>(index)); }
    const std::vector<std::string> &lines() const { return song_.lines; }
    const std::string &currentLine() const { return song_.currentLine; }
    std::int16_t lineOctave() const { return song_.lineOctave; }
    std::int16_t spareOctave() const { return song_.spareOctave; }
    const std::string &title() const { return song_.title; }
    const std::string &author() const { return song_.author; }
    std::int16_t musicLoop() const { return song_.musicLoop; }
    int selected() const { return selected_; } // -1 when no line is selected
    const std::string &fileName() const { return fileName_; }

    // The one way to change the song: runs `change` with the writer. A Step edit that
    // changed something is handed to the step sink as the undo step `name` and marks the
    // song unsaved; observers are told once at its end. An edit made while another runs
    // joins it (its name and kind are the outer one's). True when a step was kept.
    bool edit(std::string_view name, const std::function<void(SongWriter &)> &change, Record record = Record::Step);
    // The same, returning the step instead of handing it on (the core's own tests, the
    // benches).
    EditStep record(const std::function<void(SongWriter &)> &change);

    void undo(const EditStep &step);
    void redo(const EditStep &step);

    // Changes since the song was last saved (or put in place as saved).
    bool unsaved() const { return revision_ != savedRevision_; }
    void markSaved();

    // Observers, told after every edit, undo and redo that changed something. The id
    // removes one.
    int observe(Observer observer);
    void forget(int id);

    // Where kept steps go (the window's undo history); none keeps nothing.
    void setStepSink(std::function<void(std::string_view name, EditStep step)> sink) { sink_ = std::move(sink); }
    // Run before every outermost edit (writes the notes still waiting their turn).
    void setBeforeEdit(std::function<void()> before) { beforeEdit_ = std::move(before); }
    // The composer's values an undo step records beside the song.
    void setEntryMarks(std::function<EntryMarks()> capture, std::function<void(const EntryMarks &)> restore) {
        captureEntry_ = std::move(capture);
        restoreEntry_ = std::move(restore);
    }
    // Run at the end of every undo and redo, inside it (the name line shows the present
    // object name).
    void setAfterUndo(std::function<void(SongWriter &)> after) { afterUndo_ = std::move(after); }

private:
    friend class SongWriter;
    EditStep::Marks marks() const;
    static unsigned markDifferences(const EditStep::Marks &a, const EditStep::Marks &b);
    void journal(ListEdit edit);
    void lineChanged(SongChange::Line::Kind kind, int index, const std::string *text);
    void begin();
    SongChange finishChange(const EditStep::Marks &before);
    void tell(const SongChange &change);
    void putBack(const EditStep::Marks &marks, unsigned changed);

    Song song_;
    int selected_ = -1;
    std::string fileName_ = kUntitledFileName;
    std::uint64_t revision_ = 0, savedRevision_ = 0, lastRevision_ = 0;

    // While an edit runs.
    int depth_ = 0;
    std::vector<ListEdit> *journal_ = nullptr;
    SongChange running_;

    std::vector<std::pair<int, Observer>> observers_;
    int nextObserver_ = 1;
    std::function<void(std::string_view, EditStep)> sink_;
    std::function<void()> beforeEdit_;
    std::function<EntryMarks()> captureEntry_;
    std::function<void(const EntryMarks &)> restoreEntry_;
    std::function<void(SongWriter &)> afterUndo_;
};

} // namespace cbx
