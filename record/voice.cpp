#include "record/voice.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <functional>
#include <numbers>
#include <queue>

namespace cbx::record {

namespace {
constexpr double kMinNoteSeconds = 0.045; // shorter pitches are glides and attacks
constexpr double kRestrikeSeconds = 0.1;  // a note struck again sooner is one note
constexpr double kLeap = 0.7;             // semitones from the note's pitch that start another
constexpr double kLeapSeconds = 0.03;     // ... held this long (a vibrato swings back sooner)
constexpr double kBreakSeconds = 0.025;   // a pitch lost this long ends the note
constexpr double kConfidence = 0.75;      // periodicity below which no single pitch is heard
constexpr double kHoldConfidence = 0.5;   // ... and below which a note already heard ends
constexpr double kSeveralSeconds = 0.3;   // loud without a pitch this long: several notes at once

struct Frame {
    float t;    // seconds, the middle of the analysed window
    float key;  // fractional MIDI key, or 0 without a pitch
    float conf; // YIN's confidence
    float db;   // level of the window
};

struct AubioDeleter {
    void operator()(aubio_pitch_t *p) const { del_aubio_pitch(p); }
    void operator()(aubio_onset_t *p) const { del_aubio_onset(p); }
    void operator()(fvec_t *p) const { del_fvec(p); }
};
template <class T> using Owned = std::unique_ptr<T, AubioDeleter>;

// The window's likeness to itself one period later: 1 for a steady tone, low for noise or
// for several notes at once.
float periodicity(const std::vector<float> &x, double period) {
    const auto lag = static_cast<std::size_t>(std::lround(period));
    if (lag == 0 || lag * 2 > x.size()) return 0;
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t n = 0; n + lag < x.size(); ++n) {
        xy += static_cast<double>(x[n]) * x[n + lag];
        xx += static_cast<double>(x[n]) * x[n];
        yy += static_cast<double>(x[n + lag]) * x[n + lag];
    }
    return xx > 0 && yy > 0 ? static_cast<float>(xy / std::sqrt(xx * yy)) : 0.0f;
}

double median(std::vector<float> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// median() of values as they come, kept in two heaps: a note held for minutes is not sorted
// again every few frames.
class RunningMedian {
public:
    void reset(const std::vector<float> &values) {
        low_ = {};
        high_ = {};
        for (float v : values) add(v);
    }
    void add(float v) {
        if (!high_.empty() && v < high_.top())
            low_.push(v);
        else
            high_.push(v);
        // The lower half holds n / 2, so the least of the upper half is median()'s pick.
        const std::size_t n = low_.size() + high_.size();
        while (low_.size() > n / 2) high_.push(low_.top()), low_.pop();
        while (low_.size() < n / 2) low_.push(high_.top()), high_.pop();
    }
    double value() const { return high_.empty() ? 0.0 : high_.top(); }

private:
    std::priority_queue<float> low_;
    std::priority_queue<float, std::vector<float>, std::greater<float>> high_;
};
} // namespace

Beat findBeat(const std::vector<double> &starts) {
    Beat b;
    if (starts.size() < 3) return b;
    const double first = starts.front();
    // The first stretch of starts finds the step among all steps; then the whole line
    // refines it.
    const double window = std::min(starts.back() - first, 15.0);
    if (window <= 0) return b;
    std::vector<double> head;
    for (double t : starts)
        if (t - first <= window) head.push_back(t - first);
    auto coherence = [&](const std::vector<double> &ts, double step) {
        std::complex<double> z;
        for (double t : ts) {
            const double phase = 2 * std::numbers::pi * t / step;
            z += std::complex<double>(std::cos(phase), std::sin(phase));
        }
        return z / static_cast<double>(ts.size());
    };
    // No beat's step is far shorter than most notes: that keeps chance likenesses out.
    std::vector<double> gaps;
    for (std::size_t i = 1; i < starts.size(); ++i)
        if (starts[i] - starts[i - 1] > 0.03) gaps.push_back(starts[i] - starts[i - 1]);
    if (gaps.empty()) return b;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    const double kShortest = std::max(0.06, 0.22 * gaps[gaps.size() / 2]), kLongest = 1.5;
    const double ratio = 1 + 0.03 * kShortest / window;
    std::vector<std::pair<double, double>> scores;
    double best = 0;
    for (double s = kShortest; s <= kLongest; s *= ratio) {
        const double r = std::abs(coherence(head, s));
        scores.emplace_back(s, r);
        best = std::max(best, r);
    }
    if (best < std::max(0.6, 2 / std::sqrt(static_cast<double>(head.size())))) return b;
    // The longest step that fits nearly as well as the best: every multiple of the beat's
    // smallest note fits too, but less well.
    double step = 0;
    for (const auto &[s, r] : scores)
        if (r >= 0.9 * best) step = s;
    // The local best around it.
    double top = 0;
    for (const auto &[s, r] : scores)
        if (std::abs(s / step - 1) < 0.03 && r > top) top = r, b.step = s;
    b.origin = first + std::arg(coherence(head, b.step)) / (2 * std::numbers::pi) * b.step;
    // Least squares over everything, the outliers left out.
    for (int round = 0; round < 3; ++round) {
        double sw = 0, sk = 0, st = 0, skk = 0, skt = 0;
        for (double t : starts) {
            const double k = std::round((t - b.origin) / b.step);
            if (std::abs((t - b.origin) / b.step - k) > 0.3) continue;
            sw += 1, sk += k, st += t, skk += k * k, skt += k * t;
        }
        const double det = sw * skk - sk * sk;
        if (sw < 2 || std::abs(det) < 1e-9) break;
        const double s = (sw * skt - sk * st) / det;
        if (s <= 0) break;
        b.step = s;
        b.origin = (st - s * sk) / sw;
    }
    std::vector<double> rel;
    for (double t : starts) rel.push_back(t - b.origin);
    b.fit = std::abs(coherence(rel, b.step));
    // The origin as the step before the first start's.
    b.origin += std::floor((first - b.origin) / b.step + 0.5) * b.step;
    return b;
}

Result<VoiceReading> readVoice(AudioStream &stream, const JobControl &job) {
    VoiceReading r;
    if (Status w = stream.rewind(); !w) return w;
    const uint_t rate = static_cast<uint_t>(stream.sampleRate());
    uint_t window = 256;
    while (window < rate * 0.046) window *= 2;
    const uint_t hop = window / 8;
    Owned<aubio_pitch_t> pitch(new_aubio_pitch("yinfft", window, hop, rate));
    Owned<aubio_onset_t> onset(new_aubio_onset("specflux", window, hop, rate));
    Owned<fvec_t> in(new_fvec(hop)), pitchOut(new_fvec(1)), onsetOut(new_fvec(1));
    if (!pitch || !onset || !in || !pitchOut || !onsetOut)
        return Status::failure("cannot be followed at " + std::to_string(rate) + " samples a second");
    aubio_pitch_set_unit(pitch.get(), "Hz");
    aubio_pitch_set_silence(pitch.get(), -70);
    aubio_onset_set_minioi_s(onset.get(), 0.05f);

    std::vector<Frame> frames;
    std::vector<float> hopDb; // the level of each hop alone, for the attacks
    std::vector<double> onsets;
    // The window the pitch is read from, oldest first: its level, and how alike it is one
    // period apart (yinfft's own confidence is no figure to go by).
    std::vector<float> recent(window, 0.0f);
    std::size_t filled = 0;
    std::vector<float> buf(4096);
    std::int64_t done = 0;
    const double total = std::max<double>(1, static_cast<double>(stream.frames()));
    while (const std::size_t n = stream.read(buf)) {
        for (std::size_t i = 0; i < n; ++i) {
            const float x = std::isfinite(buf[i]) ? buf[i] : 0.0f;
            r.peak = std::max(r.peak, static_cast<double>(std::abs(x)));
            in->data[filled++] = x;
            if (filled < hop) continue;
            filled = 0;
            aubio_pitch_do(pitch.get(), in.get(), pitchOut.get());
            aubio_onset_do(onset.get(), in.get(), onsetOut.get());
            if (onsetOut->data[0] != 0) onsets.push_back(aubio_onset_get_last_s(onset.get()));
            Frame f;
            const double end = static_cast<double>((frames.size() + 1) * hop);
            f.t = static_cast<float>((end - window / 2.0) / rate);
            std::copy(recent.begin() + hop, recent.end(), recent.begin());
            std::copy(in->data, in->data + hop, recent.end() - hop);
            double energy = 0, hopEnergy = 0;
            for (float v : recent) energy += static_cast<double>(v) * v;
            for (uint_t k = 0; k < hop; ++k) hopEnergy += static_cast<double>(in->data[k]) * in->data[k];
            hopDb.push_back(static_cast<float>(10 * std::log10(hopEnergy / hop + 1e-12)));
            const double hz = pitchOut->data[0];
            f.conf = hz > 0 ? periodicity(recent, static_cast<double>(rate) / hz) : 0.0f;
            f.key = hz > 40 && hz < 5000 ? static_cast<float>(69 + 12 * std::log2(hz / 440.0)) : 0.0f;
            f.db = static_cast<float>(10 * std::log10(std::max(energy, 0.0) / window + 1e-12));
            frames.push_back(f);
        }
        done += static_cast<std::int64_t>(n);
        job.report(static_cast<double>(done) / total * 0.9);
        if (job.cancelled()) return r;
    }
    if (frames.empty()) return r;

    float loudest = -200;
    for (const Frame &f : frames) loudest = std::max(loudest, f.db);
    const float floor = std::max(loudest - 35.0f, -70.0f);
    const double frameSeconds = static_cast<double>(hop) / rate;
    auto loud = [&](std::size_t i) { return frames[i].db > floor; };
    auto voiced = [&](std::size_t i) { return loud(i) && frames[i].conf >= kConfidence && frames[i].key > 0; };
    // A note holds through the moments its pitch is less clear: a change of note, a breath.
    auto holds = [&](std::size_t i) { return loud(i) && frames[i].conf >= kHoldConfidence && frames[i].key > 0; };

    // Loud without a pitch for a while: several notes at once (or noise).
    std::size_t pitchless = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (loud(i)) r.loudSeconds += frameSeconds;
        if (voiced(i)) r.voicedSeconds += frameSeconds;
        pitchless = loud(i) && !voiced(i) ? pitchless + 1 : 0;
        if (r.severalFrom < 0 && pitchless * frameSeconds >= kSeveralSeconds)
            r.severalFrom = std::max(0.0f, frames[i + 1 - pitchless].t);
    }

    // Notes: runs of a pitch, cut where it leaps, breaks off or an onset strikes it again.
    const auto leapFrames = static_cast<std::size_t>(std::ceil(kLeapSeconds / frameSeconds));
    const auto breakFrames = static_cast<std::size_t>(std::ceil(kBreakSeconds / frameSeconds));
    struct Piece {
        std::size_t from, to; // frames, inclusive
        std::vector<float> keys;
    };
    std::vector<Piece> pieces;
    std::vector<bool> struck(frames.size(), false);
    for (double t : onsets) {
        // The frame whose window first holds the onset's sound, and a rise in level there.
        auto it = std::lower_bound(frames.begin(), frames.end(), t, [](const Frame &f, double v) { return f.t < v; });
        const std::size_t i = static_cast<std::size_t>(it - frames.begin());
        if (i >= frames.size()) continue;
        const auto j = static_cast<std::size_t>(std::max(0.0, t * rate / hop));
        float low = 1e9f, high = -1e9f;
        for (std::size_t k = j >= 6 ? j - 6 : 0; k < j && k < hopDb.size(); ++k) low = std::min(low, hopDb[k]);
        for (std::size_t k = j; k < j + 4 && k < hopDb.size(); ++k) high = std::max(high, hopDb[k]);
        // A new attack shows as a rise in level, or (a note struck again over its own
        // ringing) as a moment the wave is less like itself.
        float steady = 0, dip = 1;
        for (std::size_t k = i >= 8 ? i - 8 : 0; k + 2 < i; ++k) steady = std::max(steady, frames[k].conf);
        for (std::size_t k = i >= 2 ? i - 2 : 0; k < i + 5 && k < frames.size(); ++k)
            dip = std::min(dip, frames[k].conf);
        if (high - low >= 2 || steady - dip >= 0.1f) struck[i] = true;
    }
    bool open = false;
    Piece cur;
    RunningMedian keysMedian; // of cur.keys
    double ref = 0;
    std::size_t lost = 0, leaping = 0;
    auto close = [&](std::size_t to) {
        if (open && to >= cur.from) {
            cur.to = to;
            pieces.push_back(cur);
        }
        open = false;
    };
    // A note let go dies away fast: 9 dB down within a tenth of a second ends it, and its
    // ringing starts no note until something is struck, leaps or swells again.
    const auto releaseFrames = static_cast<std::size_t>(std::ceil(0.1 / frameSeconds));
    bool released = false;
    float releasedAt = 0, releasedKey = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (released) releasedAt = std::min(releasedAt, frames[i].db);
        if (open ? !holds(i) : !voiced(i)) {
            if (open && ++lost > breakFrames) close(i - lost);
            continue;
        }
        lost = 0;
        const float key = frames[i].key;
        if (released) {
            if (!struck[i] && std::abs(key - releasedKey) <= kLeap && frames[i].db < releasedAt + 6) continue;
            released = false;
        }
        // An attack's own flutter is no new note: one strikes again only once the note has held.
        if (open && struck[i] && (i - cur.from) * frameSeconds >= kRestrikeSeconds) close(i - 1);
        if (open && (i - cur.from) * frameSeconds >= kMinNoteSeconds) {
            float recent = -200;
            for (std::size_t k = i > releaseFrames ? i - releaseFrames : 0; k < i; ++k)
                recent = std::max(recent, frames[k].db);
            if (frames[i].db < recent - 9) {
                // It ended where the fall began.
                std::size_t fall = i;
                while (fall > cur.from + 1 && frames[fall - 1].db < recent - 3) --fall;
                close(fall - 1);
                released = true;
                releasedAt = frames[i].db;
                releasedKey = static_cast<float>(ref);
                continue;
            }
        }
        if (!open) {
            cur = Piece{i, i, {key}};
            keysMedian.reset(cur.keys);
            ref = key;
            open = true;
            leaping = 0;
            continue;
        }
        if (std::abs(key - ref) > kLeap) {
            if (++leaping >= leapFrames) {
                const std::size_t from = i + 1 - leaping;
                std::vector<float> moved(cur.keys.end() - static_cast<long>(std::min(cur.keys.size(), leaping - 1)),
                                         cur.keys.end());
                cur.keys.resize(cur.keys.size() - moved.size());
                close(from - 1);
                moved.push_back(key);
                cur = Piece{from, i, moved};
                keysMedian.reset(cur.keys);
                ref = keysMedian.value();
                open = true;
                leaping = 0;
                continue;
            }
        } else {
            leaping = 0;
        }
        cur.keys.push_back(key);
        keysMedian.add(key);
        if (cur.keys.size() % 8 == 0 || cur.keys.size() < 8) ref = keysMedian.value();
    }
    close(frames.size() - 1 - std::min(lost, frames.size() - 1));

    for (const Piece &p : pieces) {
        VoiceNote n;
        n.start = std::max(0.0, frames[p.from].t - frameSeconds / 2);
        n.end = frames[p.to].t + frameSeconds / 2;
        if (n.end - n.start < kMinNoteSeconds || p.keys.empty()) continue;
        n.key = static_cast<int>(std::lround(median(p.keys)));
        // An onset just before the pitch settled is where the note began (and where the one
        // before it, still ringing, ended).
        auto it = std::upper_bound(onsets.begin(), onsets.end(), n.start + 0.01);
        if (it != onsets.begin() && n.start - *(it - 1) < 0.08) {
            const double onsetAt = std::max(0.0, *(it - 1));
            if (r.notes.empty() || onsetAt >= r.notes.back().end)
                n.start = onsetAt;
            else if (onsetAt > r.notes.back().start + kMinNoteSeconds && r.notes.back().key != n.key)
                r.notes.back().end = n.start = onsetAt;
        }
        if (!r.notes.empty() && r.notes.back().key == n.key && n.start - r.notes.back().end < kBreakSeconds &&
            (!struck[p.from] || n.end - n.start < kRestrikeSeconds ||
             r.notes.back().end - r.notes.back().start < kRestrikeSeconds)) {
            r.notes.back().end = n.end; // a glide away and back, or a lost moment: one note
            continue;
        }
        if (!r.notes.empty()) n.start = std::max(n.start, r.notes.back().end);
        r.notes.push_back(n);
    }
    std::vector<double> starts;
    for (const VoiceNote &n : r.notes) starts.push_back(n.start);
    const Beat beat = findBeat(starts);
    r.beat = beat.step;
    r.beatOrigin = beat.origin;
    r.beatFit = beat.fit;
    job.report(1);
    return r;
}

} // namespace cbx::record
