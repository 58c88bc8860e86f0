/*
 * Makes small MIDI files for tests and measures how much of an imported grid can be heard when its
 * code is played. Files come by two routes, the program's own MIDI writer and libsmf, the latter
 * fed by note lists laid end to end. The measuring side analyses the code lines, spreads the
 * resulting notes over an array with one sound per grid tick, then looks each grid note up in that
 * array.
 */
#include "midifiles.h"

#include "convert/midifile.h"
#include "zzt/music/analysis.h"
#include "zzt/music/playparser.h"

#include <smf.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace cbx::test {

std::string writeTune(const std::filesystem::path &path, int channel, int microsecondsPerQuarter) {
    std::vector<MidiOutNote> notes;
    // The last note starts at pulse 192 on key 64 and lasts 96 pulses, so the tune ends at 288,
    // the length handed to the writer.
    for (int i = 0; i < 3; ++i) notes.push_back({i * 96L, 96, channel, 60 + 2 * i, 100});
    if (const Status written = writeMidiFile(path, 96, microsecondsPerQuarter, "Tune", notes, 288); !written)
        std::fprintf(stderr, "%s\n", written.message().c_str());
    return path.string();
}

bool writeMidi(const std::filesystem::path &path, const std::vector<TrackPlan> &tracks,
               const std::vector<TempoPlan> &tempos, int ppqn) {
    smf_t *smf = smf_new();
    bool ok = smf_set_ppqn(smf, ppqn) == 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        smf_track_t *track = smf_track_new();
        // libsmf wants the track attached before events are added by pulse, since it works out
        // their times from the song's tempos.
        smf_add_track(smf, track);
        if (t == 0)
            for (const TempoPlan &tempo : tempos) {
                const auto us = static_cast<unsigned>(tempo.microseconds);
                // The tempo goes out as three bytes, highest first: 439403 becomes 06 B4 6B.
                // Anything above 24 bits would be lost.
                unsigned char b[6] = {0xFF,
                                      0x51,
                                      0x03,
                                      static_cast<unsigned char>(us >> 16),
                                      static_cast<unsigned char>(us >> 8),
                                      static_cast<unsigned char>(us)};
                smf_track_add_event_pulses(track, smf_event_new_from_pointer(b, 6), tempo.pulse);
            }
        if (!tracks[t].name.empty())
            smf_track_add_event_pulses(track, smf_event_new_textual(0x03, tracks[t].name.c_str()), 0);
        // pulse, order (offs first, but a note of no length has its off after its on), key, channel
        std::vector<std::tuple<int, int, int, int>> events;
        for (const PlannedNote &n : tracks[t].notes) {
            events.emplace_back(n.on, 1, n.key, n.channel);
            events.emplace_back(n.off, n.off == n.on ? 2 : 0, n.key, n.channel);
        }
        // Tuples sort by pulse, then by order. When key 60 ends at 96 and starts again there, (96,
        // 0) comes before (96, 1), so the old note's off cannot silence the new one.
        std::sort(events.begin(), events.end());
        for (auto [pulse, order, key, channel] : events)
            smf_track_add_event_pulses(
                track, smf_event_new_from_bytes((order == 1 ? 0x90 : 0x80) | channel, key, order == 1 ? 100 : 0),
                pulse);
    }
    ok = ok && smf_save(smf, path.string().c_str()) == 0;
    smf_delete(smf);
    return ok;
}

std::vector<PlannedNote> melody(std::initializer_list<std::pair<int, int>> keysAndPulses, int channel) {
    std::vector<PlannedNote> out;
    int at = 0;
    for (auto [key, pulses] : keysAndPulses) {
        // A rest only moves the time on: {60, 96}, {-1, 48}, {62, 96} gives notes at pulses 0 and
        // 144.
        if (key >= 0) out.push_back({at, at + pulses, key, channel});
        at += pulses;
    }
    return out;
}

Hearing hearing(const GridMusic &grid, const std::vector<std::string> &lines) {
    Hearing h;
    const music::SongAnalysis a = music::analyzeSong(lines);
    h.drops = static_cast<int>(a.drops.size());
    h.gaps = static_cast<int>(a.gaps.size());
    h.exactTicks = grid.exactEnd;
    for (const GridNote &n : grid.notes) h.gridTicks = std::max<std::int64_t>(h.gridTicks, n.end);
    h.sounds.assign(static_cast<std::size_t>(h.gridTicks), music::kRestByte);
    if (!a.notes.empty()) {
        const std::int64_t first = a.notes.front().tick;
        for (const music::NoteEvent &e : a.notes) {
            // Counted without the grid's limit, so playing that runs past the grid still shows in
            // lengthRatio(); the loop below stops at the array's end.
            h.playedTicks = std::max(h.playedTicks, e.tick - first + e.ticks);
            for (std::int64_t t = e.tick - first; t < e.tick - first + e.ticks && t < h.gridTicks; ++t)
                // A drum sounds at the start of its time only.
                if (t >= 0 && (!music::isDrum(e.note) || t == e.tick - first))
                    h.sounds[static_cast<std::size_t>(t)] = e.note;
        }
    }
    for (const GridNote &n : grid.notes) {
        ++h.notes;
        // A note byte holds the octave in its high half and the semitone in its low half: key 61
        // gives (5 - 2) * 16 + 1 = 0x31.
        const std::uint8_t want = n.drum >= 0 ? static_cast<std::uint8_t>(music::kDrumByte + n.drum)
                                              : static_cast<std::uint8_t>((n.key / 12 - 2) * 16 + n.key % 12);
        for (long t = n.start; t < n.end && t < h.gridTicks; ++t)
            if (h.sounds[static_cast<std::size_t>(t)] == want) {
                ++h.heard;
                break;
            }
    }
    return h;
}

} // namespace cbx::test
