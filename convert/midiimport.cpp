#include "convert/midiimport.h"

#include "editor/editor.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "files/songfile.h"
#include "zzt/board.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

namespace cbx {

namespace {
constexpr int kLowestKey = 36, kHighestKey = 107; // ZZT's octaves 1-6

constexpr std::array<DrumKey, 31> kDrumTable{{
    {35, "acoustic bass drum", 9}, {36, "bass drum", 9},     {37, "side stick", 0},     {42, "closed hi-hat", 0},
    {44, "pedal hi-hat", 0},       {46, "open hi-hat", 0},   {38, "acoustic snare", 6}, {40, "electric snare", 4},
    {39, "hand clap", 4},          {41, "low floor tom", 7}, {43, "high floor tom", 7}, {45, "low tom", 7},
    {47, "low-mid tom", 7},        {48, "high-mid tom", 7},  {50, "high tom", 7},       {49, "crash cymbal 1", 4},
    {52, "Chinese cymbal", 4},     {55, "splash cymbal", 4}, {57, "crash cymbal 2", 4}, {54, "tambourine", 4},
    {51, "ride cymbal 1", 2},      {53, "ride bell", 2},     {59, "ride cymbal 2", 2},  {56, "cowbell", 2},
    {71, "short whistle", 1},      {72, "long whistle", 1},  {75, "claves", 5},         {76, "high wood block", 5},
    {77, "low wood block", 8},     {60, "high bongo", 5},    {61, "low bongo", 8},
}};
constexpr const char *kZztDrumNames[10] = {
    "Tick", "Tweet", "Cowbell", "", "Hi snare", "High woodblock", "Low snare", "Low tom", "Low woodblock", "Bass drum"};
// What the export writes for each drum.
constexpr std::array<int, 10> kDrumKeys{42, 71, 56, 42, 40, 76, 38, 45, 77, 36};

const char *const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

struct Duration {
    int ticks;
    const char *text;
};
// Largest first: T S I Q H W, dotted, and the triplets that last a whole tick or more.
constexpr std::array<Duration, 13> kDurations{{{48, "W."},
                                               {32, "W"},
                                               {24, "H."},
                                               {16, "H"},
                                               {12, "Q."},
                                               {10, "W3"},
                                               {8, "Q"},
                                               {6, "I."},
                                               {5, "H3"},
                                               {4, "I"},
                                               {3, "S."},
                                               {2, "S"},
                                               {1, "T"}}};
} // namespace

namespace {
constexpr std::array<const char *, 4> kChordWords{"highest", "lowest", "arpeggio", "alternate"};
constexpr std::array<const char *, 3> kOrderWords{"up", "down", "up-down"};
} // namespace

const char *chordRuleWord(ChordRule rule) { return kChordWords[static_cast<std::size_t>(rule)]; }

std::optional<ChordRule> chordRuleOfWord(std::string_view word) {
    for (ChordRule r : kChordRules)
        if (word == chordRuleWord(r)) return r;
    return std::nullopt;
}

const char *arpeggioOrderWord(ArpeggioOrder order) { return kOrderWords[static_cast<std::size_t>(order)]; }

std::optional<ArpeggioOrder> arpeggioOrderOfWord(std::string_view word) {
    for (ArpeggioOrder o : kArpeggioOrders)
        if (word == arpeggioOrderWord(o)) return o;
    return std::nullopt;
}

std::string notHeardText(const MidiImportSummary &s, ChordRule rule) {
    const std::string unplaced = std::to_string(s.notesUnplaced) + " could not be placed";
    switch (rule) {
    case ChordRule::Highest:
    case ChordRule::Lowest: break;
    case ChordRule::Arpeggio: return unplaced;
    case ChordRule::Alternate:
        return std::to_string(s.middleLeftOut) + (s.middleLeftOut == 1 ? " middle voice" : " middle voices") +
               " left out, " + unplaced;
    }
    return std::to_string(s.notesLost) + " lost to overlap";
}

std::span<const DrumKey> drumTable() { return kDrumTable; }

const char *zztDrumName(int drum) { return drum >= 0 && drum < 10 ? kZztDrumNames[drum] : ""; }

int zztDrumOf(int midiKey) {
    for (const DrumKey &d : kDrumTable)
        if (d.key == midiKey) return d.drum;
    return 0;
}

int midiKeyOfDrum(int drum) { return drum >= 0 && drum < 10 ? kDrumKeys[static_cast<std::size_t>(drum)] : 42; }

std::string zztNoteName(int midiKey) {
    return std::string(kNoteNames[((midiKey % 12) + 12) % 12]) + std::to_string(midiKey / 12 - 2);
}

namespace {
double exactTicksPerQuarter(const MidiSong &song) { return song.firstTempo / 1000.0 / kZztTickMs; }
} // namespace

int defaultTicksPerQuarter(const MidiSong &song) {
    const double exact = exactTicksPerQuarter(song);
    int best = kWholeDurationGrids.front();
    for (int grid : kWholeDurationGrids)
        if (std::abs(std::log(grid / exact)) < std::abs(std::log(best / exact))) best = grid;
    return best;
}

int tempoTicksPerQuarter(const MidiSong &song) {
    return std::clamp(static_cast<int>(std::lround(exactTicksPerQuarter(song))), 1, kMaxTicksPerQuarter);
}

std::string tempoText(const MidiSong &song, int ticksPerQuarter) {
    return "plays at " + std::to_string(std::lround(zztTempo(ticksPerQuarter))) + " a minute; the file says " +
           std::to_string(std::lround(fileTempo(song)));
}

double zztTempo(int ticksPerQuarter) { return 60000.0 / (std::max(1, ticksPerQuarter) * kZztTickMs); }
double fileTempo(const MidiSong &song) { return 60e6 / song.firstTempo; }

namespace {
// Each duration of `ticks`, fewest first, given to `take` until it returns false: a length
// of days is walked, never held. False when `take` stopped it.
template <class Take> bool eachDuration(long ticks, Take take) {
    if (ticks <= 0) return true;
    // Whole dotted whole notes for most of a long length, the fewest pieces for the rest.
    constexpr int kSpan = 96;
    for (; ticks > kSpan + 48; ticks -= 48)
        if (!take(kDurations[0])) return false;
    const int n = static_cast<int>(ticks);
    // The fewest pieces for every length up to kSpan + 48, worked out once: an import asks
    // for one-tick notes by the ten thousand.
    static const std::vector<int> pick = [] {
        constexpr int most = kSpan + 48;
        std::vector<int> best(most + 1, 1 << 20), picked(most + 1, -1);
        best[0] = 0;
        for (int t = 1; t <= most; ++t)
            for (std::size_t d = 0; d < kDurations.size(); ++d) {
                const int len = kDurations[d].ticks;
                if (len <= t && best[static_cast<std::size_t>(t - len)] + 1 < best[static_cast<std::size_t>(t)]) {
                    best[static_cast<std::size_t>(t)] = best[static_cast<std::size_t>(t - len)] + 1;
                    picked[static_cast<std::size_t>(t)] = static_cast<int>(d);
                }
            }
        return picked;
    }();
    // At most 5 pieces make any length up to kSpan + 48; 16 so that the sort's first
    // run (16 elements) stays inside it, which GCC 12 cannot tell and warns about.
    std::array<const Duration *, 16> rest{};
    std::size_t count = 0;
    for (int t = n; t > 0;) {
        const Duration &d = kDurations[static_cast<std::size_t>(pick[static_cast<std::size_t>(t)])];
        rest[count++] = &d;
        t -= d.ticks;
    }
    std::sort(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(count),
              [](const Duration *a, const Duration *b) { return a->ticks > b->ticks; });
    for (std::size_t i = 0; i < count; ++i)
        if (!take(*rest[i])) return false;
    return true;
}
} // namespace

std::vector<std::pair<std::string, int>> durationsFor(long ticks) {
    std::vector<std::pair<std::string, int>> out;
    (void)eachDuration(ticks, [&](const Duration &d) {
        out.emplace_back(d.text, d.ticks);
        return true;
    });
    return out;
}

namespace {
constexpr double kFarTicks = 1e12;
constexpr long kLongestArpeggio = static_cast<long>(30 * 60 * 1000 / kZztTickMs); // 30 minutes

// The grid step, one method a phase: the part's notes placed on ZZT's ticks, the sweep that
// picks the note heard at each moment, and the figures of what was taken and how far it moved.
class GridStep {
public:
    GridStep(const MidiSong &song, const MidiImportOptions &options) : song_(song), options_(options) {}

    GridMusic run() {
        MidiImportSummary &sum = grid_.summary;
        sum.ticksPerQuarter = options_.ticksPerQuarter > 0 ? options_.ticksPerQuarter : defaultTicksPerQuarter(song_);
        if (options_.part < 0 || static_cast<std::size_t>(options_.part) >= song_.parts.size()) return grid_;
        place(song_.parts[static_cast<std::size_t>(options_.part)]);
        if (options_.chords == ChordRule::Arpeggio || options_.chords == ChordRule::Alternate)
            schedule();
        else
            sweep();
        summarize();
        return std::move(grid_);
    }

private:
    struct Placed {
        long start, end;
        double exactStart, exactEnd;
        int rank; // the higher wins
        bool drum;
        int key; // moved into range for notes
        bool moved;
    };

    // The part's notes, scaled so that a quarter at the first tempo lasts the chosen ticks,
    // rounded to whole ticks and moved by octaves into ZZT's range.
    void place(const MidiPart &part) {
        MidiImportSummary &sum = grid_.summary;
        const double scale = sum.ticksPerQuarter / (song_.firstTempo / 1e6); // ZZT ticks per second
        for (const MidiNote &n : song_.notes) {
            if (n.track != part.track || (part.channel >= 0 && n.channel != part.channel)) continue;
            const bool drum = n.channel == kDrumChannel;
            if (drum && !options_.drums) {
                ++sum.drumsLeftOut;
                continue;
            }
            Placed p;
            // Far past any song, so that the rounding stays within a long: such a note is
            // refused when its lines are written.
            p.exactStart = std::min(n.start * scale, kFarTicks);
            p.exactEnd = std::min(n.end * scale, kFarTicks);
            p.start = std::lround(p.exactStart);
            p.end = std::max(std::lround(p.exactEnd), p.start + 1);
            p.drum = drum;
            p.key = n.key;
            p.moved = false;
            grid_.exactEnd = std::max(grid_.exactEnd, p.exactEnd);
            if (!drum) {
                while (p.key < kLowestKey) p.key += 12, p.moved = true;
                while (p.key > kHighestKey) p.key -= 12, p.moved = true;
            }
            // Drums sound only where no note does.
            p.rank = drum ? -1 : (options_.chords == ChordRule::Lowest ? 200 - p.key : p.key);
            notes_.push_back(p);
        }
    }

    // At every start and end, the winner among the sounding notes; each change of winner
    // ends the sound before it.
    void sweep() {
        struct Edge {
            long at;
            bool start;
            std::size_t note;
        };
        std::vector<Edge> edges;
        edges.reserve(notes_.size() * 2);
        for (std::size_t i = 0; i < notes_.size(); ++i) {
            edges.push_back({notes_[i].start, true, i});
            edges.push_back({notes_[i].end, false, i});
        }
        std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) {
            if (a.at != b.at) return a.at < b.at;
            return !a.start && b.start;
        });
        std::set<std::tuple<int, long, std::size_t>> sounding; // rank, start (later wins), note
        taken_.assign(notes_.size(), false);
        for (std::size_t e = 0; e < edges.size();) {
            const long at = edges[e].at;
            for (; e < edges.size() && edges[e].at == at; ++e) {
                const Placed &p = notes_[edges[e].note];
                const auto key = std::make_tuple(p.rank, p.start, edges[e].note);
                if (edges[e].start)
                    sounding.insert(key);
                else
                    sounding.erase(key);
            }
            const long winner = sounding.empty() ? -1 : static_cast<long>(std::get<2>(*sounding.rbegin()));
            if (winner != current_) {
                emit(at);
                since_ = at;
                current_ = winner;
                if (winner >= 0) taken_[static_cast<std::size_t>(winner)] = true;
            }
        }
    }

    // Arpeggio and alternate, tick by tick: a note that starts takes its first tick (the
    // highest of those starting, so the tune comes first), then the notes not yet heard,
    // the one whose time runs out first first, then the turn goes on in the chosen order.
    // Every tick holds one sound, so nothing is pushed later.
    void schedule() {
        const std::size_t n = notes_.size();
        taken_.assign(n, false);
        extreme_.assign(n, false);
        std::vector<std::size_t> byStart(n);
        for (std::size_t i = 0; i < n; ++i) byStart[i] = i;
        std::stable_sort(byStart.begin(), byStart.end(),
                         [&](std::size_t a, std::size_t b) { return notes_[a].start < notes_[b].start; });
        long endAll = 0;
        for (const Placed &p : notes_) endAll = std::max(endAll, p.end);
        std::vector<std::size_t> sounding;
        std::size_t next = 0;
        for (long t = 0; t < endAll;) {
            std::erase_if(sounding, [&](std::size_t i) { return notes_[i].end <= t; });
            for (; next < n && notes_[byStart[next]].start <= t; ++next) sounding.push_back(byStart[next]);
            const long nextStart = next < n ? notes_[byStart[next]].start : endAll;
            if (sounding.empty()) {
                change(-1, t);
                t = nextStart;
                continue;
            }
            const long pick =
                options_.chords == ChordRule::Arpeggio ? arpeggioPick(sounding, t) : alternatePick(sounding, t);
            change(pick, t);
            if (pick >= 0) hear(sounding, static_cast<std::size_t>(pick));
            // Where nothing can change until the next start or end, the choice holds; so it
            // does past the longest song ZZT's engine is followed for, which bounds the work
            // a file of endless chords makes.
            long until = t + 1;
            if (steady(sounding, pick) || t >= kLongestArpeggio) {
                until = nextStart;
                for (std::size_t i : sounding) until = std::min(until, notes_[i].end);
                until = std::max(until, t + 1);
            }
            t = until;
        }
        change(-1, endAll);
    }

    void change(long winner, long at) {
        if (winner == current_) return;
        emit(at);
        since_ = at;
        current_ = winner;
    }

    int drumOf(std::size_t i) const { return zztDrumOf(notes_[i].key); }

    // Every sounding note of the pitch (or drum) picked is heard.
    void hear(const std::vector<std::size_t> &sounding, std::size_t pick) {
        const Placed &p = notes_[pick];
        for (std::size_t i : sounding)
            if (notes_[i].drum == p.drum && (p.drum ? drumOf(i) == drumOf(pick) : notes_[i].key == p.key))
                taken_[i] = true;
        if (!p.drum) {
            if (p.key > lastKey_) goingUp_ = true;
            if (p.key < lastKey_) goingUp_ = false;
            lastKey_ = p.key;
        }
    }

    // One pitch sounding, heard, nothing starting: the same sound until something changes.
    bool steady(const std::vector<std::size_t> &sounding, long pick) const {
        for (std::size_t i : sounding)
            if (!taken_[i] || (pick >= 0 && (notes_[i].drum != notes_[static_cast<std::size_t>(pick)].drum ||
                                             notes_[i].key != notes_[static_cast<std::size_t>(pick)].key)))
                return false;
        return pick >= 0 ||
               std::all_of(sounding.begin(), sounding.end(), [&](std::size_t i) { return notes_[i].drum; });
    }

    // How far along the turn a key comes after the last one heard: the smallest goes next.
    int turnRank(int key) const {
        if (lastKey_ < 0) return options_.order == ArpeggioOrder::Down ? 127 - key : key;
        switch (options_.order) {
        case ArpeggioOrder::Up: return (key - lastKey_ - 1 + 128) % 128;
        case ArpeggioOrder::Down: return (lastKey_ - key - 1 + 128) % 128;
        case ArpeggioOrder::UpDown: break;
        }
        // Up to the top, then down to the bottom, neither end twice in a row.
        if (key == lastKey_) return 256;
        const bool ahead = goingUp_ ? key > lastKey_ : key < lastKey_;
        return ahead ? std::abs(key - lastKey_) : 128 + std::abs(key - lastKey_);
    }

    // The highest note starting now; else a drum starting now not yet heard.
    long onsetPick(const std::vector<std::size_t> &sounding, long t, const std::vector<bool> *among) const {
        long best = -1;
        for (std::size_t i : sounding)
            if (notes_[i].start == t && !notes_[i].drum && (!among || (*among)[i]) &&
                (best < 0 || notes_[i].key > notes_[static_cast<std::size_t>(best)].key))
                best = static_cast<long>(i);
        if (best >= 0) return best;
        for (std::size_t i : sounding)
            if (notes_[i].start == t && notes_[i].drum && !taken_[i]) return static_cast<long>(i);
        return -1;
    }

    // Of the notes not yet heard, the one whose time ends first (then the turn's next).
    long unheardPick(const std::vector<std::size_t> &sounding, const std::vector<bool> *among) const {
        long best = -1;
        auto key = [&](std::size_t i) {
            return std::pair(notes_[i].end, notes_[i].drum ? -1 : turnRank(notes_[i].key));
        };
        for (std::size_t i : sounding)
            if (!taken_[i] && (notes_[i].drum || !among || (*among)[i]) &&
                (best < 0 || key(i) < key(static_cast<std::size_t>(best))))
                best = static_cast<long>(i);
        return best;
    }

    // Only drums heard already: the one sounding goes on (one stroke), else a rest.
    long drumsOnly() const { return current_ >= 0 && notes_[static_cast<std::size_t>(current_)].drum ? current_ : -1; }

    long arpeggioPick(const std::vector<std::size_t> &sounding, long t) const {
        if (const long onset = onsetPick(sounding, t, nullptr); onset >= 0) return onset;
        if (const long unheard = unheardPick(sounding, nullptr); unheard >= 0) return unheard;
        long best = -1;
        for (std::size_t i : sounding)
            if (!notes_[i].drum &&
                (best < 0 || turnRank(notes_[i].key) < turnRank(notes_[static_cast<std::size_t>(best)].key)))
                best = static_cast<long>(i);
        if (best >= 0 && current_ >= 0 &&
            notes_[static_cast<std::size_t>(current_)].key == notes_[static_cast<std::size_t>(best)].key &&
            !notes_[static_cast<std::size_t>(current_)].drum && notes_[static_cast<std::size_t>(current_)].end > t)
            return current_; // one pitch held: the same note goes on
        return best >= 0 ? best : drumsOnly();
    }

    long alternatePick(const std::vector<std::size_t> &sounding, long t) {
        int high = -1, low = 128;
        for (std::size_t i : sounding)
            if (!notes_[i].drum) high = std::max(high, notes_[i].key), low = std::min(low, notes_[i].key);
        if (high < 0) {
            if (const long onset = onsetPick(sounding, t, nullptr); onset >= 0) return onset;
            if (const long unheard = unheardPick(sounding, nullptr); unheard >= 0) return unheard;
            return drumsOnly();
        }
        // Only this tick's flags are cleared: a long song sounds few notes at a time.
        if (outer_.size() != notes_.size()) outer_.assign(notes_.size(), false);
        for (std::size_t i : outerSet_) outer_[i] = false;
        outerSet_.clear();
        for (std::size_t i : sounding)
            if (!notes_[i].drum && (notes_[i].key == high || notes_[i].key == low)) {
                outer_[i] = extreme_[i] = true;
                outerSet_.push_back(i);
            }
        if (const long onset = onsetPick(sounding, t, &outer_); onset >= 0) return onset;
        if (const long unheard = unheardPick(sounding, &outer_); unheard >= 0) return unheard;
        const int key = high != low && lastKey_ == high ? low : high;
        // The note of that pitch already sounding goes on, so a held note stays one sound.
        if (current_ >= 0 && !notes_[static_cast<std::size_t>(current_)].drum &&
            notes_[static_cast<std::size_t>(current_)].key == key && notes_[static_cast<std::size_t>(current_)].end > t)
            return current_;
        for (std::size_t i : sounding)
            if (outer_[i] && notes_[i].key == key) return static_cast<long>(i);
        return -1;
    }

    // The sound of the current winner (or a rest) from `since_` to `until`.
    void emit(long until) {
        if (until <= since_) return;
        GridSound s;
        s.ticks = until - since_;
        if (current_ >= 0) {
            const Placed &p = notes_[static_cast<std::size_t>(current_)];
            if (p.drum) {
                s.kind = GridSound::Drum;
                s.drum = zztDrumOf(p.key);
            } else {
                s.kind = GridSound::Note;
                s.octave = p.key / 12 - 2;
                s.semitone = p.key % 12;
            }
        }
        grid_.sounds.push_back(s);
    }

    // Notes taken and lost, octaves moved, and how far the rounding moved starts and ends.
    void summarize() {
        MidiImportSummary &sum = grid_.summary;
        double errorSum = 0;
        int errorCount = 0;
        const bool scheduled = options_.chords == ChordRule::Arpeggio || options_.chords == ChordRule::Alternate;
        for (std::size_t i = 0; i < notes_.size(); ++i) {
            const Placed &p = notes_[i];
            grid_.notes.push_back({p.start, p.end, p.key, p.drum ? zztDrumOf(p.key) : -1, taken_[i]});
            if (!taken_[i]) {
                if (!scheduled)
                    ++sum.notesLost;
                else if (options_.chords == ChordRule::Alternate && !p.drum && !extreme_[i])
                    ++sum.middleLeftOut;
                else
                    ++sum.notesUnplaced;
                continue;
            }
            ++sum.notesTaken;
            if (notes_[i].moved) ++sum.octavesMoved;
            for (double err :
                 {std::abs(notes_[i].start - notes_[i].exactStart), std::abs(notes_[i].end - notes_[i].exactEnd)}) {
                const double ms = err * kZztTickMs;
                sum.maxErrorMs = std::max(sum.maxErrorMs, ms);
                errorSum += ms;
                ++errorCount;
            }
        }
        sum.meanErrorMs = errorCount ? errorSum / errorCount : 0.0;
    }

    const MidiSong &song_;
    const MidiImportOptions &options_;
    std::vector<Placed> notes_;
    std::vector<bool> taken_;
    std::vector<bool> extreme_, outer_; // alternate: ever the melody or the bass; now
    std::vector<std::size_t> outerSet_; // where outer_ is set
    int lastKey_ = -1;                  // the last note heard, for the arpeggio's turn
    bool goingUp_ = true;
    GridMusic grid_;
    long since_ = 0;
    long current_ = -1; // the note sounding, -1 for a rest
};
} // namespace

GridMusic midiToGrid(const MidiSong &song, const MidiImportOptions &options) { return GridStep(song, options).run(); }

namespace {
std::string thousands(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}
} // namespace

namespace {
// The import's share of the time before the fitter: the grid, then the lines.
constexpr double kGridShare = 0.05, kLinesShare = 0.1;

std::string tooLongText() {
    return "is longer than a song can be: its lines make more than " + thousands(songfile::kCountLimit) + " code lines";
}
} // namespace

Status writeGridLines(Song &song, const std::vector<GridSound> &sounds, const std::string &idlesText, bool restate) {
    // The lines are built as the editor's line builder builds them; they write their own
    // durations, so every line starts at ZZT's default.
    song.lines.resize(std::min<std::size_t>(song.lines.size(), 1));
    song.currentLine = kFreshLine;
    song.lineOctave = 3;
    song.spareOctave = 3;
    song.musicLoop = kFalse;
    const std::optional<int> idles = idlesOf(idlesText);
    // A fresh statement starts at T; restated, each line writes its first duration all the same.
    const std::string lineStart = restate ? "" : "T";
    auto commit = [&] {
        song.lines.push_back(song.currentLine);
        if (idles) song.lines.push_back(idleLine(*idles));
        song.currentLine = kFreshLine;
        song.lineOctave = 3;
    };

    std::string duration = lineStart;
    for (const GridSound &s : sounds) {
        bool first = true;
        const bool held = eachDuration(s.ticks, [&](const Duration &d) {
            // A drum sounds once, at the start of its length: the rest of it is silence.
            const GridSound::Kind kind = s.kind == GridSound::Drum && !first ? GridSound::Rest : s.kind;
            first = false;
            if (kind == GridSound::Note) {
                song.currentLine += octaveSigns(song.lineOctave, s.octave);
                song.lineOctave = static_cast<std::int16_t>(s.octave);
            }
            if (d.text != duration) {
                song.currentLine += d.text;
                duration = d.text;
            }
            switch (kind) {
            case GridSound::Note: song.currentLine += kNoteNames[s.semitone]; break;
            case GridSound::Drum: song.currentLine += static_cast<char>('0' + s.drum); break;
            case GridSound::Rest: song.currentLine += 'x'; break;
            }
            if (song.currentLine.size() > kCommitAbove) {
                commit();
                duration = lineStart;
            }
            // Past what a song holds the rest is never kept, so it is never made: a note days
            // long costs no more than the longest song.
            return song.lines.size() <= songfile::kCountLimit;
        });
        if (!held) return Status::failure(tooLongText());
    }
    // Every note ends up in the code list, and the current line is fresh.
    if (song.currentLine != kFreshLine) commit();
    if (song.lines.size() > songfile::kCountLimit) return Status::failure(tooLongText());
    return {};
}

MidiImportSummary importMidi(Song &song, const MidiSong &midi, const MidiImportOptions &options,
                             const JobControl &job) {
    GridMusic grid = midiToGrid(midi, options);
    job.report(kGridShare);
    if (const Status written = writeGridLines(song, grid.sounds, options.idlesText, options.restateDurations);
        !written) {
        grid.summary.refusal = written.message();
        return grid.summary;
    }
    job.report(kLinesShare);
    grid.summary.fit = fitSong(song, job.part(kLinesShare, 1));
    return grid.summary;
}

ImportPreview previewImport(const MidiSong &midi, const MidiImportOptions &options, const JobControl &job) {
    ImportPreview p;
    Song song = newSong(EditorState{});
    p.summary = importMidi(song, midi, options, job);
    p.boardBytes =
        objectProgram(song, EditorState{}.objectName, ProgramForm::Board).size() + boardexport::kSizeWordBase;
    return p;
}

std::string boardSizeText(std::size_t boardBytes) {
    const auto limit = static_cast<std::size_t>(zzt::kBoardDataLimit);
    if (boardBytes <= limit) return "The board: " + thousands(boardBytes) + " of ZZT's " + thousands(limit) + " bytes.";
    return "The board: " + thousands(boardBytes) + " bytes, over ZZT's " + thousands(limit) +
           ": the board export refuses it; shorten the song after the import.";
}

} // namespace cbx
