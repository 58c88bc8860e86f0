/*
 * Runs a song one timer tick at a time: step() first advances the queue and logs a note that
 * starts, then may give the object its turn. That turn calls back into play(), restarted() and
 * stopped(), which stamp their events with now_. A statement queued during a tick therefore sounds
 * on the next tick at the earliest.
 */
#include "zzt/music/simulator.h"

#include "zzt/music/analysis.h"
#include "zzt/music/pitch.h"

namespace cbx::music {

int NoteEvent::frequency() const { return isDrum(note) ? 0 : tableFrequency(note); }

SongSimulator::SongSimulator(const std::vector<std::string> &lines, SimOptions options)
    : options_(options), runner_(lines, options.cycle), clock_(options.start) {
    // step() takes a remainder by this value, so zero would divide by zero.
    if (options_.ticksPerGameTick < 1) options_.ticksPerGameTick = 1;
}

TickSound SongSimulator::step() {
    const std::int64_t tick = now_;
    const MusicQueue::Started s = queue_.tick();
    if (s.started) {
        current_ = {true, true, s.note, s.origin};
        notes_.push_back({tick, ticksOf(s.duration), s.note, s.origin});
    } else if (!queue_.playing()) {
        // Only the first silent tick after a sound is stored, so a gap is measured from where the
        // music ended.
        if (current_.on) dryTick_ = tick;
        current_ = {};
    } else {
        current_.started = false;
    }
    const TickSound sound = current_;

    if (tick % options_.ticksPerGameTick == 0) {
        if (clock_.due(runner_.cycle(), options_.statIndex) && !runner_.halted()) runner_.runTurn(*this);
        // Advances on every game tick, even when the object is not due or has halted.
        clock_.advance();
    }
    ++now_;
    return sound;
}

// dryTick_ and heardMusic_ go along, so a silence that spans the break still counts as a gap after
// resume().
SongSimulator SongSimulator::kept() const {
    SongSimulator copy(std::vector<std::string>{}, options_);
    copy.runner_ = runner_;
    copy.runner_.dropProgram();
    copy.queue_ = queue_;
    copy.now_ = now_;
    copy.clock_ = clock_;
    copy.passes_ = passes_;
    copy.heardMusic_ = heardMusic_;
    copy.dryTick_ = dryTick_;
    copy.current_ = current_;
    return copy;
}

void SongSimulator::resume(const std::vector<std::string> &lines, SongAnalysis &&earlier) {
    runner_.replaceProgram(lines);
    notes_ = std::move(earlier.notes);
    drops_ = std::move(earlier.drops);
    gaps_ = std::move(earlier.gaps);
    cuts_ = std::move(earlier.cuts);
    restarts_ = std::move(earlier.restarts);
    stops_ = std::move(earlier.stops);
}

void SongSimulator::play(std::string_view argument, int line) {
    const ParsedPlay parsed = parsePlay(argument);
    if (parsed.bytes.empty()) return; // nothing is queued, what plays goes on
    if (parsed.cut) cuts_.push_back({now_, line});
    const bool wasPlaying = queue_.playing();
    const std::size_t waiting = queue_.waitingBytes();
    switch (queue_.queue(kMusicPriority, parsed.bytes, line)) {
    case MusicQueue::Outcome::Dropped: drops_.push_back({now_, line, waiting, parsed.bytes.size(), passes_}); break;
    case MusicQueue::Outcome::Replaced:
        // Dry at tick 10 and queued during tick 13, the statement sounds at 14: a gap of 13 + 1 -
        // 10 = 4 ticks. Silence before the first music is no gap.
        if (!wasPlaying && heardMusic_ && dryTick_ >= 0)
            gaps_.push_back({dryTick_, now_ + 1 - dryTick_, line, passes_});
        dryTick_ = -1;
        heardMusic_ = true;
        break;
    default: break;
    }
}

void SongSimulator::restarted(int /*line*/) {
    restarts_.push_back(now_);
    ++passes_;
    if (options_.stopAtRestart) runner_.halt();
}

void SongSimulator::stopped(StopReason reason, int line, const std::string &message) {
    stops_.push_back({now_, reason, line, message});
}

} // namespace cbx::music
