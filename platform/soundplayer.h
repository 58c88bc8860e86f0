#pragma once
#include <string>

namespace cbx {

// Plays a .wav file and returns when the sound has ended. With no sound device or an
// unreadable file it returns at once; it never reports or throws.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playSync(const std::string &wavPath) = 0;
};

// For tests and for running without sound.
class SilentSoundPlayer : public SoundPlayer {
public:
    void playSync(const std::string &) override {}
};

} // namespace cbx
