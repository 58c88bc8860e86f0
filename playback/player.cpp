/*
 * Turns a song into samples and follows the part that has been heard. play() makes a stream,
 * discards its samples up to the starting tick and starts the output; after that pump() must be
 * called again and again to keep `ahead_` samples queued. Two counts meet here: the output's own
 * totals of samples written and played, and heard_, which counts from the top of the song. stop()
 * leaves the stream and heard_ alone, so the queries still answer afterwards.
 */
#include "playback/player.h"

#include "zzt/music/songstream.h"

#include <algorithm>

namespace cbx::playback {

namespace {
constexpr std::size_t kChunk = 1024;
constexpr std::int64_t kSkipChunk = 1 << 16;
const std::vector<music::DropEvent> kNoDrops;
const std::vector<music::GapEvent> kNoGaps;
} // namespace

Player::Player(std::unique_ptr<AudioOutput> output, std::int64_t ahead) : output_(std::move(output)), ahead_(ahead) {
    if (!output_) {
        output_ = std::make_unique<ClockAudioOutput>();
        onClock_ = true;
    }
}

Player::~Player() { stop(); }

Status Player::startOutput() {
    if (onClock_) {
        (void)output_->start();
        return Status::failure("no sound output");
    }
    Status sound = output_->start();
    if (!sound) {
        // A device that fails, at the first play or a later one, gives way to the clock.
        output_ = std::make_unique<ClockAudioOutput>();
        onClock_ = true;
        (void)output_->start();
    }
    return sound;
}

Status Player::play(std::vector<std::string> lines, music::SimOptions options, std::int64_t fromTick) {
    stop();
    lines_ = std::move(lines);
    options_ = options;
    stream_ = std::make_unique<music::SongStream>(lines_, options_);
    skipped_ = 0;
    const auto skip = static_cast<std::int64_t>(music::tickToSample(std::max<std::int64_t>(fromTick, 0)));
    std::vector<std::int16_t> drop;
    // The simulator has to run through the earlier part of the song to reach the right state, so
    // its samples are made and dropped in pieces: for 100000 samples, 65536 are asked for first,
    // then the rest. A song that ends early stops the loop.
    while (skipped_ < skip && !stream_->ended()) {
        drop.clear();
        skipped_ += static_cast<std::int64_t>(
            stream_->read(drop, static_cast<std::size_t>(std::min(skip - skipped_, kSkipChunk))));
    }
    noteCursor_ = 0;
    heard_ = skipped_;
    Status sound = startOutput();
    // Taken after the start and before the first write, so samples the output counted earlier are
    // left out.
    base_ = output_->written();
    playing_ = true;
    pump();
    return sound;
}

// lines_ is moved into the by-value argument and back again before the new stream is made.
Status Player::seek(std::int64_t tick) { return play(std::move(lines_), options_, tick); }

void Player::stop() {
    if (!playing_) return;
    playing_ = false;
    output_->stop();
}

void Player::pump() {
    if (!playing_) return;
    std::vector<std::int16_t> chunk;
    while (!stream_->ended() && output_->written() - output_->played() < ahead_) {
        chunk.clear();
        stream_->read(chunk, kChunk);
        output_->write(chunk.data(), chunk.size());
    }
    // With skipped_ at 5000, base_ at 2000 and 2600 samples played, heard_ becomes 5600.
    heard_ = skipped_ + std::max<std::int64_t>(output_->played() - base_, 0);
    const auto &notes = stream_->simulator().notes();
    // The cursor moves forward to the last note that has begun by heard_.
    while (noteCursor_ + 1 < notes.size() &&
           music::tickToSample(notes[noteCursor_ + 1].tick) <= static_cast<double>(heard_))
        ++noteCursor_;
}

bool Player::ended() const { return stream_ && stream_->ended() && heard_ - skipped_ >= output_->written() - base_; }

const music::NoteEvent *Player::soundingNote() const {
    if (!stream_) return nullptr;
    const auto &notes = stream_->simulator().notes();
    if (noteCursor_ >= notes.size()) return nullptr;
    const music::NoteEvent &n = notes[noteCursor_];
    const double from = music::tickToSample(n.tick), to = music::tickToSample(n.tick + n.ticks);
    const auto at = static_cast<double>(heard_);
    return from <= at && at < to ? &n : nullptr;
}

int Player::soundingLine() const {
    const music::NoteEvent *n = soundingNote();
    return n ? n->line : -1;
}

const music::SongSimulator *Player::simulator() const { return stream_ ? &stream_->simulator() : nullptr; }

const std::vector<music::DropEvent> &Player::drops() const { return stream_ ? stream_->simulator().drops() : kNoDrops; }

const std::vector<music::GapEvent> &Player::gaps() const { return stream_ ? stream_->simulator().gaps() : kNoGaps; }

} // namespace cbx::playback
