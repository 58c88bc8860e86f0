/*
 * Plays nothing: samples count as heard at the rate the steady clock runs since the last start().
 */
#include "platform/audiooutput.h"

#include "zzt/music/pitch.h"

#include <algorithm>

namespace cbx {

Status ClockAudioOutput::start() {
    start_ = std::chrono::steady_clock::now();
    startWritten_ = written_;
    return {};
}

std::int64_t ClockAudioOutput::played() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const auto samples =
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * music::kSampleRate / 1000000;
    // Capped at what was written: 1000 samples written and a second gone give 1000, not 44,100.
    return std::min<std::int64_t>(startWritten_ + samples, written_);
}

} // namespace cbx
