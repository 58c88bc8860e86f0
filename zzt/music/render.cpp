/*
 * Writes a song to a WAV file by pulling chunks of samples from a SongStream into a WavWriter. The
 * loop ends when the stream ends, the length limit is reached or an append fails.
 */
#include "zzt/music/render.h"

#include "zzt/music/songstream.h"
#include "zzt/music/wav.h"

#include <cmath>

namespace cbx::music {

Result<Rendered> renderSongToWav(const std::vector<std::string> &lines, const std::filesystem::path &out,
                                 SimOptions options, std::int64_t maxTicks) {
    Rendered result;
    WavWriter wav;
    if (Status opened = wav.open(out, kSampleRate); !opened) return opened;
    // Overrides the caller's choice, since a looping song would otherwise run on to the limit.
    options.stopAtRestart = true;
    SongStream stream(lines, options);
    const auto limit = static_cast<std::int64_t>(std::ceil(tickToSample(maxTicks)));
    std::vector<std::int16_t> chunk;
    while (!stream.ended()) {
        if (stream.position() >= limit) {
            result.capped = true;
            break;
        }
        chunk.clear();
        // At most 32768 samples at a time, and never past the limit.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(1 << 15, limit - stream.position()));
        stream.read(chunk, want);
        if (!wav.append(chunk.data(), chunk.size())) break;
    }
    result.samples = stream.position();
    if (Status closed = wav.close(); !closed) return closed;
    return result;
}

} // namespace cbx::music
