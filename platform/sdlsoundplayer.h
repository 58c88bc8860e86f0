#pragma once
#include "platform/soundplayer.h"

#include <string>

namespace cbx {

// Plays .wav files through SDL2's audio queue and waits for the end of the sound.
// Any failure (no driver, no device, unreadable file) returns at once.
class SdlSoundPlayer : public SoundPlayer {
public:
    SdlSoundPlayer();
    ~SdlSoundPlayer() override;
    void playSync(const std::string &wavPath) override;
    const std::string &lastError() const { return lastError_; }

private:
    bool initialised_ = false;
    std::string lastError_;
};

} // namespace cbx
