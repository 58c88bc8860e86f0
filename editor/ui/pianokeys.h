#pragma once
// The computer keyboard on the main window: letter and digit rows play the piano, and a
// few keys stand for the composing buttons. Taken only while the main window itself has
// the focus (no menu, popup or other window open) and no text box has it.

#include "editor/keytable.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <set>

class QKeyEvent;
class QWidget;

namespace cbx {

// What the keys stand for; each is what a click on the matching control does.
struct KeyboardCommands {
    std::function<void(const Key &)> key; // a piano key
    std::function<void()> rest;           // "X"
    std::function<void()> discard;        // "DEL"
    std::function<void()> commit;         // a click on the current line
    std::function<void(char)> duration;   // T S I Q H W
    std::function<void()> tempoUp, tempoDown, record;
    // A piano key's computer key went down (true) or up (false): the key lights meanwhile.
    std::function<void(const Key &, bool)> hold;
};

class PianoKeys : public QObject {
    Q_OBJECT
public:
    // Watches the key presses meant for `window` (and its children).
    PianoKeys(QWidget &window, KeyboardCommands commands, QObject *parent = nullptr);
    ~PianoKeys() override;

    int octave() const { return octave_; } // the lower row's octave
    void setOctave(int octave);

    // The action a key press stands for; empty when it is none of ours.
    std::function<void()> bindingFor(const QKeyEvent &event);

    // A key already held when the window became active (the q that closed another program,
    // say) repeats into it; the system's repeat of a press the window never saw is not
    // marked as one. So a key pressed within `ms` of the activation is taken for such a
    // key and left alone until it is let go. On by default where the system repeats keys
    // so (X11); 0 turns it off.
    void setHeldKeyGuard(int ms) { guardMs_ = ms; }
    static constexpr int kHeldKeyGuardMs = 150;

signals:
    void octaveChanged(int octave);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool textBoxHasFocus() const;
    bool windowHasTheKeyboard() const;
    const Key *pianoKeyOf(const QKeyEvent &event) const;
    void releaseAll();

    QWidget &window_;
    KeyboardCommands commands_;
    int octave_;
    // Presses that come while one is being carried out (a command's dialog lets the window's
    // events run) wait their turn.
    std::deque<std::function<void()>> waiting_;
    bool busy_ = false;
    std::map<int, const Key *> held_; // computer key code -> the piano key it lit
    int guardMs_ = 0;
    QElapsedTimer activated_;
    std::set<int> heldBefore_; // key codes held down since before the window was active
};

} // namespace cbx
