/*
 * Holds the editing rules for a song: notes are added to a current #play line, which is committed
 * to the code list, with idles after it, when it grows too long or the user asks. Changes to the
 * song go through the document's edit, which hands a SongWriter to the function that makes them.
 * Methods taking a SongWriter work inside an edit that is already open, so a note and the commit
 * it brings about belong to one edit. Changes marked NoStep, such as moving the selection, are
 * kept out of the undo steps. Recording, tempo and the like live in `state`, outside the document.
 */
#include "editor/editor.h"

#include "common/ascii.h"
#include "platform/dialogs.h"
#include "zzt/music/playparser.h"
#include "zzt/music/playsplit.h"

#include <algorithm>
#include <filesystem>
#include <cstdlib>

namespace cbx {

// The duration letter is left out when it is the default, which holds anyway at the start of a
// line.
std::string freshLine(const EditorState &state) {
    std::string line = kFreshLine;
    if (state.duration != kDefaultDuration) line += state.duration;
    return line;
}

Song newSong(const EditorState &state) {
    Song song;
    song.title = state.songTitle;
    song.author = state.songAuthor;
    song.lines = {nameLine(state.objectName)};
    song.currentLine = freshLine(state);
    return song;
}

// Accepts digits alone: "12" goes 1, then 1 * 10 + 2 = 12, while an empty text, "-1" or " 3" gives
// no value.
std::optional<int> idlesOf(const std::string &text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// One sign for each octave: from 3 to 5 gives "++", from 4 to 3 gives "-", and equal octaves give
// an empty string.
std::string octaveSigns(int from, int to) {
    return std::string(static_cast<std::size_t>(std::abs(to - from)), to < from ? '-' : '+');
}

Editor::Editor(SoundPlayer &sound, AppPaths paths) : sound_(&sound), paths_(std::move(paths)) {
    // The duration and the idles text lie outside the document, so it gets one function to read
    // them and one to put them back. Both hold `this`, so the editor has to stay at its address
    // while the document can call them.
    doc_.setEntryMarks(
        [this] {
            return EntryMarks{state.duration, idlesText_};
        },
        [this](const EntryMarks &m) {
            state.duration = m.duration;
            idlesText_ = m.idles;
        });
    // The object name is not among those marks, so lines brought back by an undo may show an
    // earlier name; the name line is then rewritten to match.
    doc_.setAfterUndo([this](SongWriter &w) { followObjectName(w); });
}

void Editor::edit(std::string_view name, const std::function<void(SongWriter &)> &change) { doc_.edit(name, change); }

void Editor::resetCurrentLine() {
    doc_.edit(
        "", [this](SongWriter &w) { resetCurrentLine(w); }, SongDocument::Record::NoStep);
}

void Editor::resetCurrentLine(SongWriter &w) {
    w.setCurrentLine(freshLine());
    // ZZT starts each #PLAY statement at octave 3, so the signs of the next note must be counted
    // from there and not from the line just left.
    w.setLineOctave(3);
}

namespace {
bool isDurationLetter(char c) {
    switch (asciiUpper(c)) {
    case 'T':
    case 'S':
    case 'I':
    case 'Q':
    case 'H':
    case 'W': return true;
    default: return false;
    }
}

const char *durationCaption(char letter) {
    switch (letter) {
    case 'T': return "32nd";
    case 'S': return "Sixteenth";
    case 'I': return "Eighth";
    case 'Q': return "Quarter";
    case 'H': return "Half";
    case 'W': return "Whole";
    default: return "duration";
    }
}
} // namespace

// Reads from the end, as the last duration letter is the one in force: "tcqd" gives Q. A line with
// no such letter, or one that is not a #play line, gives the default.
void Editor::takeDurationFromCurrentLine() {
    state.duration = kDefaultDuration;
    const auto argument = music::playArgument(currentLine());
    if (!argument) return;
    for (auto it = argument->rbegin(); it != argument->rend(); ++it)
        if (isDurationLetter(*it)) {
            state.duration = asciiUpper(*it);
            return;
        }
}

// A current line that is not a #play line does not count as empty.
bool Editor::currentLineEmpty() const {
    const auto argument = music::playArgument(currentLine());
    return argument && music::parsePlay(*argument).pairs.empty();
}

// The letter and octave go into `state` first, because writeNote takes the note from there.
void Editor::pressKey(const Key &key) {
    state.noteLetter = key.note;
    state.keyOctave = static_cast<std::int16_t>(key.octave);
    playnote(key.sound);
}

void Editor::writeKey(const Key &key) {
    state.noteLetter = key.note;
    state.keyOctave = static_cast<std::int16_t>(key.octave);
    writeNote();
}

void Editor::playnote(const std::string &notename) {
    // The sound comes first and blocks; the note is written once it has ended.
    sound_->playSync(paths_.soundFile(notename).string());
    writeNote();
}

// When not recording, the note is dropped here, after its sound has been played.
void Editor::writeNote() {
    if (state.recording != kTrue) return;
    edit("Add " + state.noteLetter + std::to_string(state.keyOctave), [this](SongWriter &w) { writeNote(w); });
}

void Editor::writeNote(SongWriter &w) {
    // A line the song file could not keep is never built: the note goes on a fresh line.
    if (currentLine().size() + noteLength() > kLineRoom) commitLine(w);
    // The order matters: octave signs act on what follows them, so they precede the letter, and
    // the rests come after it. They are counted only after any commit above, which puts the line
    // back to octave 3. The length check comes last, so that a note keeps its rests on the same
    // line.
    checkoctave(w);
    writecode(w, state.noteLetter);
    if (state.autoRests == kTrue) addrest(w);
    verify(w);
}

// Must agree with what checkoctave, writecode and addrest append. From octave 3 to 5 with
// automatic rests at tempo 2, the note "c" takes 2 + 2 + 1 = 5 characters.
std::size_t Editor::noteLength() const {
    const int shifts = std::abs(state.keyOctave - doc_.lineOctave());
    const int rests = state.autoRests == kTrue ? std::max<int>(state.tempo, 0) : 0;
    return static_cast<std::size_t>(shifts + rests) + state.noteLetter.size();
}

void Editor::writecode(SongWriter &w, const std::string &currentnote) { w.setCurrentLine(currentLine() + currentnote); }

void Editor::addrest(SongWriter &w) {
    if (state.tempo > 0) w.setCurrentLine(currentLine() + std::string(static_cast<std::size_t>(state.tempo), 'x'));
}

void Editor::checkoctave(SongWriter &w) {
    w.setCurrentLine(currentLine() + octaveSigns(doc_.lineOctave(), state.keyOctave));
    // Without this the next note in the same octave would get the signs again.
    w.setLineOctave(state.keyOctave);
}

void Editor::verify(SongWriter &w) {
    if (currentLine().size() <= kCommitAbove) return;
    commitLine(w);
}

void Editor::commitLine(SongWriter &w) {
    w.append(currentLine());
    // If the text is not a number, this commit gets no idle line, and the text becomes "0" for the
    // commits that follow.
    if (const std::optional<int> idles = idlesOf(idlesText_))
        w.append(idleLine(*idles));
    else
        idlesText_ = "0";
    resetCurrentLine(w);
}

// The flag is compared with both constants, so a value that is neither stays as it is.
void Editor::toggleRecord() {
    if (state.recording == kTrue)
        state.recording = kFalse;
    else if (state.recording == kFalse)
        state.recording = kTrue;
}

// Tempo is the number of rests added after a note, kept from 0 to 6 by this method and tempoUp.
void Editor::tempoDown() {
    if (--state.tempo < 0) state.tempo = 0;
}

void Editor::tempoUp() {
    if (++state.tempo > 6) state.tempo = 6;
}

void Editor::duration(char letter) {
    edit(std::string("Add ") + durationCaption(letter), [this, letter](SongWriter &w) {
        // The 1 is the letter itself. When there is no room, neither the line nor `state.duration`
        // changes, so the two stay in step.
        if (currentLine().size() + 1 >= kDurationBelow) return;
        w.setCurrentLine(currentLine() + letter);
        state.duration = letter;
    });
}

// Unlike a note, a rest is written whether or not recording is on.
void Editor::rest() {
    edit("Add rest", [this](SongWriter &w) {
        w.setCurrentLine(currentLine() + 'x');
        verify(w);
    });
}

void Editor::discard() {
    edit("Delete current line", [this](SongWriter &w) {
        w.setSpareOctave(3);
        resetCurrentLine(w);
    });
}

// The "x" stands in for a line that is not a #play line, so such a line is committed and not taken
// for an empty one.
void Editor::manualCommit() {
    // An empty #PLAY stays where it is: no line, no idles.
    if (music::playArgument(currentLine()).value_or("x").find_first_not_of(' ') == std::string_view::npos) return;
    edit("Commit current line", [this](SongWriter &w) {
        w.append(currentLine());
        // A commit by hand uses this fixed idle line and leaves the idles text alone.
        w.append(kManualIdleLine);
        w.setSpareOctave(3);
        resetCurrentLine(w);
    });
}

void Editor::enterCommit() {
    if (!currentLineEmpty()) manualCommit();
}

void Editor::finsert() {
    edit("Insert code line", [this](SongWriter &w) {
        const int at = doc_.selected();
        if (at < 0) return;
        w.insert(at, currentLine());
        w.insert(doc_.selected(), kManualIdleLine);
        resetCurrentLine(w);
    });
}

// Leaves nothing selected afterwards, whereas deleteCodeLine moves the selection on to the next
// line.
void Editor::fsuprime() {
    edit("Delete code line", [this](SongWriter &w) {
        const int at = doc_.selected();
        if (at >= 0) w.remove(at);
    });
}

void Editor::select(int index) {
    if (index == doc_.selected()) return;
    doc_.edit(
        "", [index](SongWriter &w) { w.select(index); }, SongDocument::Record::NoStep);
}

void Editor::deleteCodeLine() {
    edit("Delete code line", [this](SongWriter &w) {
        const int at = doc_.selected();
        if (at < 0) return;
        w.remove(at);
        // The line that took the deleted one's place; none after the last line.
        if (at < doc_.count()) w.select(at);
    });
}

// True means the song may be replaced: the user chose Discard, or chose Save and the save
// succeeded. Any other answer, or an empty `save`, keeps the song.
bool askBeforeReplacing(Dialogs &dialogs, const std::string &title, const std::string &what,
                        const std::string &fileName, const std::function<bool()> &save) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    const int answer =
        dialogs.choose(title, "Save changes to " + name + " before " + what + "?", {"Save", "Discard", "Cancel"});
    if (answer == 1) return true;
    if (answer != 0) return false;
    // Not saved (its dialog cancelled, or the write failed): the song stays.
    return save && save();
}

void Editor::Fnew(Dialogs &dialogs, bool ask, const std::function<bool()> &save) {
    // With `ask` false the dialog is never opened. The answer is kept as 1 for going ahead and 2
    // for staying.
    state.newProjectAnswer =
        !ask || askBeforeReplacing(dialogs, "New project", "starting a new song", doc_.fileName(), save) ? 1 : 2;
    if (state.newProjectAnswer != 1) return;
    edit("New project", [this](SongWriter &w) { startSong(w, {nameLine(state.objectName)}); });
}

// True for a list that is empty or holds just the current name line, with no note, drum or rest in
// the current line. The search starts after the fresh line's opening, since the "a" of #play would
// pass for a note.
bool Editor::holdsNothing() const {
    if (doc_.count() > 1 || (doc_.count() == 1 && doc_.line(0) != nameLine(state.objectName))) return false;
    // Durations and octave signs alone are no notes.
    return currentLine().find_first_of("abcdefgABCDEFG0123456789xX", std::string(kFreshLine).size()) ==
           std::string::npos;
}

void Editor::clearProject() { startSong({nameLine(state.objectName)}); }

void Editor::startSong(std::vector<std::string> lines) {
    // `lines` is held by reference and moved from, so the change has to run once, before edit
    // returns.
    edit("New project", [this, &lines](SongWriter &w) { startSong(w, std::move(lines)); });
}

// The title, author and music loop are left as they are.
void Editor::startSong(SongWriter &w, std::vector<std::string> lines) {
    w.assign(std::move(lines));
    w.clearSelection();
    resetCurrentLine(w);
    w.setSpareOctave(3);
    w.setFileName(kUntitledFileName);
}

void Editor::appendNameLine() {
    doc_.edit(
        "", [this](SongWriter &w) { w.append(nameLine(state.objectName)); }, SongDocument::Record::NoStep);
}

void Editor::setObjectName(std::string name) {
    // Set before the edit, because followObjectName builds the name line from it.
    state.objectName = std::move(name);
    doc_.edit(
        "", [this](SongWriter &w) { followObjectName(w); }, SongDocument::Record::NoStep);
}

// Touches the first line only if it is a name line, and only if the text differs, so no needless
// change is made.
void Editor::followObjectName(SongWriter &w) {
    if (doc_.count() == 0 || !doc_.line(0).starts_with('@')) return;
    std::string shown = nameLine(state.objectName);
    if (doc_.line(0) != shown) w.replace(0, std::move(shown));
}

// Starts from the preferences, then takes the title, author and loop of the open document. The
// cbx:: is needed because this member hides the free function of the same name.
Song Editor::newSong() const {
    Song song = cbx::newSong(state);
    song.title = doc_.title();
    song.author = doc_.author();
    song.musicLoop = doc_.musicLoop();
    return song;
}

void Editor::applySong(const Song &song) {
    edit("Load song", [this, &song](SongWriter &w) { applySong(w, song); });
}

void Editor::applySong(SongWriter &w, const Song &song) {
    w.assign(song.lines);
    w.clearSelection();
    w.setCurrentLine(song.currentLine);
    w.setLineOctave(song.lineOctave);
    w.setSpareOctave(song.spareOctave);
    w.setTitle(song.title);
    w.setAuthor(song.author);
    w.setMusicLoop(song.musicLoop);
    // Reads the current line, so it must come after setCurrentLine.
    takeDurationFromCurrentLine();
    w.setFileName(kUntitledFileName);
    // The editor's object name wins over the one in the loaded song's name line.
    followObjectName(w);
}

} // namespace cbx
