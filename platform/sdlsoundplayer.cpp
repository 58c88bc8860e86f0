#include "platform/sdlsoundplayer.h"

#include <SDL.h>

namespace cbx {

SdlSoundPlayer::SdlSoundPlayer() {
    // SDL would otherwise take SIGINT/SIGTERM from the application.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!initialised_) lastError_ = SDL_GetError();
}

SdlSoundPlayer::~SdlSoundPlayer() {
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundPlayer::playSync(const std::string &wavPath) {
    if (!initialised_) return;
    SDL_AudioSpec format{};
    Uint8 *buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(wavPath.c_str(), &format, &buffer, &length)) {
        lastError_ = SDL_GetError();
        return;
    }
    SDL_AudioSpec want = format;
    want.callback = nullptr;
    // About 20 ms buffers keep the wait after the last sample short.
    want.samples = 512;
    while (want.samples > 64 && want.samples * 1000 / want.freq > 20) want.samples /= 2;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        lastError_ = SDL_GetError();
        SDL_FreeWAV(buffer);
        return;
    }
    if (SDL_QueueAudio(device, buffer, length) == 0) {
        SDL_PauseAudioDevice(device, 0);
        // Bounded: the longest sound plus a margin, so a stuck device cannot hang us.
        const Uint32 bytesPerSecond =
            static_cast<Uint32>(have.freq) * have.channels * (SDL_AUDIO_BITSIZE(have.format) / 8);
        const Uint32 limit = SDL_GetTicks() + (bytesPerSecond ? length * 1000u / bytesPerSecond : 0) + 1000u;
        while (SDL_GetQueuedAudioSize(device) > 0 && SDL_GetTicks() < limit) SDL_Delay(2);
        SDL_Delay(1000u * have.samples / static_cast<Uint32>(have.freq) + 5);
    } else {
        lastError_ = SDL_GetError();
    }
    SDL_CloseAudioDevice(device);
    SDL_FreeWAV(buffer);
}

} // namespace cbx
