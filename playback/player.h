#pragma once
// Playing a song as ZZT plays it: the engine's stream handed to a sound output (a clock
// stands in when there is no sound device), and what is being heard, for a window to show.
// No toolkit here: a window calls pump() from its timer and shows what the player says.

#include "common/result.h"
#include "platform/audiooutput.h"
#include "zzt/music/pitch.h"
#include "zzt/music/simulator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cbx::music {
class SongStream;
}

namespace cbx::playback {

class Player {
public:
    static constexpr std::int64_t kDefaultAhead = music::kSampleRate / 10;

    // `output` is kept for every play and started again each time; without one the song
    // runs silently on the clock. `ahead`: samples handed over before they are heard.
    explicit Player(std::unique_ptr<AudioOutput> output = nullptr, std::int64_t ahead = kDefaultAhead);
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // Plays `lines` from tick `fromTick`, sounding as it would there had it played from the
    // top (the song before it is made and passed over). Fails, saying why, when the output
    // gives no sound: the clock stands in from then on and the song plays silently.
    Status play(std::vector<std::string> lines, music::SimOptions options = {}, std::int64_t fromTick = 0);
    // The same song again from `tick`.
    Status seek(std::int64_t tick);
    // Silences the output; what was heard stays readable until the next play.
    void stop();

    bool playing() const { return playing_; }
    bool hasSound() const { return !onClock_; }

    // Hands the output what it needs and follows what is heard.
    void pump();
    // The song has ended and the output has played all of it.
    bool ended() const;

    // Counted from the top of the song, the ticks passed over by a seek included.
    std::int64_t heardSample() const { return heard_; }
    double heardTick() const { return static_cast<double>(heard_) / music::kSamplesPerTick; }
    // The note (or drum or rest) being heard; nullptr between notes, before the first and
    // after the last. Its `line` is the program line it was queued from.
    const music::NoteEvent *soundingNote() const;
    int soundingLine() const;

    // What the engine has done so far in this play (ahead of the sound by what is handed
    // over): the notes, and the marks of what ZZT drops and where its music stops.
    const music::SongSimulator *simulator() const;
    const std::vector<music::DropEvent> &drops() const;
    const std::vector<music::GapEvent> &gaps() const;

private:
    Status startOutput();

    std::unique_ptr<AudioOutput> output_;
    std::int64_t ahead_;
    bool onClock_ = false;
    bool playing_ = false;
    std::vector<std::string> lines_;
    music::SimOptions options_;
    std::unique_ptr<music::SongStream> stream_;
    std::int64_t base_ = 0;    // the output's count of samples when this play began
    std::int64_t skipped_ = 0; // samples of the song passed over before the output began
    std::int64_t heard_ = 0;
    std::size_t noteCursor_ = 0;
};

} // namespace cbx::playback
