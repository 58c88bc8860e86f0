/*
 * Turns a song program into a MIDI or a WAV file. Both routes begin with music::analyzeSong, which
 * follows the program and gives its notes, its end and the reasons it stopped. For MIDI, those
 * notes become keys and start times handed to writeMidiFile. For WAV, planWav first sorts the
 * program by whether it sounds and whether it ends, because that choice decides if anything is
 * rendered, how many ticks of it, and what describe says of the result.
 */
#include "convert/musicexport.h"

#include "convert/midiimport.h"
#include "zzt/music/analysis.h"
#include "zzt/music/render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace cbx {

// Times are shifted so that the first event, even a rest, is at tick 0; a rest at the front
// therefore stays as silence before the first key. endTick moves by the same amount.
std::vector<MidiOutNote> midiNotesOf(const std::vector<std::string> &program, long &endTick) {
    const music::SongAnalysis a = music::analyzeSong(program);
    std::vector<MidiOutNote> out;
    const long first = a.notes.empty() ? 0 : static_cast<long>(a.notes.front().tick);
    for (const music::NoteEvent &n : a.notes) {
        MidiOutNote m;
        m.start = static_cast<long>(n.tick) - first;
        m.length = n.ticks;
        if (music::isDrum(n.note)) {
            m.channel = kDrumChannel;
            m.key = midiKeyOfDrum(n.note - music::kDrumByte);
        } else if (n.note == music::kRestByte || music::tableFrequency(n.note) == 0) {
            // Later notes keep their own start ticks, so what is skipped here remains as a gap.
            continue; // rests and silent notes
        } else {
            // The high four bits are the octave, the low four the semitone: 0x6B gives 6 * 12 + 11
            // + 24 = 107, the top key the import takes unmoved.
            m.key = (n.note >> 4) * 12 + (n.note & 0x0F) + 24; // octave 3 C is 60
        }
        out.push_back(m);
    }
    endTick = std::max(0L, static_cast<long>(a.endTick) - first);
    return out;
}

namespace {
// The same test as midiNotesOf makes; the two must agree, or a song could be silent in one export
// and not in the other.
bool audible(const music::NoteEvent &n) {
    return music::isDrum(n.note) || (n.note != music::kRestByte && music::tableFrequency(n.note) != 0);
}

// A program line of our exports as the code list numbers it: the name line is line 1, and the
// title and author comments stand between it and the code lines.
std::string whereText(int programLine) {
    if (programLine == 3) return "its first line";
    return "line " + std::to_string(programLine >= 3 ? programLine - 1 : programLine + 1);
}

// Holds only when no note is audible: any event in the list is then taken for a rest or a silent
// note.
std::string silenceOf(const music::SongAnalysis &a) {
    if (!a.notes.empty()) return "the song holds only rests and silent notes";
    if (a.stops.empty()) return "the program never reaches a note";
    const music::StopEvent &s = a.stops.front();
    if (s.reason == music::StopReason::EndCommand) return "the program waits for a message at " + whereText(s.line);
    return "the program stops before a note (" + music::describe(s.reason) + " at " + whereText(s.line) + ")";
}

// A program that can only go forward: #PLAY, #CYCLE and #END, idles and moves, comments,
// labels and text, and nothing that jumps. Such a song that is still playing when the engine
// stops following it ends later all the same.
bool goesOnlyForward(const std::vector<std::string> &program) {
    for (const std::string &line : program) {
        const std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos) continue;
        const char first = line[at];
        if (first == '/' || first == '?') {
            // A command after a move is not read, so even a harmless one makes the answer false.
            if (line.find('#', at) != std::string::npos) return false;
            continue;
        }
        if (first != '#') continue;
        std::string word;
        for (std::size_t i = at + 1; i < line.size() && std::isalpha(static_cast<unsigned char>(line[i])); ++i)
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
        // Any other word may jump, as ZZT takes an unknown command for a message to send. A bare #
        // leaves the word empty and is refused too.
        if (word != "play" && word != "cycle" && word != "end") return false;
    }
    return true;
}

std::string minutesText(int seconds) {
    if (seconds % 60 == 0) return seconds == 60 ? "minute" : std::to_string(seconds / 60) + " minutes";
    return std::to_string(seconds) + " seconds";
}
} // namespace

WavPlan planWav(const std::vector<std::string> &program) {
    const music::SongAnalysis a = music::analyzeSong(program);
    WavPlan plan;
    // Also true of an empty list. Tested before capped, so a program that runs on without a sound
    // is Silent, not Endless.
    if (std::none_of(a.notes.begin(), a.notes.end(), audible)) {
        plan.kind = WavPlan::Silent;
        plan.why = silenceOf(a);
    } else if (a.capped) {
        plan.kind = goesOnlyForward(program) ? WavPlan::Long : WavPlan::Endless;
    }
    return plan;
}

std::string describe(const WavWritten &w) {
    switch (w.plan.kind) {
    case WavPlan::Silent: return "nothing plays: " + w.plan.why;
    case WavPlan::Endless: return "the song never ends: the first " + minutesText(w.endlessSeconds);
    case WavPlan::Long:
        return "the song plays longer than " + minutesText(kMaxEndlessSeconds) + ": the first " +
               minutesText(kMaxEndlessSeconds);
    case WavPlan::Pass: break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", w.seconds);
    return text;
}

Result<WavWritten> exportWav(const std::vector<std::string> &program, const std::filesystem::path &path,
                             int endlessSeconds) {
    WavWritten w;
    w.plan = planWav(program);
    w.endlessSeconds = std::clamp(endlessSeconds, 1, kMaxEndlessSeconds);
    // This is a success with no file written; the caller learns it from plan.kind.
    if (w.plan.kind == WavPlan::Silent) return w;
    // Only an Endless song is cut at the chosen seconds, rounded up to a whole tick.
    const std::int64_t limit = w.plan.kind == WavPlan::Endless
                                   ? static_cast<std::int64_t>(std::ceil(w.endlessSeconds * music::kTicksPerSecond))
                                   : music::kMaxSongTicks;
    const auto r = music::renderSongToWav(program, path, {}, limit);
    if (!r) return Status::failure(r.message());
    // Taken from the samples rendered, not from the limit.
    w.seconds = static_cast<double>(r->samples) / music::kSampleRate;
    return w;
}

Status exportMidi(const std::vector<std::string> &program, const std::filesystem::path &path,
                  const std::string &trackName) {
    long end = 0;
    const std::vector<MidiOutNote> notes = midiNotesOf(program, end);
    return writeMidiFile(path, kExportTicksPerQuarter, kExportMicrosecondsPerQuarter, trackName, notes, end);
}

} // namespace cbx
