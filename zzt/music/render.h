#pragma once
// Offline rendering of a song to a WAV file, one pass of a song that loops.

#include "common/result.h"
#include "zzt/music/analysis.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cbx::music {

struct Rendered {
    std::int64_t samples = 0;
    bool capped = false; // the program was still running at the length limit
};

Result<Rendered> renderSongToWav(const std::vector<std::string> &lines, const std::filesystem::path &out,
                                 SimOptions options = {}, std::int64_t maxTicks = kMaxSongTicks);

} // namespace cbx::music
