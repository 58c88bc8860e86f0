#include "zzt/music/musicqueue.h"

namespace cbx::music {

MusicQueue::Outcome MusicQueue::queue(int priority, const std::string &bytes, int origin) {
    const bool accepted =
        !playing_ || (priority >= priority_ && priority_ != kMusicPriority) || priority == kMusicPriority;
    if (!accepted) return Outcome::Rejected;
    Outcome outcome;
    if (priority >= 0 || !playing_) {
        // A sound effect, or anything onto a silent speaker, replaces the buffer and
        // starts on the next tick.
        priority_ = priority;
        buffer_ = bytes;
        origins_.assign(bytes.size(), origin);
        pos_ = 0;
        countdown_ = 1;
        outcome = Outcome::Replaced;
    } else {
        buffer_.erase(0, pos_);
        origins_.erase(origins_.begin(), origins_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
        if (buffer_.size() + bytes.size() <= kQueueRoom) {
            buffer_ += bytes;
            origins_.insert(origins_.end(), bytes.size(), origin);
            outcome = Outcome::Appended;
        } else {
            outcome = Outcome::Dropped; // the whole statement, silently
        }
    }
    playing_ = true;
    return outcome;
}

MusicQueue::Started MusicQueue::tick() {
    Started s;
    if (!playing_) return s;
    // A byte countdown: a duration of 0 wraps and lasts 256 ticks.
    --countdown_;
    if (countdown_ != 0) return s;
    if (pos_ + 2 > buffer_.size()) {
        playing_ = false;
        return s;
    }
    s.started = true;
    s.note = static_cast<std::uint8_t>(buffer_[pos_]);
    s.origin = origins_[pos_];
    s.duration = static_cast<std::uint8_t>(buffer_[pos_ + 1]);
    pos_ += 2;
    countdown_ = s.duration;
    return s;
}

void MusicQueue::clear() {
    buffer_.clear();
    origins_.clear();
    pos_ = 0;
    countdown_ = 0;
    playing_ = false;
    priority_ = kMusicPriority;
}

} // namespace cbx::music
