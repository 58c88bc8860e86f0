/*
 * Turns key presses in one window into composing commands, through an event filter on the whole
 * application. A press must pass a chain of refusals (another window, a popup, a text box, a
 * control that claims the key) before its action joins a queue that runs in order. Alongside,
 * held_ remembers which computer key lit which piano key, so that the key's release or the
 * window's deactivation puts out just what was lit. Keys in heldBefore_ are swallowed until a real
 * release removes them.
 */
#include "editor/ui/pianokeys.h"

#include "editor/pckeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <utility>

namespace cbx {

PianoKeys::PianoKeys(QWidget &window, KeyboardCommands commands, QObject *parent)
    : QObject(parent), window_(window), commands_(std::move(commands)), octave_(kStartKeyboardOctave) {
    // On the application, so that the code list's own key handling (type-ahead search,
    // Space) does not take the keys first.
    qApp->installEventFilter(this);
    // On other platforms guardMs_ stays 0, which switches off the time test in eventFilter until
    // setHeldKeyGuard sets a value.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) guardMs_ = kHeldKeyGuardMs;
}

PianoKeys::~PianoKeys() {
    // qApp is null once the application object is gone.
    if (qApp) qApp->removeEventFilter(this);
}

// Clamps before comparing, so a step past either end changes nothing and emits nothing. Keys
// already lit are not touched: held_ keeps the Key itself, not a letter to look up again in the
// new octave.
void PianoKeys::setOctave(int octave) {
    octave = clampKeyboardOctave(octave);
    if (octave == octave_) return;
    octave_ = octave;
    emit octaveChanged(octave_);
}

namespace {
bool isTextBox(QWidget *w) {
    if (!w) return false;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
        qobject_cast<QAbstractSpinBox *>(w))
        return true;
    // A combo box that only offers a list takes no text, so notes can still be played while it has
    // the focus.
    auto *combo = qobject_cast<QComboBox *>(w);
    return combo && combo->isEditable();
}
} // namespace

bool PianoKeys::textBoxHasFocus() const { return isTextBox(QApplication::focusWidget()); }

bool PianoKeys::windowHasTheKeyboard() const {
    // A menu, a popup or another window takes its own keys: none of them is a note.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
    if (QApplication::activeWindow() != &window_) return false;
    return !qobject_cast<QMenuBar *>(QApplication::focusWidget());
}

// The piano key for a letter or digit at the current octave, or null. Shift is let through; a
// keypad digit counts as a digit because the mask drops the keypad modifier.
const Key *PianoKeys::pianoKeyOf(const QKeyEvent &event) const {
    const Qt::KeyboardModifiers mods =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return nullptr;
    const int key = event.key();
    if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) return nullptr;
    return pianoKeyFor(static_cast<char>(key), octave_);
}

void PianoKeys::releaseAll() {
    // The map is emptied before the callbacks run, so one that leads back here finds nothing left
    // to release.
    const auto held = std::exchange(held_, {});
    for (const auto &[code, key] : held)
        if (commands_.hold) commands_.hold(*key, false);
}

// An empty result lets the key go on to its widget; a non-empty one makes eventFilter consume it.
// A command left unset is returned as an empty function, so its key passes through too.
std::function<void()> PianoKeys::bindingFor(const QKeyEvent &event) {
    const Qt::KeyboardModifiers mods =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event.key();
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Up: return commands_.tempoUp;
        case Qt::Key_Down: return commands_.tempoDown;
        case Qt::Key_R: return commands_.record;
        default: return {};
        }
    }
    if (mods == Qt::AltModifier) {
        static const char letters[] = "TSIQHW";
        if (key >= Qt::Key_1 && key <= Qt::Key_6) {
            // Alt+1 gives index 0, 'T'; Alt+4 gives index 3, 'Q'.
            const char letter = letters[key - Qt::Key_1];
            return [this, letter] { commands_.duration(letter); };
        }
        return {};
    }
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return {};
    switch (key) {
    case Qt::Key_Space: return commands_.rest;
    case Qt::Key_Backspace: return commands_.discard;
    case Qt::Key_Return:
    case Qt::Key_Enter: return commands_.commit;
    // octave_ is read when the action runs, so two waiting presses of Page Up raise it twice.
    case Qt::Key_PageUp: return [this] { setOctave(octave_ + 1); };
    case Qt::Key_PageDown: return [this] { setOctave(octave_ - 1); };
    default: break;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        const char c = static_cast<char>(key); // Qt's codes for these are their ASCII
        // The note is looked up now, not when the action runs: a note that waits in the queue
        // keeps the octave it was pressed in.
        if (const Key *k = pianoKeyFor(c, octave_)) return [this, k] { commands_.key(*k); };
        if (pianoKeyFor(c, kLowestKeyboardOctave) || pianoKeyFor(c, kStartKeyboardOctave))
            return [] {}; // a piano key outside the piano at this octave: nothing
    }
    return {};
}

// Returning true consumes the event; false passes it on, as is done for releases and activation
// changes even after acting on them.
bool PianoKeys::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &window_ && event->type() == QEvent::WindowDeactivate) {
        releaseAll(); // its key-up goes elsewhere now
        return false;
    }
    if (watched == &window_ && event->type() == QEvent::WindowActivate) {
        activated_.start();
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto *release = static_cast<QKeyEvent *>(event);
        // Where the system repeats a key as release and press pairs, the repeated release must not
        // end the guard; only the real one does.
        if (!release->isAutoRepeat()) heldBefore_.erase(release->key());
        const auto lit = held_.find(release->key());
        // No focus or window test here: a key lit earlier must go out even if the focus has since
        // moved to a text box.
        if (lit == held_.end() || release->isAutoRepeat()) return false;
        const Key *key = lit->second;
        held_.erase(lit);
        if (commands_.hold) commands_.hold(*key, false);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Qt also delivers the press to a QWindow, which is no QWidget and is passed over here.
    if (!widget || widget->window() != &window_ || !window_.isEnabled()) return false;
    if (!windowHasTheKeyboard() || textBoxHasFocus() || isTextBox(widget)) return false;
    auto *press = static_cast<QKeyEvent *>(event);
    std::function<void()> action = bindingFor(*press);
    if (!action) return false;
    // A control that claims the key for itself (as shortcuts are claimed) gets it, and a
    // button reached by Tab is pressed by Space.
    if (QWidget *focus = QApplication::focusWidget()) {
        if (press->key() == Qt::Key_Space && qobject_cast<QAbstractButton *>(focus)) return false;
        QKeyEvent probe(QEvent::ShortcutOverride, press->key(), press->modifiers(), press->text());
        // Key events start out accepted, so the probe is ignored first; if it comes back accepted,
        // the control wants the key. The probe passes through this filter as well, but is no
        // KeyPress and goes straight on.
        probe.ignore();
        QCoreApplication::sendEvent(focus, &probe);
        if (probe.isAccepted()) return false;
    }
    // Tested after the probe, so that a control which claims the key still gets its repeats.
    if (press->isAutoRepeat()) return true; // one press, one note
    // With a guard of 150, a press 40 ms after activation is marked and stays silent until let go;
    // one at 150 ms plays.
    if (guardMs_ > 0 && activated_.isValid() && activated_.elapsed() < guardMs_) heldBefore_.insert(press->key());
    if (heldBefore_.count(press->key())) return true; // held since before: no note of ours
    // Lights at once, even if the note itself has to wait. Space and the other command keys yield
    // no piano key here.
    if (const Key *key = pianoKeyOf(*press); key && !held_.count(press->key())) {
        held_[press->key()] = key;
        if (commands_.hold) commands_.hold(*key, true);
    }
    waiting_.push_back(std::move(action));
    // An action that lets events run can bring a second press in here; it only queues, and the
    // outer loop below carries it out after the current action returns.
    if (busy_) return true;
    busy_ = true;
    while (!waiting_.empty()) {
        std::function<void()> next = std::move(waiting_.front());
        waiting_.pop_front();
        next();
    }
    busy_ = false;
    return true;
}

} // namespace cbx
