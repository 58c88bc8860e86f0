#pragma once
// A song as sound: the simulator's ticks rendered by the synthesizer, sample by sample, for
// as long as the song lasts (for ever, for a song that loops).

#include "zzt/music/simulator.h"
#include "zzt/music/synth.h"

#include <cstdint>
#include <vector>

namespace cbx::music {

class SongStream {
public:
    SongStream(const std::vector<std::string> &lines, SimOptions options = {}, float amplitude = kDefaultAmplitude);

    // Appends up to `count` samples; fewer only when the song has ended.
    std::size_t read(std::vector<std::int16_t> &out, std::size_t count);
    bool ended() const { return flushed_ && pendingPos_ >= pending_.size(); }
    // Samples handed out so far.
    std::int64_t position() const { return position_; }

    const SongSimulator &simulator() const { return sim_; }

private:
    void renderTick();

    SongSimulator sim_;
    SquareSynth synth_;
    std::vector<float> pending_;
    std::size_t pendingPos_ = 0;
    std::int64_t position_ = 0;
    bool flushed_ = false;
};

} // namespace cbx::music
