/*
 * Turns simulator ticks into 16-bit samples on demand. read() renders whole ticks into pending_
 * until enough samples wait there or the song has ended, then converts what was asked for. A tick
 * is about 2422 samples, so the surplus stays for the next call.
 */
#include "zzt/music/songstream.h"

#include "zzt/music/pitch.h"

#include <algorithm>
#include <cmath>

namespace cbx::music {

SongStream::SongStream(const std::vector<std::string> &lines, SimOptions options, float amplitude)
    : sim_(lines, options), synth_(amplitude) {}

void SongStream::renderTick() {
    // Read before step(), which moves now() on to the next tick.
    const std::int64_t tick = sim_.now();
    const TickSound sound = sim_.step();
    const double from = tickToSample(tick), to = tickToSample(tick + 1);
    if (sim_.finished()) {
        // The song ends on the tick its last sound ends.
        synth_.silence(from, from);
        synth_.finish(pending_);
        flushed_ = true;
        return;
    }
    if (!sound.on || sound.note == kRestByte) {
        synth_.silence(from, to);
    } else if (isDrum(sound.note)) {
        // The drum sounds at the start of its slot, inside the timer tick, then silence.
        const int digit = sound.note - kDrumByte;
        // Later ticks of a long drum slot are silent, as are digits of 10 and up, which the table
        // does not hold.
        if (sound.started && digit < 10)
            synth_.drum(from, to, drumTable()[static_cast<std::size_t>(digit)]);
        else
            synth_.silence(from, to);
    } else {
        synth_.tone(from, to, noteFrequency(sound.note));
    }
}

std::size_t SongStream::read(std::vector<std::int16_t> &out, std::size_t count) {
    while (pending_.size() - pendingPos_ < count && !flushed_) {
        // Samples already read are erased only once more than 65536 have built up, to avoid
        // shifting the buffer on every tick.
        if (pendingPos_ > (1u << 16)) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_));
            pendingPos_ = 0;
        }
        renderTick();
        if (!flushed_) synth_.take(pending_);
    }
    // Fewer than count samples come back only once the song has ended.
    const std::size_t n = std::min(count, pending_.size() - pendingPos_);
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const float v = std::clamp(pending_[pendingPos_ + i], -1.0f, 1.0f) * 32767.0f;
        out.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    pendingPos_ += n;
    position_ += static_cast<std::int64_t>(n);
    return n;
}

} // namespace cbx::music
