#include "editor/ui/keyentry.h"

#include <utility>

namespace cbx {

namespace {
// Marks the queue busy for a scope: a key that comes meanwhile (a step's dialog lets the
// window's events run) waits its turn instead of overtaking. A step that throws leaves the
// queue usable.
class Busy {
public:
    explicit Busy(bool &flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    bool &flag_;
};
} // namespace

KeyEntry::KeyEntry(SoundPlayer &device, QObject *parent) : QObject(parent), device_(device) {
    soundTimer_.setSingleShot(true);
    // The next note follows the end of a sound closely: a coarse timer could be late by
    // a twentieth of its interval.
    soundTimer_.setTimerType(Qt::PreciseTimer);
    connect(&soundTimer_, &QTimer::timeout, this, &KeyEntry::soundEnded);
}

void KeyEntry::key(const std::string &wavPath, std::function<void()> write) {
    queue_.push_back({wavPath, std::move(write)});
    next();
    tellWaiting();
}

void KeyEntry::then(std::function<void()> step) {
    queue_.push_back({std::string(), std::move(step)});
    next();
    tellWaiting();
}

void KeyEntry::tellWaiting() {
    if (busy_ || waiting() == toldWaiting_) return;
    toldWaiting_ = waiting();
    emit waitingChanged(toldWaiting_);
}

void KeyEntry::next() {
    if (busy_) return;
    Busy busy(busy_);
    while (!pending_ && !queue_.empty()) {
        Step step = std::move(queue_.front());
        queue_.pop_front();
        if (!step.sound.empty()) {
            const std::chrono::milliseconds length = device_.playAsync(step.sound);
            if (!quickEntry_ && length.count() > 0) {
                pending_ = std::move(step.run);
                soundTimer_.start(length);
                return;
            }
        }
        if (step.run) step.run();
    }
}

void KeyEntry::soundEnded() {
    {
        Busy busy(busy_);
        if (std::function<void()> write = std::exchange(pending_, nullptr)) write();
    }
    next();
    tellWaiting();
}

void KeyEntry::settle() {
    if (busy_) return;
    {
        Busy busy(busy_);
        soundTimer_.stop();
        if (std::function<void()> write = std::exchange(pending_, nullptr)) write();
        while (!queue_.empty()) {
            Step step = std::move(queue_.front());
            queue_.pop_front();
            if (step.run) step.run();
        }
    }
    tellWaiting();
}

} // namespace cbx
