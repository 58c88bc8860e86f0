#pragma once
// The composer's keys in turn: a piano key starts its sound and writes its note, and the
// other composing keys (a rest, a duration, Enter ...) take their turn behind it. With Quick
// entry off a note is written once its sound has ended, by a timer: the window goes on
// meanwhile (it paints, the recovery copy is kept) and keys that come are queued in order.

#include "platform/soundplayer.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>

namespace cbx {

class KeyEntry : public QObject {
    Q_OBJECT
public:
    explicit KeyEntry(SoundPlayer &device, QObject *parent = nullptr);

    // On: each note is written as its sound starts, a new key cutting the last sound short.
    bool quickEntry() const { return quickEntry_; }
    void setQuickEntry(bool on) { quickEntry_ = on; }

    // A piano key: its sound when its turn comes, then `write` (at once with Quick entry on
    // or without a sound, else when the sound has ended).
    void key(const std::string &wavPath, std::function<void()> write);
    // Any other composing key: run now, or in its turn behind the notes still sounding.
    void then(std::function<void()> step);
    // Writes every waiting note now, in order, for a command about to use the song (New,
    // Load, Save, Undo, quitting ...). The sound playing plays on; the ones not yet started
    // are not heard. Nothing while a step of ours is being carried out.
    void settle();
    // Notes or steps still to come.
    bool waiting() const { return pending_ || !queue_.empty(); }
    std::size_t waitingCount() const { return queue_.size() + (pending_ ? 1 : 0); }

signals:
    // waiting() changed.
    void waitingChanged(bool waiting);

private:
    struct Step {
        std::string sound; // empty: no sound
        std::function<void()> run;
    };
    void next();
    void soundEnded();
    void tellWaiting();

    SoundPlayer &device_;
    bool quickEntry_ = true;
    std::deque<Step> queue_;
    std::function<void()> pending_; // the note whose sound plays
    QTimer soundTimer_;
    bool busy_ = false;
    bool toldWaiting_ = false;
};

} // namespace cbx
