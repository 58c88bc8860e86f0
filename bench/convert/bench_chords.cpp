// The share of notes heard after the MIDI import, for each way of playing chords: on the
// MIDI files named on the command line (every track or channel with chords) and on a set of
// pieces made here. A note is heard when the engine, playing the fitted import, sounds its
// pitch (moved into ZZT's octaves) at some tick within its time on the import's grid.
//
// "arpeggio, tempo" imports on the grid that keeps the file's tempo (--keep-tempo), where the
// song's seconds are the file's; the others on the default grid of whole durations.
//
//   bench_chords [FILE.mid...]

#include "convert/midifile.h"
#include "convert/midiimport.h"
#include "editor/editor.h"
#include "midifiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace cbx;
namespace fs = std::filesystem;

namespace {

struct Way {
    const char *name;
    ChordRule rule;
    ArpeggioOrder order;
    bool keepTempo = false; // the grid nearest the file's tempo, not the default one
};
constexpr std::array<Way, 7> kWays{{{"highest", ChordRule::Highest, ArpeggioOrder::Up},
                                    {"lowest", ChordRule::Lowest, ArpeggioOrder::Up},
                                    {"arpeggio up", ChordRule::Arpeggio, ArpeggioOrder::Up},
                                    {"arpeggio down", ChordRule::Arpeggio, ArpeggioOrder::Down},
                                    {"arpeggio up-down", ChordRule::Arpeggio, ArpeggioOrder::UpDown},
                                    {"alternate", ChordRule::Alternate, ArpeggioOrder::Up},
                                    {"arpeggio, tempo", ChordRule::Arpeggio, ArpeggioOrder::Up, true}}};

struct Total {
    long notes = 0, heard = 0, room = 0;
    double worstLength = 0;  // the largest departure of the song's length from the file's, on the grid
    double worstSeconds = 0; // the same in seconds: the grid's tempo is the import's choice
    int drops = 0, gaps = 0, overBoard = 0;
};

// For comparison, how many of the grid's notes one voice lets be heard playing a tick each,
// the note whose time ends first first, with no place kept for the melody (a tick heard
// serves every note of its pitch sounding).
long earliestEndFirst(const GridMusic &grid) {
    std::vector<std::size_t> order(grid.notes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return grid.notes[a].start < grid.notes[b].start; });
    std::vector<bool> served(grid.notes.size(), false);
    std::vector<std::size_t> waiting;
    long count = 0;
    std::size_t next = 0;
    for (long t = 0; next < order.size() || !waiting.empty();) {
        for (; next < order.size() && grid.notes[order[next]].start <= t; ++next) waiting.push_back(order[next]);
        std::erase_if(waiting, [&](std::size_t i) { return served[i] || grid.notes[i].end <= t; });
        if (waiting.empty()) {
            if (next < order.size()) t = grid.notes[order[next]].start;
            continue;
        }
        const std::size_t pick = *std::min_element(waiting.begin(), waiting.end(), [&](std::size_t a, std::size_t b) {
            return grid.notes[a].end < grid.notes[b].end;
        });
        for (std::size_t i : waiting)
            if (grid.notes[i].key == grid.notes[pick].key && grid.notes[i].drum == grid.notes[pick].drum) {
                served[i] = true;
                ++count;
            }
        ++t;
    }
    return count;
}

// Some note of the part starts while another sounds.
bool hasChords(const MidiSong &song, const MidiPart &part) {
    double lastEnd = -1;
    for (const MidiNote &n : song.notes) {
        if (n.track != part.track || (part.channel >= 0 && n.channel != part.channel)) continue;
        if (n.start < lastEnd - 1e-6) return true;
        lastEnd = std::max(lastEnd, n.end);
    }
    return false;
}

void measure(const std::string &name, const MidiSong &song, std::array<Total, kWays.size()> &totals) {
    for (std::size_t p = 0; p < song.parts.size(); ++p) {
        const MidiPart &part = song.parts[p];
        if (part.drums() || !hasChords(song, part)) continue;
        std::printf("%s, track %d%s (%d notes):", name.c_str(), part.track,
                    part.channel < 0 ? "" : (" channel " + std::to_string(part.channel + 1)).c_str(), part.notes);
        for (std::size_t w = 0; w < kWays.size(); ++w) {
            MidiImportOptions o;
            o.part = static_cast<int>(p);
            o.chords = kWays[w].rule;
            o.order = kWays[w].order;
            if (kWays[w].keepTempo) o.ticksPerQuarter = tempoTicksPerQuarter(song);
            const ImportPreview preview = previewImport(song, o);
            Song imported = newSong(EditorState{});
            importMidi(imported, song, o);
            const GridMusic grid = midiToGrid(song, o);
            const test::Hearing h = test::hearing(grid, imported.lines);
            Total &t = totals[w];
            t.notes += h.notes;
            t.room += earliestEndFirst(grid);
            t.heard += h.heard;
            t.worstLength = std::max(t.worstLength, std::abs(h.lengthRatio() - 1));
            double fileSeconds = 0;
            for (const MidiNote &n : song.notes)
                if (n.track == part.track && (part.channel < 0 || n.channel == part.channel))
                    fileSeconds = std::max(fileSeconds, n.end);
            if (fileSeconds > 0)
                t.worstSeconds = std::max(
                    t.worstSeconds, std::abs(static_cast<double>(h.playedTicks) * kZztTickMs / 1000 / fileSeconds - 1));
            t.drops += h.drops;
            t.gaps += h.gaps;
            if (preview.boardBytes > 20000) ++t.overBoard;
            std::printf("  %s %.1f %%", kWays[w].name, 100 * h.share());
        }
        std::printf("\n");
    }
}

// Pieces of several voices, as a sequencer would hold them on one track: a melody of
// eighths and quarters over held chords and a bass, a chorale of four voices, broken
// chords under a tune of sixteenths, and a band with drums on channel 10 beside it.
std::vector<test::TrackPlan> composed(int kind, unsigned seed) {
    std::mt19937 rng(seed);
    constexpr int Q = 96;
    const std::array<std::array<int, 3>, 4> progression{{{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}};
    std::vector<test::PlannedNote> notes;
    const int bars = 24;
    for (int bar = 0; bar < bars; ++bar) {
        const auto &triad = progression[static_cast<std::size_t>(bar % 4)];
        const int at = bar * 4 * Q;
        switch (kind) {
        case 0: // held chords, a bass, a melody above
            for (int k : triad) notes.push_back({at, at + 4 * Q, k});
            notes.push_back({at, at + 2 * Q, triad[0] - 12});
            notes.push_back({at + 2 * Q, at + 4 * Q, triad[0] - 5});
            for (int beat = 0; beat < 8;) {
                const int len = rng() % 3 == 0 ? 2 : 1;
                const int key = triad[rng() % 3] + 12 + (rng() % 2 ? 2 : 0);
                notes.push_back({at + beat * Q / 2, at + (beat + len) * Q / 2 - 4, key});
                beat += len;
            }
            break;
        case 1: // a chorale: four voices in quarters
            for (int beat = 0; beat < 4; ++beat) {
                const int s = at + beat * Q;
                notes.push_back({s, s + Q, triad[0] - 12});
                notes.push_back({s, s + Q, triad[1]});
                notes.push_back({s, s + Q, triad[2]});
                notes.push_back({s, s + Q, triad[static_cast<std::size_t>(beat % 3)] + 12});
            }
            break;
        case 2: // broken chords in eighths, held with the pedal, under sixteenths
            for (int i = 0; i < 8; ++i)
                notes.push_back({at + i * Q / 2, at + 4 * Q, triad[static_cast<std::size_t>(i % 3)] - 12 * (i % 2)});
            for (int i = 0; i < 16; ++i)
                notes.push_back(
                    {at + i * Q / 4, at + (i + 1) * Q / 4, triad[rng() % 3] + 12 + static_cast<int>(rng() % 3)});
            break;
        default: // a band: chords on the beat, a bass, a tune, drums
            for (int beat = 0; beat < 4; ++beat) {
                const int s = at + beat * Q;
                for (int k : triad) notes.push_back({s + Q / 2, s + Q, k});
                notes.push_back({s, s + Q / 2, triad[0] - 24});
                notes.push_back({s, s + Q / 4, beat % 2 ? 38 : 36, kDrumChannel});
                notes.push_back({s + Q / 2, s + 3 * Q / 4, 42, kDrumChannel});
            }
            for (int i = 0; i < 4; ++i) notes.push_back({at + i * Q, at + i * Q + 3 * Q / 4, triad[rng() % 3] + 12});
            break;
        }
    }
    return {{"Piece", notes}};
}

} // namespace

int main(int argc, char **argv) {
    std::array<Total, kWays.size()> files{}, made{};
    for (int i = 1; i < argc; ++i) {
        const Result<MidiSong> read = readMidiFile(argv[i]);
        if (!read) {
            std::printf("%s: %s\n", argv[i], read.message().c_str());
            continue;
        }
        measure(fs::path(argv[i]).filename().string(), *read, files);
    }
    const fs::path dir = fs::temp_directory_path() / ("cbx-bench-chords-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const char *names[] = {"held chords", "chorale", "broken chords", "band"};
    for (int kind = 0; kind < 4; ++kind)
        for (unsigned seed = 1; seed <= 2; ++seed) {
            const fs::path file = dir / ("piece" + std::to_string(kind) + "-" + std::to_string(seed) + ".mid");
            // The band at 120 a minute, the others as they come.
            const std::vector<test::TempoPlan> tempo{{0, kind == 3 ? 500000 : 420000 + 40000 * static_cast<int>(seed)}};
            if (!test::writeMidi(file, composed(kind, seed), tempo)) continue;
            if (const Result<MidiSong> read = readMidiFile(file))
                measure(std::string(names[kind]) + " " + std::to_string(seed), *read, made);
        }
    std::error_code ec;
    fs::remove_all(dir, ec);

    auto print = [](const char *what, const std::array<Total, kWays.size()> &totals) {
        if (totals[0].notes == 0) return;
        std::printf("%s:\n", what);
        for (std::size_t w = 0; w < kWays.size(); ++w) {
            const Total &t = totals[w];
            std::printf(
                "  %-17s %6.1f %% of %ld notes heard (a tick each, the earliest ending first: %.1f %%); length at most %.1f %% off (%.1f %% in seconds at "
                "the grid's tempo); %d dropped, %d gaps, %d over the board%s\n",
                kWays[w].name, 100.0 * static_cast<double>(t.heard) / static_cast<double>(t.notes), t.notes,
                100.0 * static_cast<double>(t.room) / static_cast<double>(t.notes), 100 * t.worstLength,
                100 * t.worstSeconds, t.drops, t.gaps, t.overBoard,
                kWays[w].rule == ChordRule::Arpeggio && (w == 2 || kWays[w].keepTempo)
                    ? "  [goal 95 %, length within 3 %]"
                    : "");
        }
    };
    print("Files given", files);
    print("Pieces made here", made);
    return 0;
}
