#pragma once
// A MIDI keyboard on the piano: each note-on clicks the piano key of its pitch, the sustain
// pedal writes a rest, and the key is shown held while the note is. The notes are taken on
// the window's thread in the order they came, one after another.

#include "editor/keytable.h"
#include "midiin/midiinput.h"
#include "midiin/midinotes.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cbx::midiin {

// What a note does in the window; each is what the matching click does.
struct MidiKeyboardCommands {
    std::function<void(const Key &)> key;              // a click on the piano key
    std::function<void()> rest;                        // "X"
    std::function<void(const Key &, bool down)> light; // shown held, or let go
    std::function<void(const QString &)> status;       // one line for the user
};

class MidiKeyboard : public QObject {
    Q_OBJECT
public:
    explicit MidiKeyboard(MidiKeyboardCommands commands, QObject *parent = nullptr);
    ~MidiKeyboard() override;

    // Opens the input (`only` one system when given); says in the status line when there is
    // none. Never an error box, never fatal.
    void start(const MidiSystem *only = nullptr);
    bool running() const { return input_ != nullptr; }
    MidiInput *input() { return input_.get(); }

    const MidiPortChoice &choice() const { return choice_; }
    void setChoice(MidiPortChoice choice);
    // The ports present now (empty without input).
    std::vector<MidiPort> ports() const;

    // What came in, as if from the input (for the input's thread and for tests).
    void take(std::vector<std::uint8_t> message);
    // How many messages came so far, of any kind.
    std::size_t messagesTaken() const { return taken_; }

signals:
    // Ports came or went (a keyboard plugged in or out).
    void portsChanged();

private:
    void carryOut();
    void refreshPorts();

    MidiKeyboardCommands commands_;
    std::unique_ptr<MidiInput> input_;
    MidiMessages messages_;
    MidiPortChoice choice_;
    std::deque<std::vector<std::uint8_t>> waiting_;
    bool busy_ = false;
    std::size_t taken_ = 0;
    QTimer watch_; // looks for ports plugged in or out, every two seconds
    std::vector<std::string> lastPorts_;
};

} // namespace cbx::midiin
