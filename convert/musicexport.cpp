#include "convert/musicexport.h"

#include "convert/midiimport.h"
#include "zzt/music/analysis.h"
#include "zzt/music/render.h"

namespace cbx {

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
            continue;  // rests and silent notes
        } else {
            m.key = (n.note >> 4) * 12 + (n.note & 0x0F) + 24;  // octave 3 C is 60
        }
        out.push_back(m);
    }
    endTick = std::max(0L, static_cast<long>(a.endTick) - first);
    return out;
}

Status exportWav(const std::vector<std::string> &program, const std::filesystem::path &path) {
    const auto r = music::renderSongToWav(program, path);
    return r.ok() ? Status() : Status::failure(r.message());
}

Status exportMidi(const std::vector<std::string> &program, const std::filesystem::path &path,
                  const std::string &trackName) {
    long end = 0;
    const std::vector<MidiOutNote> notes = midiNotesOf(program, end);
    return writeMidiFile(path, kExportTicksPerQuarter, kExportMicrosecondsPerQuarter, trackName, notes, end);
}

} // namespace cbx
