#pragma once
#include <string>

namespace cbx {

// Plays a .wav file and returns when the sound has ended. With no sound device or an
// unreadable file it returns at once; it never reports or throws.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playSync(const std::string &wavPath) = 0;
    // Starts the sound and returns at once; a sound still playing is cut short. A player
    // that cannot do that plays it through.
    virtual void playAsync(const std::string &wavPath) { playSync(wavPath); }
};

// For tests and for running without sound.
class SilentSoundPlayer : public SoundPlayer {
public:
    void playSync(const std::string &) override {}
};

// The key sounds as the composer wants them: through (the window waits for the sound), or
// with quick entry started and left to play, a new key cutting the last one short.
class KeySound : public SoundPlayer {
public:
    explicit KeySound(SoundPlayer &device) : device_(&device) {}
    bool quickEntry = false;
    void playSync(const std::string &wavPath) override {
        if (quickEntry)
            device_->playAsync(wavPath);
        else
            device_->playSync(wavPath);
    }
    void playAsync(const std::string &wavPath) override { device_->playAsync(wavPath); }

private:
    SoundPlayer *device_;
};

} // namespace cbx
