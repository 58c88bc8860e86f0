#pragma once
#include <chrono>
#include <string>

namespace cbx {

// Plays a .wav file and returns when the sound has ended. With no sound device or an
// unreadable file it returns at once; it never reports or throws.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playSync(const std::string &wavPath) = 0;
    // Starts the sound and returns at once with how long it will be heard (zero when
    // nothing plays); a sound still playing is cut short. A player that cannot do that
    // plays it through.
    virtual std::chrono::milliseconds playAsync(const std::string &wavPath) {
        playSync(wavPath);
        return {};
    }
};

// For tests and for running without sound.
class SilentSoundPlayer : public SoundPlayer {
public:
    void playSync(const std::string &) override {}
};

} // namespace cbx
