#include "zzt/music/render.h"

#include "zzt/music/songstream.h"
#include "zzt/music/wav.h"

#include <cmath>

namespace cbx::music {

RenderResult renderSongToWav(const std::vector<std::string> &lines, const std::filesystem::path &out,
                             SimOptions options, std::int64_t maxTicks) {
    RenderResult result;
    WavWriter wav;
    if (!wav.open(out, kSampleRate, result.error)) return result;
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
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(1 << 15, limit - stream.position()));
        stream.read(chunk, want);
        if (!wav.append(chunk.data(), chunk.size())) break;
    }
    result.samples = stream.position();
    result.ok = wav.close(result.error);
    return result;
}

} // namespace cbx::music
