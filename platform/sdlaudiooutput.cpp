/*
 * Queues samples on an SDL device and works out the position from what is still queued. start()
 * must succeed before write() has any effect; stop() also serves the destructor and a failed
 * start.
 */
#include "platform/sdlaudiooutput.h"

#include "zzt/music/pitch.h"

#include <SDL.h>

#include <algorithm>

namespace cbx {

SdlAudioOutput::~SdlAudioOutput() { stop(); }

Status SdlAudioOutput::start() {
    // SDL would otherwise take SIGINT/SIGTERM from the application.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Status::failure(SDL_GetError());
    initialised_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = music::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024; // about 23 ms
    // With no changes allowed, SDL converts for the hardware itself, so the queue stays 16-bit
    // mono as played() assumes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        // The error text is taken before stop() makes further SDL calls that could replace it.
        Status failed = Status::failure(SDL_GetError());
        stop();
        return failed;
    }
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

void SdlAudioOutput::write(const std::int16_t *samples, std::size_t count) {
    if (!device_ || count == 0) return;
    if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(count * sizeof(std::int16_t))) == 0)
        written_ += static_cast<std::int64_t>(count);
}

std::int64_t SdlAudioOutput::played() const {
    if (!device_) return written_;
    // The queue size is in bytes: 5000 written with 2000 bytes queued gives 4000 played.
    return written_ - static_cast<std::int64_t>(SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t));
}

void SdlAudioOutput::stop() {
    if (device_) SDL_CloseAudioDevice(device_);
    // Cleared so that a second stop() does nothing.
    device_ = 0;
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
}

} // namespace cbx
