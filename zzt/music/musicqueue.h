#pragma once
// ZZT's one sound queue and its timer-tick handler.

#include <cstdint>
#include <string>
#include <vector>

namespace cbx::music {

inline constexpr int kMusicPriority = -1;
inline constexpr std::size_t kQueueRoom = 254; // what remains + new bytes must not exceed it

class MusicQueue {
public:
    enum class Outcome { Replaced, Appended, Dropped, Rejected };

    // Queues an encoded statement. `origin` is kept with each of its pairs (the code line
    // it came from), so a sounding note can be traced back.
    Outcome queue(int priority, const std::string &bytes, int origin);

    // What one timer tick started: nothing (the current sound goes on), or a new pair.
    struct Started {
        bool started = false;
        std::uint8_t note = 0;
        std::uint8_t duration = 0;
        int origin = -1;
    };
    // One timer tick. When the current sound ends and nothing is left, playing() turns false.
    Started tick();

    bool playing() const { return playing_; }
    std::size_t waitingBytes() const { return buffer_.size() - pos_; }
    void clear();

private:
    std::string buffer_;
    std::vector<int> origins_; // per byte
    std::size_t pos_ = 0;
    std::uint8_t countdown_ = 0;
    bool playing_ = false;
    int priority_ = kMusicPriority;
};

} // namespace cbx::music
