#pragma once
// A MIDI keyboard on the piano: each note-on clicks the piano key of its pitch, the sustain
// pedal writes a rest, and the key is shown held while the note is. The notes are taken on
// the window's thread in the order they came, one after another, and never more than a
// person plays (see NoteQueue): a flood of messages costs the window next to nothing.

#include "editor/keytable.h"
#include "midiin/midiinput.h"
#include "midiin/midinotes.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <bitset>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace cbx::midiin {

// What a note does in the window; each is what the matching click does. Key and rest say
// false when the window left the note out (too many still waiting to be written).
struct MidiKeyboardCommands {
    std::function<bool(const Key &)> key;              // a click on the piano key
    std::function<bool()> rest;                        // "X"
    std::function<void(const Key &, bool down)> light; // shown held, or let go
    std::function<void(const QString &)> status;       // one line for the user
};

class MidiKeyboard : public QObject {
    Q_OBJECT
public:
    explicit MidiKeyboard(MidiKeyboardCommands commands, QObject *parent = nullptr);
    ~MidiKeyboard() override;

    // Opens the input (`only` one system when given) away from the window's thread and
    // returns at once; the status line says what came of it, and again whenever it changes
    // (a JACK server started later, stopped, back). Never an error box, never fatal.
    void start(const MidiSystem *only = nullptr);
    // The port is there now.
    bool running() const { return state_.on; }
    MidiInput *input() { return input_.get(); }

    const MidiPortChoice &choice() const { return choice_; }
    void setChoice(MidiPortChoice choice);
    // The ports present now (empty without input).
    std::vector<MidiPort> ports() const;

    // What came in, as if from the input: from any thread.
    void take(const std::vector<std::uint8_t> &message);
    // How many messages came so far, of any kind.
    std::size_t messagesTaken() const { return taken_.load(); }
    // Notes and rests left out because they came faster than anyone plays.
    std::size_t notesDropped() const;

signals:
    // Ports came or went (a keyboard plugged in or out).
    void portsChanged();

private:
    void carryOut();
    void stateChanged(const MidiState &state);

    MidiKeyboardCommands commands_;
    std::unique_ptr<MidiInput> input_;
    MidiPortChoice choice_;
    MidiState state_;
    bool told_ = false; // a state came since start()
    std::atomic<std::size_t> taken_{0};
    // Shared with the input's threads.
    mutable std::mutex lock_;
    MidiMessages messages_;
    NoteQueue queue_;
    std::bitset<kKeyCount> held_; // keys down on the keyboard
    bool posted_ = false;         // a carryOut is on its way to the window's thread
    // The window's thread only.
    std::bitset<kKeyCount> shown_;
    bool busy_ = false, again_ = false;
};

} // namespace cbx::midiin
