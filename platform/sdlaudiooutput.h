#pragma once
// The sound device for a song's samples, through SDL2's audio queue.

#include "platform/audiooutput.h"

#include <cstdint>

namespace cbx {

// SDL2 audio through its queue, 44,100 Hz 16-bit mono.
class SdlAudioOutput : public AudioOutput {
public:
    ~SdlAudioOutput() override;
    Status start() override;
    void write(const std::int16_t *samples, std::size_t count) override;
    std::int64_t played() const override;
    std::int64_t written() const override { return written_; }
    void stop() override;

private:
    std::uint32_t device_ = 0;
    bool initialised_ = false;
    std::int64_t written_ = 0;
};

} // namespace cbx
