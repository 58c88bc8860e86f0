#pragma once
// Editing the song as notes: each edit rewrites only the #PLAY statements it touches, with
// fresh octave signs, and keeps every line within the room a line may have by splitting
// it into #PLAY lines. What cannot stay exact is refused and nothing changes.

#include "convert/midiimport.h"
#include "roll/rollsong.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {
class Editor;
class SongWriter;
} // namespace cbx

namespace cbx::roll {

// An edit worked out from the song as it is: what it writes (run it as an edit of the song
// document), or why it is refused.
struct EditOutcome {
    std::optional<std::string> refusal;       // nothing to write
    std::vector<NoteRef> selection;           // the notes to select afterwards
    std::function<void(SongWriter &)> change; // the writing, when not refused
};

// Where new notes go: before or after a note (after its tempo rests); a ref whose line is
// the current line and whose sound is past its last sound appends to it.
struct InsertPlace {
    NoteRef ref;
    bool after = true;
};

// The game clock start a split is checked with.
struct EditContext {
    int start = music::kDefaultStart;
};

EditOutcome shiftPitch(const Editor &editor, const std::vector<NoteRef> &notes, int semitones,
                       EditContext context = {});
EditOutcome setDuration(const Editor &editor, const std::vector<NoteRef> &notes, char letter, EditContext context = {});
EditOutcome toggleDot(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context = {});
EditOutcome toggleTriplet(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context = {});
// `follow` is selected afterwards (where it went), when given.
EditOutcome deleteNotes(const Editor &editor, const std::vector<NoteRef> &notes, std::optional<NoteRef> follow,
                        EditContext context = {});
EditOutcome insertSounds(const Editor &editor, InsertPlace where, const std::vector<Sound> &sounds,
                         EditContext context = {});

// Runs the outcome's change as the edit `name` (joining one that runs); false when refused.
bool apply(Editor &editor, const EditOutcome &outcome, std::string_view name);

// Chords as ZZT musicians write them. In each line, notes chosen one after another (each
// with its tempo rests; a note not chosen or a drum ends the run) are one chord lasting
// their whole time, the last note's tempo rests kept after it.
// "Make arpeggio": its pitches one tick each (T), in turn, lowest first (or as `order`
// says), for all that time.
EditOutcome makeArpeggio(const Editor &editor, const std::vector<NoteRef> &notes,
                         ArpeggioOrder order = ArpeggioOrder::Up, EditContext context = {});
// "Alternate": its highest and lowest pitches in turn, tick by tick, the highest first.
EditOutcome alternateNotes(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context = {});
// "Hold as one note", the way back: each arpeggio among the chosen notes (a cycle of
// pitches over and over, or one pitch repeated) becomes the first of its cycle, held for
// its whole time.
EditOutcome holdAsOneNote(const Editor &editor, const std::vector<NoteRef> &notes, EditContext context = {});

// The notes with their tempo rests, in order, as copy keeps them.
std::vector<Sound> copySounds(const Editor &editor, const std::vector<NoteRef> &notes);
// The duration the current line's next note gets.
Duration currentDuration(const Editor &editor);
// A note as a piano key writes it: with the duration in force and the tempo rests.
std::vector<Sound> keyNote(const Editor &editor, int pitch);
std::vector<Sound> drumNote(const Editor &editor, int drum);
// Where the last sound of the song is: appending there goes on at the end of the music.
InsertPlace endOfSong(const Editor &editor);

} // namespace cbx::roll
