/*
 * Carries MIDI messages from the input's threads to the window's commands. take() decodes and
 * queues them under lock_ and posts a single carryOut(), which empties the queue on the window's
 * thread, runs the commands, then brings the keys shown in line with the keys held. State and port
 * changes are posted across in the same way. start() replaces the input and hands the new one the
 * port choice kept here.
 */
#include "midiin/ui/midikeyboard.h"

#include <QMetaObject>

#include <cstdio>

namespace cbx::midiin {

namespace {
// Works on addresses, so `key` must be the table's own element; a copy of it would give a
// meaningless index.
std::size_t indexOf(const Key &key) { return static_cast<std::size_t>(&key - keyTable().data()); }
} // namespace

MidiKeyboard::MidiKeyboard(MidiKeyboardCommands commands, QObject *parent)
    : QObject(parent), commands_(std::move(commands)) {}

// Left to member order, input_ would outlive lock_ and queue_, which its threads use through
// take().
MidiKeyboard::~MidiKeyboard() {
    // The input's threads may still be calling in: they go first.
    input_.reset();
}

void MidiKeyboard::start(const MidiSystem *only) {
    input_.reset();
    state_ = {};
    told_ = false;
    MidiInput::Answers answers;
    answers.receive = [this](std::vector<std::uint8_t> message) { take(message); };
    answers.state = [this](const MidiState &state) {
        // The state is copied into the posted call, which may run after this callback has
        // returned.
        QMetaObject::invokeMethod(
            this, [this, state] { stateChanged(state); }, Qt::QueuedConnection);
    };
    answers.portsChanged = [this] {
        QMetaObject::invokeMethod(this, &MidiKeyboard::portsChanged, Qt::QueuedConnection);
    };
    input_ = std::make_unique<MidiInput>(std::move(answers), only);
    input_->follow(choice_);
}

void MidiKeyboard::stateChanged(const MidiState &state) {
    const bool first = !told_;
    told_ = true;
    state_ = state;
    if (state.on) {
        commands_.status(QStringLiteral("MIDI input: port \"") + QString::fromLatin1(kPortName) +
                         QStringLiteral("\" on ") + QString::fromLatin1(nameOf(state.system)) + QStringLiteral("."));
        return;
    }
    const QString text =
        QStringLiteral("MIDI input is off: ") + QString::fromStdString(state.why) + QStringLiteral(".");
    commands_.status(text);
    // One line for a user who started the program from a terminal, in place of the MIDI
    // libraries' own (kept quiet).
    if (first) std::fprintf(stderr, "cantobox: %s\n", text.toLocal8Bit().constData());
}

void MidiKeyboard::setChoice(MidiPortChoice choice) {
    choice_ = std::move(choice);
    if (input_) input_->follow(choice_);
}

std::vector<MidiPort> MidiKeyboard::ports() const {
    return input_ && running() ? input_->ports() : std::vector<MidiPort>{};
}

std::size_t MidiKeyboard::notesDropped() const {
    const std::lock_guard hold(lock_);
    return queue_.dropped();
}

void MidiKeyboard::take(const std::vector<std::uint8_t> &message) {
    taken_.fetch_add(1);
    const std::lock_guard hold(lock_);
    const MidiAction action = messages_.take(message);
    switch (action.kind) {
    case MidiAction::Kind::Nothing: return;
    // Releases skip the queue and cost no token, so a flood cannot leave a key shown as held.
    case MidiAction::Kind::Release: held_.reset(indexOf(*action.key)); break;
    case MidiAction::Kind::Key: held_.set(indexOf(*action.key)); [[fallthrough]];
    case MidiAction::Kind::Rest:
    case MidiAction::Kind::OutsideThePiano: queue_.push(action, NoteQueue::Clock::now()); break;
    }
    // One call on its way at a time, however many messages come meanwhile.
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(this, &MidiKeyboard::carryOut, Qt::QueuedConnection);
}

// A command carried out may let the window's events run (a dialog): a note that comes
// meanwhile waits, so that it never overtakes the one before.
void MidiKeyboard::carryOut() {
    if (busy_) {
        // posted_ stays set here; the outer loop's next pass clears it and takes the waiting
        // actions.
        again_ = true;
        return;
    }
    busy_ = true;
    do {
        again_ = false;
        std::vector<MidiAction> actions;
        std::bitset<kKeyCount> held;
        {
            // Clearing posted_ in the same hold that empties the queue means a later message posts
            // a new call. The lock ends before the commands run, so a dialog opened by one does
            // not block take().
            const std::lock_guard hold(lock_);
            actions = queue_.take();
            held = held_;
            posted_ = false;
        }
        std::size_t leftOut = 0;
        for (const MidiAction &action : actions) {
            switch (action.kind) {
            case MidiAction::Kind::Key:
                leftOut += !commands_.key(*action.key);
                shown_.reset(indexOf(*action.key)); // a click lets its button up at the end
                break;
            case MidiAction::Kind::Rest: leftOut += !commands_.rest(); break;
            case MidiAction::Kind::OutsideThePiano: commands_.status(QStringLiteral("outside the piano")); break;
            default: break;
            }
        }
        // A key clicked above and still held has shown_ false and held true, so it is lit again;
        // one pressed and released before this pass is false in both and needs no call.
        for (std::size_t i = 0; i < held.size(); ++i)
            if (held[i] != shown_[i]) {
                commands_.light(keyTable()[i], held[i]);
                shown_[i] = held[i];
            }
        bool flood = false;
        {
            const std::lock_guard hold(lock_);
            for (; leftOut > 0; --leftOut) queue_.leftOut(NoteQueue::Clock::now());
            // Also covers actions push() dropped in take(), where its result is ignored.
            flood = queue_.floodBegan();
        }
        if (flood)
            commands_.status(QStringLiteral("MIDI input: notes came faster than anyone plays; some were left out."));
    } while (again_);
    busy_ = false;
}

} // namespace cbx::midiin
