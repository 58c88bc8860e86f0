#include "convert/midifile.h"

#include "convert/midicheck.h"

#include "common/bytes.h"
#include "common/fileio.h"

#include <smf.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <chrono>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace cbx {

namespace {
// libsmf reports through GLib's log; its words go into the error instead of onto stderr.
thread_local std::string smfMessage;
void smfLog(const gchar *, GLogLevelFlags, const gchar *message, gpointer) { smfMessage = message ? message : ""; }
void quietLibsmf() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_handler("libsmf",
                          static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                          smfLog, nullptr);
    });
}

struct SmfDeleter {
    // smf_delete takes each event out of its track one at a time, searching and renumbering
    // the track every time, which is quadratic: a 10,000-note file took 60 ms to free. The
    // events are freed here first, detached from their tracks, and the tracks emptied.
    void operator()(smf_t *smf) const {
        for (int t = 1; t <= smf->number_of_tracks; ++t) {
            smf_track_t *track = smf_get_track_by_number(smf, t);
            if (!track) continue;
            for (int i = 1; i <= track->number_of_events; ++i) {
                smf_event_t *e = smf_track_get_event_by_number(track, i);
                if (!e) continue;
                e->track = nullptr;
                smf_event_delete(e);
            }
            g_ptr_array_set_size(track->events_array, 0);
            track->number_of_events = 0;
        }
        smf_delete(smf);
    }
};
using SmfPtr = std::unique_ptr<smf_t, SmfDeleter>;

bool isMeta(const smf_event_t *e, int type) {
    return e->midi_buffer_length >= 2 && e->midi_buffer[0] == 0xFF && e->midi_buffer[1] == type;
}
// The text of a meta event: a variable-length count after the type, then the bytes.
std::string metaText(const smf_event_t *e) {
    int i = 2;
    std::size_t length = 0;
    while (i < e->midi_buffer_length) {
        const unsigned char b = e->midi_buffer[i++];
        length = (length << 7) | (b & 0x7F);
        if (!(b & 0x80)) break;
    }
    const auto room = static_cast<std::size_t>(std::max(0, e->midi_buffer_length - i));
    return std::string(reinterpret_cast<const char *>(e->midi_buffer + i), std::min(length, room));
}
// libsmf still stops on some files whose structure is sound (an assert deep in its
// parser). The file is loaded first in a child process; only when that one comes back is
// it loaded here.
bool loadsWithoutStopping(const std::vector<std::uint8_t> &bytes) {
#ifdef _WIN32
    (void)bytes;
    return true;
#else
    const pid_t child = fork();
    if (child < 0) return true; // no way to tell: go on
    if (child == 0) {
        // The child ends as the library makes it end, whoever watches for crashes here.
        for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, SIG_DFL);
        smf_t *smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
        _exit(smf ? 0 : 1);
    }
    // A child stuck for long (a lock another thread held at the fork) is stopped: the
    // window must not wait on it.
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A file libsmf refuses is refused again below, with its message.
    return WIFEXITED(status);
#endif
}
} // namespace

Result<MidiSong> readMidiFile(const std::filesystem::path &path) {
    // Read here, in one bounded block: libsmf's own loader takes whatever the file holds.
    auto bytes = readFile(path, kMaxMidiBytes);
    if (!bytes) {
        return Status::failure("cannot be read: " + bytes.message());
    }
    return readMidiBytes(*bytes);
}

namespace {
// The reader, one method a phase: the checks that keep libsmf from stopping the program,
// the load, the tempo, every note event, the events paired into notes, and the parts.
//
// A type 2 file is a row of independent patterns, each with its own tempo, played one after
// another. libsmf reads no such file, so each track is read as a type 0 file of its own and
// its notes follow those of the track before: the whole file is one track of the song.
class MidiFileReader {
public:
    explicit MidiFileReader(const std::vector<std::uint8_t> &bytes) : bytes_(bytes) {}

    Result<MidiSong> read() {
        quietLibsmf();
        smfMessage.clear();
        if (Status checked = check(); !checked) return checked;
        if (formatOf(bytes_) != 2) {
            if (Status loaded = load(bytes_); !loaded) return loaded;
            readTempo(true);
            collectEvents(0, 0);
            pairNotes(smf_get_length_seconds(smf_.get()));
        } else {
            double at = 0;
            const std::vector<std::vector<std::uint8_t>> patterns = patternsOf(bytes_);
            for (std::size_t i = 0; i < patterns.size(); ++i) {
                if (Status loaded = load(patterns[i]); !loaded)
                    return Status::failure(loaded.message() + " in track " + std::to_string(i + 1) +
                                           " of a type 2 file");
                readTempo(i == 0);
                collectEvents(at, 1);
                const double length = smf_get_length_seconds(smf_.get());
                pairNotes(at + length);
                at += length;
            }
            song_.format = 2;
        }
        listParts();
        return std::move(song_);
    }

private:
    struct Pending {
        int track, channel, key;
        double start;
        bool on;
    };
    using NoteId = std::array<int, 3>; // track, channel, key

    Status check() const {
        if (bytes_.size() > kMaxMidiBytes) return Status::failure("too big for a MIDI file");
        // libsmf ends the program on many a damaged file: it gets only files checked whole.
        if (const Status structure = checkMidiStructure(bytes_); !structure)
            return Status::failure("not a readable MIDI file (" + structure.message() + ")");
        return Status();
    }

    // The header's format field (the structure is checked by then).
    static int formatOf(const std::vector<std::uint8_t> &bytes) { return bytes[8] << 8 | bytes[9]; }

    // Each track of a checked file as a type 0 file of its own, with the file's division.
    static std::vector<std::vector<std::uint8_t>> patternsOf(const std::vector<std::uint8_t> &bytes) {
        std::vector<std::vector<std::uint8_t>> patterns;
        for (std::size_t at = 14; at + 8 <= bytes.size();) {
            const std::size_t length = std::size_t{bytes[at + 4]} << 24 | std::size_t{bytes[at + 5]} << 16 |
                                       std::size_t{bytes[at + 6]} << 8 | bytes[at + 7];
            std::vector<std::uint8_t> one{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, bytes[12], bytes[13]};
            one.insert(one.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
            patterns.push_back(std::move(one));
            at += 8 + length;
        }
        return patterns;
    }

    Status load(const std::vector<std::uint8_t> &bytes) {
        if (!loadsWithoutStopping(bytes))
            return Status::failure("not a readable MIDI file (the MIDI library cannot read it)");
        smf_.reset(smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
        if (!smf_)
            return Status::failure(smfMessage.empty() ? "not a Standard MIDI File"
                                                      : "not a readable MIDI file (" + smfMessage + ")");
        song_.format = smf_->format;
        song_.ppqn = smf_->ppqn;
        return Status();
    }

    // The first tempo of the song, and every change after it.
    void readTempo(bool first) {
        if (first) {
            if (smf_tempo_t *t = smf_get_tempo_by_number(smf_.get(), 0))
                song_.firstTempo = t->microseconds_per_quarter_note;
            if (song_.firstTempo <= 0) song_.firstTempo = 500000;
        }
        for (int n = first ? 1 : 0; smf_get_tempo_by_number(smf_.get(), n); ++n) ++song_.tempoChanges;
    }

    // Every note-on and note-off, track by track (the events already carry their times in
    // seconds), and each track's first name; then in time order, where at one time each
    // track's events stay in the order the file gives them. The times start at `offset`;
    // a `track` above 0 is the track the events are given.
    void collectEvents(double offset, int asTrack) {
        events_.clear();
        for (int t = 1; t <= smf_->number_of_tracks; ++t) {
            smf_track_t *track = smf_get_track_by_number(smf_.get(), t);
            for (int i = 1; track && i <= track->number_of_events; ++i) {
                smf_event_t *e = smf_track_get_event_by_number(track, i);
                if (!e) continue;
                const int number = asTrack > 0 ? asTrack : e->track_number;
                if (isMeta(e, 0x03)) {
                    if (!names_.count(number)) names_[number] = metaText(e);
                    continue;
                }
                if (smf_event_is_metadata(e) || e->midi_buffer_length < 3) continue;
                const int status = e->midi_buffer[0] & 0xF0;
                const int channel = e->midi_buffer[0] & 0x0F;
                const int key = e->midi_buffer[1] & 0x7F;
                const int velocity = e->midi_buffer[2];
                if (status != 0x80 && status != 0x90) continue;
                events_.push_back({number, channel, key, offset + e->time_seconds, status == 0x90 && velocity > 0});
            }
        }
        std::stable_sort(events_.begin(), events_.end(),
                         [](const Pending &a, const Pending &b) { return a.start < b.start; });
    }

    void close(const NoteId &id, double at) {
        auto it = open_.find(id);
        if (it == open_.end()) return;
        song_.notes[it->second].end = at;
        open_.erase(it);
    }

    // The events made notes, time by time; a note still sounding at the end lasts to `end`.
    void pairNotes(double end) {
        std::vector<bool> used;
        for (std::size_t first = 0; first < events_.size();) {
            std::size_t last = first;
            while (last < events_.size() && events_[last].start == events_[first].start) ++last;
            // A note-off at the time its key is struck again ends the earlier note, whichever
            // of the two the file wrote first; any other note-off at that time ends a note
            // begun then (a note of no length, which gets its tick later).
            used.assign(last - first, false);
            for (std::size_t i = first; i < last; ++i) {
                const Pending &p = events_[i];
                const NoteId id{p.track, p.channel, p.key};
                if (!p.on && open_.count(id)) {
                    close(id, p.start);
                    used[i - first] = true;
                }
            }
            for (std::size_t i = first; i < last; ++i) {
                if (used[i - first]) continue;
                const Pending &p = events_[i];
                const NoteId id{p.track, p.channel, p.key};
                close(id, p.start); // a key struck again ends its earlier note
                if (!p.on) continue;
                open_[id] = song_.notes.size();
                song_.notes.push_back({p.start, p.start, p.track, p.channel, p.key});
            }
            first = last;
        }
        for (const auto &[id, index] : open_) song_.notes[index].end = std::max(end, song_.notes[index].start);
        open_.clear();
    }

    // Each track with notes; a track of several channels also channel by channel.
    void listParts() {
        std::map<int, std::map<int, MidiPart>> byTrack;
        for (const MidiNote &n : song_.notes) {
            for (int channel : {-1, n.channel}) {
                MidiPart &part = byTrack[n.track][channel];
                part.track = n.track;
                part.channel = channel;
                ++part.notes;
                // A drum's key is no pitch: a whole track's range is that of its notes.
                if (channel == -1 && n.channel == kDrumChannel) continue;
                part.lowest = std::min(part.lowest, n.key);
                part.highest = std::max(part.highest, n.key);
            }
        }
        for (auto &[track, channels] : byTrack) {
            const bool several = channels.size() > 2;
            for (auto &[channel, part] : channels) {
                if (names_.count(track)) part.name = names_[track];
                if (channel == -1 && !several) continue;
                song_.parts.push_back(part);
            }
        }
    }

    const std::vector<std::uint8_t> &bytes_;
    SmfPtr smf_;
    MidiSong song_;
    std::map<int, std::string> names_;
    std::vector<Pending> events_;
    std::map<NoteId, std::size_t> open_; // sounding notes: where they are in song_.notes
};
} // namespace

Result<MidiSong> readMidiBytes(const std::vector<std::uint8_t> &bytes) { return MidiFileReader(bytes).read(); }

Status writeMidiFile(const std::filesystem::path &path, int ppqn, int microsecondsPerQuarter,
                     const std::string &trackName, const std::vector<MidiOutNote> &notes, long endPulse,
                     FileLayer &files) {
    quietLibsmf();
    smfMessage.clear();
    SmfPtr smf(smf_new());
    if (!smf || smf_set_ppqn(smf.get(), ppqn) != 0) {
        return Status::failure("the MIDI file could not be set up");
    }
    smf_track_t *track = smf_track_new();
    smf_add_track(smf.get(), track);
    if (smf_set_format(smf.get(), 0) != 0) {
        return Status::failure("the MIDI file could not be set up");
    }
    auto meta = [&](std::vector<unsigned char> bytes) {
        smf_event_t *e = smf_event_new_from_pointer(bytes.data(), static_cast<int>(bytes.size()));
        if (e) smf_track_add_event_pulses(track, e, 0);
    };
    if (!trackName.empty()) {
        const std::string name = trackName.substr(0, 127);
        std::vector<unsigned char> bytes{0xFF, 0x03, static_cast<unsigned char>(name.size())};
        bytes.insert(bytes.end(), name.begin(), name.end());
        meta(bytes);
    }
    const auto t = static_cast<unsigned>(microsecondsPerQuarter);
    meta({0xFF, 0x51, 0x03, static_cast<unsigned char>(t >> 16), static_cast<unsigned char>(t >> 8),
          static_cast<unsigned char>(t)});

    struct Out {
        long at;
        bool on;
        const MidiOutNote *note;
    };
    std::vector<Out> out;
    out.reserve(notes.size() * 2);
    for (const MidiOutNote &n : notes) {
        out.push_back({n.start, true, &n});
        out.push_back({n.start + n.length, false, &n});
    }
    // In time order, note-offs before note-ons at the same pulse.
    std::stable_sort(out.begin(), out.end(), [](const Out &a, const Out &b) {
        if (a.at != b.at) return a.at < b.at;
        return !a.on && b.on;
    });
    long last = 0;
    for (const Out &o : out) {
        const int status = (o.on ? 0x90 : 0x80) | (o.note->channel & 0x0F);
        smf_event_t *e = smf_event_new_from_bytes(status, o.note->key & 0x7F, o.on ? (o.note->velocity & 0x7F) : 0);
        if (!e) {
            return Status::failure("a note could not be written");
        }
        smf_track_add_event_pulses(track, e, static_cast<int>(o.at));
        last = std::max(last, o.at);
    }
    if (smf_track_add_eot_pulses(track, static_cast<int>(std::max(last, endPulse))) != 0) {
        return Status::failure("the end of the track could not be written");
    }
    // The library writes only to a named file: it writes a private one, whose bytes then go
    // to the target as every other file does (a failed save leaves the old file whole).
    std::error_code ec;
    std::FILE *scratchFile = nullptr;
    std::filesystem::path scratch;
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !scratchFile; ++attempt) {
        scratch = std::filesystem::temp_directory_path(ec) /
                  ("cantobox-midi-" + std::to_string(random()) + std::to_string(random()) + ".mid");
        ec = systemFiles().createNew(scratch, scratchFile);
    }
    if (!scratchFile) {
        return Status::failure("could not be written: " + describeError(ec));
    }
    std::fclose(scratchFile);
    const bool saved = smf_save(smf.get(), scratch.string().c_str()) == 0;
    auto bytes = saved ? readFile(scratch, kMaxMidiBytes) : Result<Bytes>(Status::failure("not saved"));
    std::filesystem::remove(scratch, ec);
    if (!bytes) {
        return Status::failure(!saved && !smfMessage.empty() ? "could not be written (" + smfMessage + ")"
                                                             : "could not be written");
    }
    if (const Status written = writeFileTruncated(path, asChars(*bytes), files); !written) {
        return Status::failure("could not be written: " + written.message());
    }
    return Status();
}

} // namespace cbx
