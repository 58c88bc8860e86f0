#pragma once
// The composing core of the main window: the editor state, the current #PLAY line under
// construction, the code list, and the procedures that build and commit lines.

#include "editor/codelist.h"
#include "editor/editorstate.h"
#include "editor/keytable.h"
#include "platform/apppaths.h"
#include "platform/soundplayer.h"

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
// 3, and the state's title, author and loop.
Song newSong(const EditorState &state);
// The idles box as a number: digits only; anything else (empty, a letter) is no number.
std::optional<int> idlesOf(const std::string &text);
// The signs that take a line from octave `from` to octave `to`: "+" up, "-" down.
std::string octaveSigns(int from, int to);

class Editor {
public:
    Editor(SoundPlayer &sound, AppPaths paths);

    EditorState state;
    CodeList codeList;

    const std::string &currentLine() const { return currentLine_; }
    void setCurrentLine(std::string line) { currentLine_ = std::move(line); }
    // Back to a fresh line at octave 3.
    void resetCurrentLine();
    std::string freshLine() const { return cbx::freshLine(state); }
    // The duration in force becomes the current line's last duration letter (ZZT's default
    // when it has none): a song file keeps no duration of its own.
    void takeDurationFromCurrentLine();
    // The current line queues no note, rest or drum.
    bool currentLineEmpty() const;

    // Text of the idles box ("4" at start-up); verify reads it and may correct it to "0".
    const std::string &idlesText() const { return idlesText_; }
    void setIdlesText(std::string text) { idlesText_ = std::move(text); }

    // A piano key: note text and octave, then playnote with its sound.
    void pressKey(const Key &key);
    // What pressKey writes, without its sound: the window plays key sounds itself, so that
    // none holds it.
    void writeKey(const Key &key);

    // Line builder. playnote plays the sound to its end, then writes the key's note.
    void playnote(const std::string &notename);
    void writeNote();
    void writecode(const std::string &currentnote);
    void addrest();
    void checkoctave();
    void verify();
    // verify's commit, whatever the line's length: the line, its idle line, a fresh line.
    void commitLine();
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
    // Asks "Delete previous project ?"; keeps the answer in state.newProjectAnswer and
    // clears the project on OK.
    // `ask` false: nothing would be lost, so New goes ahead without its question.
    void Fnew(Dialogs &dialogs, bool ask = true);
    void clearProject();
    // Nothing New would take away: the name line alone and a current line without notes.
    bool holdsNothing() const;
    // Every song that replaces the open one (New, each import) comes through here: `lines`
    // (the name line first), a fresh current line, no selection, and untitled, so that Save
    // asks for a name instead of writing the new song over the file the last one came from.
    // Load names the song after its file afterwards.
    void startSong(std::vector<std::string> lines);

    // Start-up: editor defaults, then the name line is appended last by the load step.
    void appendNameLine();
    // Preferences' object name, which every export writes: the name line shows it at once.
    // Not an undo step: the name is a preference, kept in the configuration, not in the song.
    void setObjectName(std::string name);
    // Line 0, when it is a name line ("@..."), made to show the present object name; undo,
    // redo and every song put in place end with it, so no old name comes back into view.
    void followObjectName();

    // The open song: the code list, the current line and its octaves, title, author, loop.
    Song song() const;
    // The song New would start (newSong of the state).
    Song newSong() const { return cbx::newSong(state); }
    // A whole song in place of the open one (a load, each import): every part of it, no
    // line selected, the duration in force taken from its current line (a song keeps none
    // of its own), and untitled; Load names it after its file afterwards. Its name line
    // shows the present object name.
    void applySong(const Song &song);

    const AppPaths &paths() const { return paths_; }
    SoundPlayer &sound() { return *sound_; }

private:
    SoundPlayer *sound_;
    AppPaths paths_;
    std::string currentLine_ = kFreshLine;
    std::string idlesText_ = "4";
};

} // namespace cbx
