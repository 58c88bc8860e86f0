#pragma once
#include "platform/soundplayer.h"

#include <SDL_audio.h>

#include <string>

namespace cbx {

// Plays .wav files through SDL2's audio queue, waiting for the end of the sound or not.
// Any failure (no driver, no device, unreadable file) returns at once.
class SdlSoundPlayer : public SoundPlayer {
public:
    // The sound system is started by the first sound, or by prepare(): a few milliseconds
    // that the start of the program need not wait for.
    SdlSoundPlayer();
    ~SdlSoundPlayer() override;
    void prepare();
    void playSync(const std::string &wavPath) override;
    std::chrono::milliseconds playAsync(const std::string &wavPath) override;
    const std::string &lastError() const { return lastError_; }

private:
    bool openFor(const SDL_AudioSpec &format);
    // Loads the file and queues it in place of what still plays; its length in bytes.
    bool queueSound(const std::string &wavPath, Uint32 &length);
    // How long `length` bytes are heard, to the end of their last sample.
    Uint64 heardMs(Uint32 length) const;

    bool tried_ = false, initialised_ = false;
    std::string lastError_;
    SDL_AudioDeviceID device_ = 0;
    int deviceFreq_ = 0;
    SDL_AudioFormat deviceFormat_ = 0;
    Uint8 deviceChannels_ = 0;
    Uint32 bufferMs_ = 0;
    Uint32 bytesPerSecond_ = 0;
};

} // namespace cbx
