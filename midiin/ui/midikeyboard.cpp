#include "midiin/ui/midikeyboard.h"

#include <QMetaObject>

namespace cbx::midiin {

MidiKeyboard::MidiKeyboard(MidiKeyboardCommands commands, QObject *parent)
    : QObject(parent), commands_(std::move(commands)) {
    watch_.setInterval(2000);
    connect(&watch_, &QTimer::timeout, this, &MidiKeyboard::refreshPorts);
}

MidiKeyboard::~MidiKeyboard() {
    // The input's thread may still be calling in: it goes first.
    input_.reset();
}

void MidiKeyboard::start(const MidiSystem *only) {
    auto opened = MidiInput::open(
        [this](std::vector<std::uint8_t> message) {
            // From RtMidi's thread to the window's, in order.
            QMetaObject::invokeMethod(
                this, [this, m = std::move(message)]() mutable { take(std::move(m)); }, Qt::QueuedConnection);
        },
        only);
    if (!opened) {
        commands_.status(QStringLiteral("MIDI input is off: ") + QString::fromStdString(opened.message()) +
                         QStringLiteral("."));
        return;
    }
    input_ = std::move(*opened);
    lastPorts_.clear();
    refreshPorts();
    watch_.start();
    commands_.status(QStringLiteral("MIDI input: port \"") + QString::fromLatin1(kPortName) + QStringLiteral("\" on ") +
                     QString::fromLatin1(input_->systemName()) + QStringLiteral("."));
}

void MidiKeyboard::setChoice(MidiPortChoice choice) {
    choice_ = std::move(choice);
    lastPorts_.clear();
    refreshPorts();
}

std::vector<MidiPort> MidiKeyboard::ports() const { return input_ ? input_->ports() : std::vector<MidiPort>{}; }

void MidiKeyboard::refreshPorts() {
    if (!input_) return;
    const std::vector<MidiPort> present = input_->ports();
    std::vector<std::string> names;
    std::set<std::string> wanted;
    for (const MidiPort &port : present) {
        names.push_back(port.raw);
        if (choice_.wants(port)) wanted.insert(port.name);
    }
    // Also when nothing came or went: a connection the system refused is tried again.
    input_->connectTo(wanted);
    if (names == lastPorts_) return;
    lastPorts_ = names;
    emit portsChanged();
}

void MidiKeyboard::take(std::vector<std::uint8_t> message) {
    ++taken_;
    waiting_.push_back(std::move(message));
    if (!busy_) carryOut();
}

// One message at a time: a command carried out may let the window's events run (a dialog),
// and a note that comes meanwhile must not overtake the one before.
void MidiKeyboard::carryOut() {
    busy_ = true;
    while (!waiting_.empty()) {
        const std::vector<std::uint8_t> message = std::move(waiting_.front());
        waiting_.pop_front();
        const MidiAction action = messages_.take(message);
        switch (action.kind) {
        case MidiAction::Kind::Key:
            // A click lets its button up at the end: the key is shown held after it.
            commands_.key(*action.key);
            commands_.light(*action.key, true);
            break;
        case MidiAction::Kind::Release: commands_.light(*action.key, false); break;
        case MidiAction::Kind::Rest: commands_.rest(); break;
        case MidiAction::Kind::OutsideThePiano: commands_.status(QStringLiteral("outside the piano")); break;
        case MidiAction::Kind::Nothing: break;
        }
    }
    busy_ = false;
}

} // namespace cbx::midiin
