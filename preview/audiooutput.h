#pragma once
// The previewer's sound outputs: the platform's.

#include "platform/audiooutput.h"
#include "platform/sdlaudiooutput.h"

namespace cbx::preview {
using cbx::AudioOutput;
using cbx::ClockAudioOutput;
using cbx::SdlAudioOutput;
} // namespace cbx::preview
