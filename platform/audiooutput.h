#pragma once
// Where a song's samples go: the sound device, or a clock when there is none.

#include "common/result.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace cbx {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Fails, saying why, when there is no sound.
    virtual Status start() = 0;
    virtual void write(const std::int16_t *samples, std::size_t count) = 0;
    // Samples heard so far (44,100 a second).
    virtual std::int64_t played() const = 0;
    virtual std::int64_t written() const = 0;
    virtual void stop() = 0;
};

// No sound: the samples are "heard" as the wall clock runs.
class ClockAudioOutput : public AudioOutput {
public:
    Status start() override;
    void write(const std::int16_t *, std::size_t count) override { written_ += static_cast<std::int64_t>(count); }
    std::int64_t played() const override;
    std::int64_t written() const override { return written_; }
    void stop() override {}

private:
    std::chrono::steady_clock::time_point start_;
    std::int64_t written_ = 0;
    std::int64_t startWritten_ = 0; // what was written before the last start
};

} // namespace cbx
