/*
 * Turns raw MIDI bytes into piano actions and limits how many get through. MidiMessages decodes
 * one message at a time, keeping pedal state per channel, and NoteQueue meters the resulting
 * actions and holds them until they are taken. Neither takes a lock, so callers on several threads
 * must hold one of their own.
 */
#include "midiin/midinotes.h"

#include <algorithm>

namespace cbx::midiin {

const Key *pianoKeyOf(int midiNote) {
    if (midiNote < kLowestPianoNote || midiNote > kHighestPianoNote) return nullptr;
    return &keyTable()[static_cast<std::size_t>(midiNote - kLowestPianoNote)];
}

MidiAction MidiMessages::take(const std::vector<std::uint8_t> &message) {
    // Two-byte messages such as program change stop here too, so data2 exists below.
    if (message.size() < 3 || message[0] < 0x80 || message[0] >= 0xF0) return {};
    const int kind = message[0] & 0xF0, channel = message[0] & 0x0F;
    const int data1 = message[1] & 0x7F, data2 = message[2] & 0x7F;
    if (kind == 0x90 && data2 > 0) { // a note-on of velocity 0 is a note-off
        if (const Key *key = pianoKeyOf(data1)) return {MidiAction::Kind::Key, key, data1};
        return {MidiAction::Kind::OutsideThePiano, nullptr, data1};
    }
    if (kind == 0x80 || kind == 0x90) {
        if (const Key *key = pianoKeyOf(data1)) return {MidiAction::Kind::Release, key, data1};
        return {};
    }
    if (kind == 0xB0 && data1 == 64) { // the sustain pedal: down from 64 on
        const bool down = data2 >= 64;
        // Pedal values 0, 70, 100, 30, 64 on one channel give rests at 70 and 64 only; 100 finds
        // the pedal already down.
        const bool pressed = down && !pedalDown_[static_cast<std::size_t>(channel)];
        pedalDown_[static_cast<std::size_t>(channel)] = down;
        if (pressed) return {MidiAction::Kind::Rest, nullptr, -1};
    }
    return {};
}

bool NoteQueue::push(const MidiAction &action, Clock::time_point now) {
    if (filled_ != Clock::time_point{}) {
        const double seconds = std::chrono::duration<double>(now - filled_).count();
        // Half a second gives back 15 tokens, up to 64 in all; a time earlier than the last counts
        // as no time passed.
        tokens_ = std::min<double>(kBurst, tokens_ + std::max(0.0, seconds) * kPerSecond);
    }
    filled_ = now;
    // Must come before the drop test: a drop after a quiet second then finds flooding_ false, and
    // leftOut() re-arms told_ for one new notice.
    if (flooding_ && now - lastDrop_ >= std::chrono::seconds(1)) flooding_ = false;
    if (tokens_ < 1 || waiting_.size() >= kWaiting) {
        leftOut(now);
        return false;
    }
    tokens_ -= 1;
    waiting_.push_back(action);
    return true;
}

void NoteQueue::leftOut(Clock::time_point now) {
    ++dropped_;
    if (!flooding_) told_ = false;
    flooding_ = true;
    lastDrop_ = now;
}

std::vector<MidiAction> NoteQueue::take() {
    std::vector<MidiAction> all(waiting_.begin(), waiting_.end());
    waiting_.clear();
    return all;
}

bool NoteQueue::floodBegan() {
    const bool tell = !told_;
    told_ = true;
    return tell;
}

} // namespace cbx::midiin
