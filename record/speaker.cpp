#include "record/speaker.h"

#include "zzt/music/pitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace cbx::record {

namespace {
constexpr double kNominalTick = 65536.0 / music::kPitClock; // seconds
constexpr std::size_t kBlock = 4096;
// Farther than this from 100 % the recording is not taken for ZZT's speaker.
constexpr double kMaxSpeedError = 0.03;
// A sound shorter than this share of a tick is a drum (a drum sounds at most 14 ms of 55).
constexpr double kDrumShare = 0.45;
// A silence shorter than this ends no sound: the lowest note's half period is 7.8 ms.
constexpr double kGapSeconds = 0.012;
// Activity shorter than this is a click, not a sound (drum 0 lasts 1 ms).
constexpr double kClickSeconds = 0.0004;

// --- pass 1: the levels ------------------------------------------------------------------

struct Levels {
    double dc = 0, amplitude = 0, peak = 0;
    std::int64_t samples = 0;
};

constexpr int kBins = 8192;
constexpr double kRange = 2.0; // the histogram covers -2..2

Levels measureLevels(AudioStream &stream, const JobControl &job) {
    std::vector<std::int64_t> histogram(kBins, 0);
    std::vector<float> buf(kBlock);
    Levels l;
    double sum = 0;
    const double total = std::max<double>(1, static_cast<double>(stream.frames()));
    while (const std::size_t n = stream.read(buf)) {
        for (std::size_t i = 0; i < n; ++i) {
            const double x = std::isfinite(buf[i]) ? buf[i] : 0.0;
            sum += x;
            l.peak = std::max(l.peak, std::abs(x));
            // Clamped before the cast: a float file may hold any value, far outside -1..1.
            const double at = std::clamp((x + kRange) / (2 * kRange) * kBins, 0.0, kBins - 1.0);
            const int bin = static_cast<int>(at);
            ++histogram[static_cast<std::size_t>(bin)];
        }
        l.samples += static_cast<std::int64_t>(n);
        if ((l.samples / static_cast<std::int64_t>(kBlock)) % 64 == 0) {
            job.report(static_cast<double>(l.samples) / total);
            if (job.cancelled()) return l;
        }
    }
    if (l.samples == 0) return l;
    l.dc = sum / static_cast<double>(l.samples);
    // The distribution of the distance from the offset, from the bins' centres.
    std::vector<std::pair<double, std::int64_t>> distance;
    distance.reserve(kBins);
    for (int b = 0; b < kBins; ++b)
        if (histogram[static_cast<std::size_t>(b)] > 0)
            distance.emplace_back(std::abs((b + 0.5) / kBins * 2 * kRange - kRange - l.dc),
                                  histogram[static_cast<std::size_t>(b)]);
    std::sort(distance.begin(), distance.end());
    auto quantile = [&](double from, double q) {
        std::int64_t count = 0;
        for (const auto &[d, c] : distance)
            if (d >= from) count += c;
        std::int64_t want = static_cast<std::int64_t>(q * static_cast<double>(count)), seen = 0;
        for (const auto &[d, c] : distance) {
            if (d < from) continue;
            seen += c;
            if (seen > want) return d;
        }
        return distance.empty() ? 0.0 : distance.back().first;
    };
    // Clicks are rare: the loudest thousandth of the samples does not set the level.
    const double loud = quantile(0.0, 0.999);
    l.amplitude = quantile(0.3 * loud, 0.5);
    return l;
}

// --- the square's edges --------------------------------------------------------------------

// A crossing of the middle, taken only once the wave has gone past a threshold on the other
// side (hysteresis against noise). Samples far louder than the square are clicks and are
// held at the sample before them.
class Detector {
public:
    Detector(const Levels &levels)
        : dc_(levels.dc), threshold_(0.5 * levels.amplitude), clip_(2.0 * levels.amplitude) {}

    // Calls edge(time) at each edge and active(index) for each sample past the threshold.
    template <class Edge, class Active> void feed(const float *x, std::size_t n, Edge &&edge, Active &&active) {
        for (std::size_t i = 0; i < n; ++i, ++index_) {
            double v = (std::isfinite(x[i]) ? x[i] : 0.0) - dc_;
            if (std::abs(v) > clip_) v = prev_;
            if ((prev_ >= 0) != (v >= 0) && prev_ != v)
                lastZero_ = static_cast<double>(index_ - 1) + prev_ / (prev_ - v);
            prev_ = v;
            if (v > threshold_ || v < -threshold_) {
                const int side = v > 0 ? 1 : -1;
                if (!active(index_, std::abs(v))) state_ = 0; // a new sound: no edge into it
                if (state_ != 0 && side != state_) edge(lastZero_);
                state_ = side;
            }
        }
    }
    std::int64_t index() const { return index_; }

private:
    double dc_, threshold_, clip_;
    double prev_ = 0, lastZero_ = 0;
    int state_ = 0;
    std::int64_t index_ = 0;
};

// --- pass 2: the sounds and their changes ----------------------------------------------------

struct Run {
    std::int64_t start = 0, end = 0; // samples
    bool drum = false;
};

struct Event {
    double at; // samples
    double weight;
    bool stop = false; // a sound's end: a drum's, if it ends inside a tick
};

struct Sounds {
    std::vector<Run> runs;
    std::vector<Event> events;
    double squareness = 0;
};

// Follows the full period (two edges on) of the sound; a period that differs by more than 3 %
// twice in a row, alike, is a new note.
class ChangeFinder {
public:
    void reset() { edges_ = 0, ref_ = 0, count_ = 0, pending_ = false; }
    // The time of the change found at this edge, or a negative number; period() is then the
    // new note's.
    double period() const { return ref_; }
    double edge(double t) {
        e_[0] = e_[1], e_[1] = e_[2], e_[2] = t;
        if (++edges_ < 3) return -1;
        const double period = e_[2] - e_[0];
        if (ref_ == 0 || std::abs(period / ref_ - 1) < 0.03) {
            ref_ = count_ < 6 ? (ref_ * count_ + period) / (count_ + 1) : ref_ * 5.0 / 6.0 + period / 6.0;
            count_ = std::min(count_ + 1, 6);
            pending_ = false;
            return -1;
        }
        if (pending_ && std::abs(period / pendingPeriod_ - 1) < 0.03) {
            pending_ = false;
            ref_ = period;
            count_ = 1;
            return pendingAt_;
        }
        pending_ = true;
        pendingPeriod_ = period;
        pendingAt_ = (e_[0] + e_[1]) / 2;
        return -1;
    }

private:
    std::array<double, 3> e_{};
    int edges_ = 0, count_ = 0;
    double ref_ = 0;
    bool pending_ = false;
    double pendingPeriod_ = 0, pendingAt_ = 0;
};

Sounds findSounds(AudioStream &stream, const Levels &levels, const JobControl &job) {
    Sounds s;
    const double rate = stream.sampleRate();
    const std::int64_t gap = std::max<std::int64_t>(2, std::llround(kGapSeconds * rate));
    const std::int64_t click = std::llround(kClickSeconds * rate);
    const double drumSamples = kDrumShare * kNominalTick * rate;
    Detector detector(levels);
    ChangeFinder changes;
    std::vector<Event> runChanges;
    bool open = false;
    Run run;
    std::int64_t lastActive = -1, active = 0, band = 0;
    auto close = [&] {
        run.end = lastActive + 1;
        if (run.end - run.start > click) {
            run.drum = static_cast<double>(run.end - run.start) < drumSamples;
            s.runs.push_back(run);
            if (run.start > 0) s.events.push_back({static_cast<double>(run.start), 1.0});
            if (!run.drum) {
                // A sound may end in a drum, whose end is no tick's.
                s.events.push_back({static_cast<double>(run.end), 0.6, true});
                for (const Event &c : runChanges) s.events.push_back(c);
            }
        }
        runChanges.clear();
        open = false;
    };
    const double amplitude = levels.amplitude;
    auto onActive = [&](std::int64_t n, double level) {
        ++active;
        if (std::abs(level - amplitude) < 0.2 * amplitude) ++band;
        const bool continues = open && n - lastActive <= gap;
        if (open && !continues) close();
        if (!open) {
            open = true;
            run = Run{n, n, false};
            changes.reset();
        }
        lastActive = n;
        return continues;
    };
    // A change is known to within a period: it counts for less the longer the period, next
    // to a start or stop, known to a sample.
    const double tickSamples = kNominalTick * rate;
    auto onEdge = [&](double t) {
        const double c = changes.edge(t);
        if (c < 0) return;
        const double spread = changes.period() / (0.01 * tickSamples);
        runChanges.push_back({c, 0.5 / (1 + spread * spread)});
    };
    if (Status r = stream.rewind(); !r) return s;
    std::vector<float> buf(kBlock);
    const double total = std::max<double>(1, static_cast<double>(levels.samples));
    while (const std::size_t n = stream.read(buf)) {
        detector.feed(buf.data(), n, onEdge, onActive);
        if ((detector.index() / static_cast<std::int64_t>(kBlock)) % 64 == 0) {
            job.report(static_cast<double>(detector.index()) / total);
            if (job.cancelled()) return s;
        }
    }
    if (open) close();
    s.squareness = active > 0 ? static_cast<double>(band) / static_cast<double>(active) : 0.0;
    return s;
}

// --- the tick grid ---------------------------------------------------------------------------

struct Grid {
    double origin = 0, tick = 0; // samples
    double error = 0;            // root mean square residual, in ticks
};

// The straight line through the events' (tick number, time), weighted; events farther than a
// quarter tick from it are left out and the line drawn again.
Grid fitLine(const std::vector<Event> &events, Grid g, double upTo) {
    for (int round = 0; round < 3; ++round) {
        double sw = 0, sk = 0, st = 0, skk = 0, skt = 0;
        for (const Event &e : events) {
            if (e.at > upTo) break;
            const double k = std::round((e.at - g.origin) / g.tick);
            const double residual = (e.at - g.origin) / g.tick - k;
            if (std::abs(residual) > 0.2) continue;
            sw += e.weight, sk += e.weight * k, st += e.weight * e.at, skk += e.weight * k * k,
                skt += e.weight * k * e.at;
        }
        const double det = sw * skk - sk * sk;
        if (sw <= 0) break;
        if (std::abs(det) < 1e-9) {
            g.origin = (st - g.tick * sk) / sw; // one tick seen: only the phase
        } else {
            const double tick = (sw * skt - sk * st) / det;
            if (tick <= 0) break;
            g.tick = tick;
            g.origin = (st - tick * sk) / sw;
        }
    }
    return g;
}

Grid findGrid(std::vector<Event> events, double rate) {
    std::sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.at < b.at; });
    Grid g;
    g.tick = kNominalTick * rate;
    if (events.empty()) return g;
    g.origin = events.front().at;
    // The tick length whose phase the first half minute's events share best.
    const double first = events.front().at;
    const double window = 30.0 * rate;
    double best = -1;
    const double lengthInTicks = std::max(1.0, std::min(window, events.back().at - first) / g.tick);
    const double step = 0.05 / lengthInTicks;
    for (double f = 1 - kMaxSpeedError; f <= 1 + kMaxSpeedError; f += step) {
        const double tick = kNominalTick * rate * f;
        std::complex<double> z;
        for (const Event &e : events) {
            if (e.at - first > window) break;
            const double phase = 2 * std::numbers::pi * (e.at - first) / tick;
            z += e.weight * std::complex<double>(std::cos(phase), std::sin(phase));
        }
        if (std::abs(z) > best) {
            best = std::abs(z);
            g.tick = tick;
            g.origin = first + std::arg(z) / (2 * std::numbers::pi) * tick;
        }
    }
    // Then the line, over a window doubled each time so that no tick number is mistaken.
    for (double upTo = first + window;; upTo = first + 2 * (upTo - first)) {
        g = fitLine(events, g, upTo);
        if (upTo >= events.back().at) break;
    }
    // Ends inside a tick are drums' ends: the line again without them.
    std::erase_if(events, [&](const Event &e) {
        const double k = (e.at - g.origin) / g.tick;
        return e.stop && k - std::floor(k) > 0.01 && k - std::floor(k) < 0.6;
    });
    g = fitLine(events, g, events.empty() ? 0 : events.back().at);
    double sum = 0, weight = 0;
    for (const Event &e : events) {
        const double residual = (e.at - g.origin) / g.tick - std::round((e.at - g.origin) / g.tick);
        if (e.weight < 1) continue; // a start is found to a sample, a change only to a period
        sum += residual * residual, weight += 1;
    }
    g.error = weight > 0 ? std::sqrt(sum / weight) : 0.0;
    return g;
}

// --- pass 3: each tick measured --------------------------------------------------------------

struct Slot {
    double first = -1, beforeLast = -1, last = -1;
    int edges = 0;
};

struct Measured {
    long firstTick = 0;
    std::vector<double> hz;               // tonal: one a tick (0 where none was measured)
    long drumTick = -1;                   // the tick of the drum the sound ends in (a drum alone: firstTick)
    double drumStart = 0, drumLength = 0; // samples
    std::vector<double> edges;            // the drum's, from its start
};

// The distance in cents from the nearest note of ZZT's table, and that note.
std::pair<double, int> nearestNote(double hz) {
    double best = 1e9;
    int note = 0x30;
    for (int octave = 1; octave <= 6; ++octave)
        for (int semitone = 0; semitone < 12; ++semitone) {
            const int b = octave * 16 + semitone;
            const double cents = 1200 * std::log2(hz / music::noteFrequency(b));
            if (std::abs(cents) < std::abs(best)) best = cents, note = b;
        }
    return {best, note};
}

// The drum whose steps' pitches the burst's edges follow best: edges counted in fourteen
// equal parts of the burst against those of each drum at the burst's step length.
int recogniseDrum(const std::vector<double> &edges, double length, double typicalLength, double rate) {
    const auto &drums = music::drumTable();
    int bestDrum = 0;
    double bestCost = 1e18;
    for (int d = 0; d < 10; ++d) {
        const music::Drum &drum = drums[static_cast<std::size_t>(d)];
        if (drum.steps == 0) continue;
        const double step = length / drum.steps;
        std::array<double, 14> expected{}, seen{};
        for (int k = 0; k < 14; ++k) {
            // Part k of the burst covers steps in proportion.
            const double from = k * length / 14, to = (k + 1) * length / 14;
            for (int st = 0; st < drum.steps; ++st) {
                const double a = std::max(from, st * step), b = std::min(to, (st + 1) * step);
                if (b > a)
                    expected[static_cast<std::size_t>(k)] +=
                        2 * music::speakerFrequency(drum.frequency[static_cast<std::size_t>(st)]) * (b - a) / rate;
            }
        }
        for (double e : edges) {
            const int k = std::clamp(static_cast<int>(e / length * 14), 0, 13);
            seen[static_cast<std::size_t>(k)] += 1;
        }
        double cost = 0;
        for (std::size_t k = 0; k < 14; ++k)
            cost += (seen[k] - expected[k]) * (seen[k] - expected[k]) / (expected[k] + 1);
        // A one-step drum is as long as one step of the others.
        if (typicalLength > 0) cost += 4 * std::abs(std::log(length / (drum.steps * typicalLength / 14)));
        if (cost < bestCost) bestCost = cost, bestDrum = d;
    }
    return bestDrum;
}

} // namespace

Result<SpeakerReading> readSpeaker(AudioStream &stream, const JobControl &job) {
    SpeakerReading r;
    if (Status w = stream.rewind(); !w) return w;
    const Levels levels = measureLevels(stream, job.part(0, 0.3));
    r.peak = levels.peak;
    if (job.cancelled() || levels.samples == 0 || levels.amplitude <= 1e-5) return r;
    Sounds sounds = findSounds(stream, levels, job.part(0.3, 0.65));
    if (job.cancelled()) return r;
    r.squareness = sounds.squareness;
    if (sounds.runs.empty()) return r;
    const double rate = stream.sampleRate();
    const Grid grid = findGrid(sounds.events, rate);
    r.gridError = grid.error;
    r.speed = kNominalTick * rate / grid.tick;
    auto tickOf = [&](double sample) { return (sample - grid.origin) / grid.tick; };

    // Each run's ticks: starts and stops on the grid, but a sound cut by the recording's ends.
    std::vector<Measured> measured(sounds.runs.size());
    std::vector<std::vector<Slot>> slots(sounds.runs.size());
    for (std::size_t i = 0; i < sounds.runs.size(); ++i) {
        const Run &run = sounds.runs[i];
        Measured &m = measured[i];
        const long a = run.start == 0 ? static_cast<long>(std::floor(tickOf(0))) : std::lround(tickOf(run.start));
        m.firstTick = a;
        if (run.drum) {
            m.drumTick = a;
            m.drumStart = static_cast<double>(run.start);
            m.drumLength = static_cast<double>(run.end - run.start);
            continue;
        }
        const double end = tickOf(static_cast<double>(run.end));
        // Cut by the recording's end, the last tick heard in part counts (most of one, at least).
        long b = run.end + 1 >= levels.samples ? static_cast<long>(std::ceil(end - 0.25)) : std::lround(end);
        // Ending well inside a tick, the sound ends in a drum: it sounds from that tick on.
        const double into = end - std::floor(end);
        if (run.end + 1 < levels.samples && into > 0.008 && into < 0.6 && std::floor(end) > a) {
            b = static_cast<long>(std::floor(end));
            m.drumTick = b;
            m.drumStart = grid.origin + static_cast<double>(b) * grid.tick;
            m.drumLength = static_cast<double>(run.end) - m.drumStart;
        }
        if (b <= a) b = a + 1;
        slots[i].assign(static_cast<std::size_t>(b - a), Slot{});
    }
    {
        Detector detector(levels);
        std::size_t at = 0; // the run the samples are in, or the next one
        const std::int64_t gap = std::max<std::int64_t>(2, std::llround(kGapSeconds * rate));
        std::int64_t lastActive = -gap - 1;
        auto onActive = [&](std::int64_t n, double) {
            while (at < sounds.runs.size() && sounds.runs[at].end <= n) ++at;
            const bool continues = n - lastActive <= gap;
            lastActive = n;
            return continues;
        };
        auto onEdge = [&](double t) {
            std::size_t i = at;
            while (i < sounds.runs.size() && sounds.runs[i].end <= t) ++i;
            if (i >= sounds.runs.size() || t < sounds.runs[i].start) return;
            Measured &m = measured[i];
            if (m.drumTick >= 0 && t >= m.drumStart) {
                if (m.edges.size() < 4096) m.edges.push_back(t - m.drumStart);
                return;
            }
            const double k = tickOf(t);
            const long slot = static_cast<long>(std::floor(k)) - measured[i].firstTick;
            const double inside = k - std::floor(k);
            if (slot < 0 || slot >= static_cast<long>(slots[i].size()) || inside < 0.15 || inside > 0.85) return;
            Slot &s = slots[i][static_cast<std::size_t>(slot)];
            if (s.first < 0) s.first = t;
            s.beforeLast = s.last;
            s.last = t;
            ++s.edges;
        };
        if (Status w = stream.rewind(); !w) return w;
        std::vector<float> buf(kBlock);
        const double total = std::max<double>(1, static_cast<double>(levels.samples));
        const JobControl part = job.part(0.65, 1);
        while (const std::size_t n = stream.read(buf)) {
            detector.feed(buf.data(), n, onEdge, onActive);
            if ((detector.index() / static_cast<std::int64_t>(kBlock)) % 64 == 0) {
                part.report(static_cast<double>(detector.index()) / total);
                if (job.cancelled()) return r;
            }
        }
    }
    // Each tick's pitch from whole periods (an even number of half periods: a square whose
    // halves differ, through an offset, still measures right).
    std::vector<double> allHz;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        measured[i].hz.assign(slots[i].size(), 0.0);
        for (std::size_t k = 0; k < slots[i].size(); ++k) {
            const Slot &s = slots[i][k];
            int halves = s.edges - 1;
            double last = s.last;
            if (halves % 2 == 1) --halves, last = s.beforeLast;
            if (halves >= 2 && last > s.first) measured[i].hz[k] = rate * (halves / 2.0) / (last - s.first);
            if (measured[i].hz[k] > 0) allHz.push_back(measured[i].hz[k]);
        }
        // A tick too short or too low to measure sounds as the one before (or after) it.
        for (std::size_t k = 1; k < measured[i].hz.size(); ++k)
            if (measured[i].hz[k] <= 0) measured[i].hz[k] = measured[i].hz[k - 1];
        for (std::size_t k = measured[i].hz.size(); k-- > 1;)
            if (measured[i].hz[k - 1] <= 0) measured[i].hz[k - 1] = measured[i].hz[k];
    }
    // The pitches either moved with the speed (a recording played slow) or kept to the
    // timer chip: whichever sits closer to the table.
    auto offTable = [&](double scale) {
        std::vector<double> off;
        for (double hz : allHz) off.push_back(std::abs(nearestNote(hz * scale).first));
        if (off.empty()) return 0.0;
        std::nth_element(off.begin(), off.begin() + static_cast<long>(off.size() / 2), off.end());
        return off[off.size() / 2];
    };
    r.pitchFollows = offTable(1 / r.speed) < offTable(1.0);
    const double scale = r.pitchFollows ? 1 / r.speed : 1.0;
    int near = 0;
    for (double hz : allHz)
        if (std::abs(nearestNote(hz * scale).first) < 15) ++near;
    r.onTable = allHz.empty() ? 0.0 : static_cast<double>(near) / static_cast<double>(allHz.size());

    // The sounds back to back from the first one heard, rests between.
    std::vector<double> drumLengths;
    for (const Measured &m : measured)
        if (m.drumTick >= 0) drumLengths.push_back(m.drumLength);
    double typicalDrum = 0;
    if (!drumLengths.empty()) {
        std::sort(drumLengths.begin(), drumLengths.end());
        typicalDrum = drumLengths[drumLengths.size() * 3 / 4];
    }
    long cursor = measured.front().firstTick;
    auto add = [&](SpeakerSound s) {
        if (s.ticks <= 0) return;
        if (!r.sounds.empty() && s.kind == SpeakerSound::Note && r.sounds.back().kind == SpeakerSound::Note &&
            r.sounds.back().noteByte == s.noteByte) {
            r.sounds.back().ticks += s.ticks;
            return;
        }
        if (!r.sounds.empty() && s.kind == SpeakerSound::Rest && r.sounds.back().kind == SpeakerSound::Rest) {
            r.sounds.back().ticks += s.ticks;
            return;
        }
        r.sounds.push_back(s);
    };
    for (std::size_t i = 0; i < sounds.runs.size(); ++i) {
        const Measured &m = measured[i];
        const long start = std::max(cursor, m.firstTick);
        if (start > cursor) add({SpeakerSound::Rest, 0, 0, start - cursor});
        cursor = start;
        const long skip = start - m.firstTick; // ticks another sound already took
        for (std::size_t k = static_cast<std::size_t>(skip); k < m.hz.size(); ++k) {
            const double hz = m.hz[k];
            if (hz <= 0)
                add({SpeakerSound::Rest, 0, 0, 1});
            else
                add({SpeakerSound::Note, nearestNote(hz * scale).second, 0, 1});
            ++cursor;
        }
        if (m.drumTick >= 0 && m.drumTick >= cursor) {
            if (m.drumTick > cursor) add({SpeakerSound::Rest, 0, 0, m.drumTick - cursor});
            // The drum lasts until the next sound: its silence is its own.
            const long next = i + 1 < sounds.runs.size() ? measured[i + 1].firstTick : m.drumTick + 1;
            SpeakerSound s{SpeakerSound::Drum, 0, 0, std::max(1L, next - m.drumTick)};
            s.drum = recogniseDrum(m.edges, m.drumLength, typicalDrum, rate);
            r.sounds.push_back(s);
            ++r.drums;
            cursor = m.drumTick + s.ticks;
        }
    }
    long ticks = 0;
    for (const SpeakerSound &s : r.sounds) {
        if (s.kind == SpeakerSound::Note) ++r.notes;
        ticks += s.ticks;
    }
    r.soundingSeconds = ticks * kNominalTick;
    r.unmistakable = r.squareness >= 0.7 && r.onTable >= 0.9 && r.gridError <= 0.12 &&
                     std::abs(r.speed - 1) <= kMaxSpeedError && (r.notes > 0 || r.drums > 0);
    return r;
}

} // namespace cbx::record
