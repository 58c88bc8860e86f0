#pragma once
// The composer: its own values (tempo, duration in force, key octave, recording, idles) and
// the procedures that build and commit lines, each a named edit of the song document.

#include "editor/songdocument.h"
#include "editor/editorstate.h"
#include "editor/keytable.h"
#include "platform/apppaths.h"
#include "platform/soundplayer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cbx {

class Dialogs;

inline constexpr const char *kManualIdleLine = "/i/i/i/i";
inline constexpr std::size_t kCommitAbove = 35;   // a longer line is committed
inline constexpr std::size_t kDurationBelow = 40; // a duration needs length + 1 < 40

// "#PLAY ", then the duration in force unless it is ZZT's own: ZZT starts every #PLAY at
// 32nd notes, so a line that leaves it out would play too fast.
std::string freshLine(const EditorState &state);
// The song New starts: the name line alone, a fresh current line at octave 3, spare octave
// 3, and the state's title and author.
Song newSong(const EditorState &state);
// The one question every song that replaces the open one asks, when that one has unsaved
// changes: "Save changes to NAME before WHAT?" with Save, Discard and Cancel, titled
// `title`. `save` saves the song and says whether it is saved now. True: go ahead.
bool askBeforeReplacing(Dialogs &dialogs, const std::string &title, const std::string &what,
                        const std::string &fileName, const std::function<bool()> &save);

// The idles box as a number: digits only; anything else (empty, a letter) is no number.
std::optional<int> idlesOf(const std::string &text);
// The signs that take a line from octave `from` to octave `to`: "+" up, "-" down.
std::string octaveSigns(int from, int to);

class Editor {
public:
    Editor(SoundPlayer &sound, AppPaths paths);
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    // The composer's own values; the song is the document's.
    EditorState state;

    SongDocument &document() { return doc_; }
    const SongDocument &document() const { return doc_; }

    const std::string &currentLine() const { return doc_.currentLine(); }
    // Back to a fresh line at octave 3 (no undo step: the editor's start).
    void resetCurrentLine();
    void resetCurrentLine(SongWriter &w);
    std::string freshLine() const { return cbx::freshLine(state); }
    // The duration in force becomes the current line's last duration letter (ZZT's default
    // when it has none): a song file keeps no duration of its own.
    void takeDurationFromCurrentLine();
    // The current line queues no note, rest or drum.
    bool currentLineEmpty() const;

    // Text of the idles box ("4" at start-up); verify reads it and may correct it to "0".
    const std::string &idlesText() const { return idlesText_; }
    void setIdlesText(std::string text) { idlesText_ = std::move(text); }

    // Each of the composer's commands below that changes the song is one named edit of the
    // document ("Add C3", "Commit current line" ...): the undo step the menu names.

    // A piano key: note text and octave, then playnote with its sound.
    void pressKey(const Key &key);
    // What pressKey writes, without its sound: the window plays key sounds itself, so that
    // none holds it.
    void writeKey(const Key &key);

    // Line builder. playnote plays the sound to its end, then writes the key's note.
    void playnote(const std::string &notename);
    void writeNote();
    // verify's commit, whatever the line's length: the line, its idle line, a fresh line.
    void commitLine(SongWriter &w);
    // What writing the last key's note would add: octave signs, note text and rests.
    std::size_t noteLength() const;

    // Commands of the main window's controls.
    void toggleRecord();
    void tempoDown();
    void tempoUp();
    void duration(char letter); // "32nd" .. "Whole": T S I Q H W
    void rest();                // "X"
    void discard();             // "DEL"
    void manualCommit();        // click on the current line
    void enterCommit();         // Enter: the manual commit, unless the current line is empty

    // Code list editing.
    void finsert();
    void fsuprime();
    // Selects a code line (-1: none). No undo step: the selection is no change of the song.
    void select(int index);
    // Delete code line: the selected line goes, and the line that takes its place is selected.
    void deleteCodeLine();
    // Asks before replacing (askBeforeReplacing, `save` for its Save); keeps the answer in
    // state.newProjectAnswer (1 go ahead, 2 not) and clears the project when it goes ahead.
    // `ask` false: nothing would be lost, so New goes ahead without its question.
    void Fnew(Dialogs &dialogs, bool ask = true, const std::function<bool()> &save = {});
    void clearProject();
    // Nothing New would take away: the name line alone and a current line without notes.
    bool holdsNothing() const;
    // Every song that replaces the open one (New, each import) comes through here: `lines`
    // (the name line first), a fresh current line, no selection, and untitled, so that Save
    // asks for a name instead of writing the new song over the file the last one came from.
    // Load names the song after its file afterwards.
    void startSong(std::vector<std::string> lines);
    void startSong(SongWriter &w, std::vector<std::string> lines);

    // Start-up: editor defaults, then the name line is appended last by the load step.
    void appendNameLine();
    // Preferences' object name, which every export writes: the name line shows it at once.
    // Not an undo step: the name is a preference, kept in the configuration, not in the song.
    void setObjectName(std::string name);
    // Line 0, when it is a name line ("@..."), made to show the present object name; undo,
    // redo and every song put in place end with it, so no old name comes back into view.
    void followObjectName(SongWriter &w);

    // The open song: the code list, the current line and its octaves, title, author, loop.
    const Song &song() const { return doc_.song(); }
    // The song New would start (newSong of the state and the open song's title, author, loop).
    Song newSong() const;
    // A whole song in place of the open one (a load, each import): every part of it, no
    // line selected, the duration in force taken from its current line (a song keeps none
    // of its own), and untitled; Load names it after its file afterwards. Its name line
    // shows the present object name.
    void applySong(const Song &song);
    void applySong(SongWriter &w, const Song &song);

    const AppPaths &paths() const { return paths_; }
    SoundPlayer &sound() { return *sound_; }

private:
    // Runs `change` as the named edit (joining the one running, if any).
    void edit(std::string_view name, const std::function<void(SongWriter &)> &change);
    void writeNote(SongWriter &w);
    void writecode(SongWriter &w, const std::string &currentnote);
    void addrest(SongWriter &w);
    void checkoctave(SongWriter &w);
    void verify(SongWriter &w);

    SoundPlayer *sound_;
    AppPaths paths_;
    SongDocument doc_;
    std::string idlesText_ = "4";
};

} // namespace cbx
