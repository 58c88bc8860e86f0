#include "platform/sdlsoundplayer.h"

#include <SDL.h>

namespace cbx {

SdlSoundPlayer::SdlSoundPlayer() {
    // SDL would otherwise take SIGINT/SIGTERM from the application.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void SdlSoundPlayer::prepare() {
    if (tried_) return;
    tried_ = true;
    initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!initialised_) lastError_ = SDL_GetError();
}

SdlSoundPlayer::~SdlSoundPlayer() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundPlayer::openFor(const SDL_AudioSpec &format) {
    // The device stays open between sounds of the same format: opening one costs tens of
    // milliseconds on some sound servers, which every key press would add.
    if (device_ && deviceFreq_ == format.freq && deviceFormat_ == format.format && deviceChannels_ == format.channels)
        return true;
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_AudioSpec want = format;
    want.callback = nullptr;
    // About 20 ms buffers keep the wait after the last sample short.
    want.samples = 512;
    while (want.samples > 64 && want.samples * 1000 / want.freq > 20) want.samples /= 2;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        lastError_ = SDL_GetError();
        return false;
    }
    deviceFreq_ = format.freq;
    deviceFormat_ = format.format;
    deviceChannels_ = format.channels;
    bufferMs_ = 1000u * have.samples / static_cast<Uint32>(have.freq);
    bytesPerSecond_ = static_cast<Uint32>(have.freq) * have.channels * (SDL_AUDIO_BITSIZE(have.format) / 8);
    return true;
}

bool SdlSoundPlayer::queueSound(const std::string &wavPath, Uint32 &length) {
    prepare();
    if (!initialised_) return false;
    SDL_AudioSpec format{};
    Uint8 *buffer = nullptr;
    length = 0;
    if (!SDL_LoadWAV(wavPath.c_str(), &format, &buffer, &length)) {
        lastError_ = SDL_GetError();
        return false;
    }
    bool queued = false;
    if (openFor(format)) {
        SDL_ClearQueuedAudio(device_);
        queued = SDL_QueueAudio(device_, buffer, length) == 0;
        if (queued)
            SDL_PauseAudioDevice(device_, 0);
        else
            lastError_ = SDL_GetError();
    }
    SDL_FreeWAV(buffer);
    return queued;
}

Uint64 SdlSoundPlayer::heardMs(Uint32 length) const {
    // In 64 bits: a sound over 4 MB would wrap length * 1000.
    const Uint64 soundMs = bytesPerSecond_ ? Uint64{length} * 1000u / bytesPerSecond_ : 0;
    // The device and the sound server hold a buffer or two after the queue is empty.
    return soundMs + 2 * bufferMs_ + 5;
}

std::chrono::milliseconds SdlSoundPlayer::playAsync(const std::string &wavPath) {
    Uint32 length = 0;
    if (!queueSound(wavPath, length)) return {};
    return std::chrono::milliseconds(heardMs(length));
}

void SdlSoundPlayer::playSync(const std::string &wavPath) {
    Uint32 length = 0;
    if (!queueSound(wavPath, length)) return;
    // Bounded: the sound's length plus a margin, so a stuck device cannot hang us.
    // In 64 bits: a sound over 4 MB would wrap length * 1000, and 32-bit ticks
    // wrap after 49 days.
    const Uint64 soundMs = bytesPerSecond_ ? Uint64{length} * 1000u / bytesPerSecond_ : 0;
    const Uint64 limit = SDL_GetTicks64() + soundMs + 1000u;
    while (SDL_GetQueuedAudioSize(device_) > 0 && SDL_GetTicks64() < limit) SDL_Delay(2);
    // The device and the sound server hold a buffer or two after the queue is
    // empty; pausing earlier would cut the end of the note.
    SDL_Delay(2 * bufferMs_ + 5);
    SDL_PauseAudioDevice(device_, 1);
}

} // namespace cbx
