/*
 * Builds a #PLAY line note by note and commits it to the code list. A key leaves its note and
 * octave in the state; writeNote, while recording, adds octave signs, the note and optional rests,
 * and a line grown too long goes to the list and a fresh one begins. state.lineOctave has to match
 * the octave the signs in the current line have reached, so resetCurrentLine and applySong set the
 * two together.
 */
#include "editor/editor.h"

#include "common/ascii.h"
#include "platform/dialogs.h"
#include "zzt/music/playparser.h"
#include "zzt/music/playsplit.h"

#include <algorithm>
#include <cstdlib>

namespace cbx {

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
    song.musicLoop = state.musicLoop;
    return song;
}

std::optional<int> idlesOf(const std::string &text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// From 3 to 5 gives "++", from 3 to 1 gives "--", and equal octaves give an empty string.
std::string octaveSigns(int from, int to) {
    return std::string(static_cast<std::size_t>(std::abs(to - from)), to < from ? '-' : '+');
}

Editor::Editor(SoundPlayer &sound, AppPaths paths) : sound_(&sound), paths_(std::move(paths)) {}

void Editor::resetCurrentLine() {
    currentLine_ = freshLine();
    state.lineOctave = 3;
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
} // namespace

void Editor::takeDurationFromCurrentLine() {
    state.duration = kDefaultDuration;
    const auto argument = music::playArgument(currentLine_);
    if (!argument) return;
    // Read from the end, so the first duration letter met is the last one written, the one still
    // in force where the line stops.
    for (auto it = argument->rbegin(); it != argument->rend(); ++it)
        if (isDurationLetter(*it)) {
            state.duration = asciiUpper(*it);
            return;
        }
}

bool Editor::currentLineEmpty() const {
    const auto argument = music::playArgument(currentLine_);
    // When playArgument finds no argument the result is false, so enterCommit still commits such a
    // line.
    return argument && music::parsePlay(*argument).pairs.empty();
}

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

void Editor::writeNote() {
    if (state.recording != kTrue) return;
    // A line the song file could not keep is never built: the note goes on a fresh line.
    if (currentLine_.size() + noteLength() > kLineRoom) commitLine();
    // The signs come after any commit, because commitLine puts lineOctave back to 3 and the shift
    // must start from there.
    checkoctave();
    writecode(state.noteLetter);
    if (state.autoRests == kTrue) addrest();
    verify();
}

std::size_t Editor::noteLength() const {
    const int shifts = std::abs(state.keyOctave - state.lineOctave);
    const int rests = state.autoRests == kTrue ? std::max<int>(state.tempo, 0) : 0;
    // Has to count just what checkoctave, writecode and addrest append. Going from octave 3 to 5
    // with "C#" and three rests takes 2 + 2 + 3 = 7 characters, so a line of 42 would reach 49 and
    // is committed first.
    return static_cast<std::size_t>(shifts + rests) + state.noteLetter.size();
}

void Editor::writecode(const std::string &currentnote) { currentLine_ += currentnote; }

void Editor::addrest() {
    for (int i = 0; i < state.tempo; ++i) currentLine_ += 'x';
}

void Editor::checkoctave() {
    currentLine_ += octaveSigns(state.lineOctave, state.keyOctave);
    // Remembered so that the next note in the same octave adds no signs.
    state.lineOctave = state.keyOctave;
}

void Editor::verify() {
    // A line of 35 characters stays open; one of 36 is committed.
    if (currentLine_.size() <= kCommitAbove) return;
    commitLine();
}

void Editor::commitLine() {
    codeList.append(currentLine_);
    // With "4" in the idles box an idle line for 4 follows. Text that is no number adds no idle
    // line this time, but the box becomes "0", so the next commit does add one, for 0.
    if (const std::optional<int> idles = idlesOf(idlesText_))
        codeList.append(idleLine(*idles));
    else
        idlesText_ = "0";
    resetCurrentLine();
}

void Editor::toggleRecord() {
    if (state.recording == kTrue)
        state.recording = kFalse;
    else if (state.recording == kFalse)
        state.recording = kTrue;
}

void Editor::tempoDown() {
    if (--state.tempo < 0) state.tempo = 0;
}

void Editor::tempoUp() {
    if (++state.tempo > 6) state.tempo = 6;
}

void Editor::duration(char letter) {
    // A line of 38 characters still takes the letter, one of 39 does not. The early return also
    // leaves state.duration alone, so it never names a letter that was not written.
    if (currentLine_.size() + 1 >= kDurationBelow) return;
    currentLine_ += letter;
    state.duration = letter;
}

void Editor::rest() {
    currentLine_ += 'x';
    verify();
}

void Editor::discard() {
    state.spareOctave = 3;
    resetCurrentLine();
}

// Commits at whatever length and adds the fixed idle line; the idles box is neither read nor
// corrected here.
void Editor::manualCommit() {
    codeList.append(currentLine_);
    codeList.append(kManualIdleLine);
    state.spareOctave = 3;
    resetCurrentLine();
}

void Editor::enterCommit() {
    if (!currentLineEmpty()) manualCommit();
}

void Editor::finsert() {
    const int at = codeList.selected();
    if (at < 0) return;
    codeList.insert(at, currentLine_);
    codeList.insert(codeList.selected(), kManualIdleLine);
    resetCurrentLine();
}

void Editor::fsuprime() {
    const int at = codeList.selected();
    if (at >= 0) codeList.remove(at);
}

void Editor::Fnew(Dialogs &dialogs, bool ask) {
    state.newProjectAnswer =
        ask ? static_cast<std::int16_t>(dialogs.question("New project", "Delete previous project ?")) : 1;
    if (state.newProjectAnswer != 1) return;
    clearProject();
}

// The note search starts past kFreshLine, because the A of its own #PLAY would count as a note. A
// list without lines passes too.
bool Editor::holdsNothing() const {
    if (codeList.count() > 1 || (codeList.count() == 1 && codeList.line(0) != nameLine(state.objectName))) return false;
    // Durations and octave signs alone are no notes.
    return currentLine_.find_first_of("abcdefgABCDEFG0123456789xX", std::string(kFreshLine).size()) ==
           std::string::npos;
}

void Editor::clearProject() { startSong({nameLine(state.objectName)}); }

void Editor::startSong(std::vector<std::string> lines) {
    codeList.assign(std::move(lines));
    codeList.clearSelection();
    // The duration in force is kept, so the fresh line of the new song still carries it.
    resetCurrentLine();
    state.spareOctave = 3;
    state.currentFileName = kUntitledFileName;
}

void Editor::appendNameLine() { codeList.append(nameLine(state.objectName)); }

void Editor::setObjectName(std::string name) {
    state.objectName = std::move(name);
    followObjectName();
}

void Editor::followObjectName() {
    if (codeList.count() == 0 || !codeList.line(0).starts_with('@')) return;
    std::string shown = nameLine(state.objectName);
    // Comparing first keeps an unchanged name from adding a Replace to the journal and a notice to
    // the observer.
    if (codeList.line(0) != shown) codeList.replace(0, std::move(shown));
}

Song Editor::song() const {
    Song song;
    song.title = state.songTitle;
    song.author = state.songAuthor;
    song.lines = codeList.lines();
    song.currentLine = currentLine_;
    song.spareOctave = state.spareOctave;
    song.lineOctave = state.lineOctave;
    song.musicLoop = state.musicLoop;
    return song;
}

void Editor::applySong(const Song &song) {
    codeList.assign(song.lines);
    codeList.clearSelection();
    currentLine_ = song.currentLine;
    state.lineOctave = song.lineOctave;
    state.spareOctave = song.spareOctave;
    state.songTitle = song.title;
    state.songAuthor = song.author;
    state.musicLoop = song.musicLoop;
    // Must follow the assignment of currentLine_, which it reads.
    takeDurationFromCurrentLine();
    state.currentFileName = kUntitledFileName;
    followObjectName();
}

} // namespace cbx
