#include "convert/conversion.h"

#include "common/fileio.h"
#include "convert/zzm.h"
#include "convert/zzmimport.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "files/songfile.h"
#include "convert/midifile.h"
#include "convert/musicexport.h"
#include "zzt/music/timingfitter.h"
#include "tools/worlddump.h"
#include "zzt/world.h"

#include <algorithm>
#include <cstdio>

namespace cbx {

namespace fs = std::filesystem;

FileKind kindOfPath(const fs::path &path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (ext == ".cbx") return FileKind::Cbx;
    if (ext == ".txt") return FileKind::Txt;
    if (ext == ".brd") return FileKind::Brd;
    if (ext == ".zzt") return FileKind::Zzt;
    if (ext == ".mid" || ext == ".midi") return FileKind::Mid;
    if (ext == ".zzm") return FileKind::Zzm;
    if (ext == ".wav") return FileKind::Wav;
    return FileKind::Unknown;
}

bool canRead(FileKind k) { return k != FileKind::Wav && k != FileKind::Unknown; }
bool canWrite(FileKind k) { return k != FileKind::Zzt && k != FileKind::Unknown; }

std::vector<std::string> exportedProgram(const Song &song, const std::string &objectName) {
    return programLines(objectProgram(song, objectName, ProgramForm::Board));
}

namespace {
Status failure(std::string error) { return Status::failure(std::move(error)); }

// Asked to fit, a song that still drops a statement or runs dry in some start is no conversion.
ConvertResult unfitted(const FitResult &fit) {
    std::string error = "cannot be fitted:";
    for (const std::string &p : fit.problems) error += " " + p;
    return failure(error);
}

// The source's own name for the object, where the caller takes it.
void takeName(Converted &r, const ImportedSong &imported, const ConvertOptions &options) {
    if (options.nameFromSource && imported.name) r.objectName = *imported.name;
}

ConvertResult importProgram(Song &song, const Result<ProgramListing> &read, const ConvertOptions &options) {
    const int number = options.object;
    if (!read) return failure(read.message());
    const ProgramListing &listing = *read;
    if (listing.programs.empty()) return failure("holds no program with a #play line");
    const int n = number > 0 ? number : 1;
    if (n > static_cast<int>(listing.programs.size()))
        return failure("has no music program number " + std::to_string(n) + " (it has " +
                       std::to_string(listing.programs.size()) + ")");
    Converted r;
    r.notes = listing.problems;
    if (number <= 0 && listing.programs.size() > 1)
        r.notes.push_back("music program 1 of " + std::to_string(listing.programs.size()) +
                          " taken; --object N takes another (see --list)");
    const ImportedSong imported = songFromProgram(listing.programs[static_cast<std::size_t>(n - 1)].lines);
    takeName(r, imported, options);
    applyImport(song, imported);
    for (auto &note : imported.notes()) r.notes.push_back(note);
    return r;
}

// The reading itself, on a copy of the caller's song.
ConvertResult readSong(Song &song, const fs::path &in, const ConvertOptions &options) {
    const FileKind kind = kindOfPath(in);
    if (!canRead(kind)) return failure("is of a kind that cannot be read (use .cbx, .txt, .brd, .zzt, .mid or .zzm)");
    // An option the input has nothing for is a mistake worth telling, not one to pass over.
    if (options.track > 0 && kind != FileKind::Mid) return failure("has no tracks: --track is for MIDI files");
    if ((options.ticksPerQuarter > 0 || options.keepTempo) && kind != FileKind::Mid)
        return failure(std::string("has no quarter notes to time: ") +
                       (options.keepTempo ? "--keep-tempo" : "--ticks-per-quarter") + " is for MIDI files");
    if (options.object > 0 && kind != FileKind::Zzt && kind != FileKind::Brd)
        return failure("has no music programs to choose from: --object is for worlds and boards");
    if (options.song > 0 && kind != FileKind::Zzm)
        return failure("has no songs to choose from: --song is for ZZM files");
    Converted r;
    if (kind == FileKind::Mid) {
        const Result<MidiSong> read = readMidiFile(in);
        if (!read) return failure(read.message());
        const MidiSong &midi = *read;
        if (midi.parts.empty()) return failure("holds no notes");
        const int track = options.track > 0 ? options.track : 1;
        if (track > static_cast<int>(midi.parts.size()))
            return failure("has no track number " + std::to_string(track) + " (it has " +
                           std::to_string(midi.parts.size()) + ")");
        if (options.ticksPerQuarter < 0) return failure("cannot be read at a negative number of ticks per quarter");
        MidiImportOptions mo;
        mo.part = track - 1;
        mo.ticksPerQuarter = options.ticksPerQuarter > 0 ? options.ticksPerQuarter
                             : options.keepTempo         ? tempoTicksPerQuarter(midi)
                                                         : defaultTicksPerQuarter(midi);
        const MidiImportSummary s = importMidi(song, midi, mo);
        if (options.track <= 0 && midi.parts.size() > 1)
            r.notes.push_back("track 1 of " + std::to_string(midi.parts.size()) + " taken; --track N takes another");
        char timing[96];
        std::snprintf(timing, sizeof timing, "; timing error at most %.1f ms, %.1f ms on average; ", s.maxErrorMs,
                      s.meanErrorMs);
        r.notes.push_back(
            std::to_string(s.notesTaken) + (s.notesTaken == 1 ? " note" : " notes") + " taken, " +
            std::to_string(s.notesLost) + " lost to overlap, " + std::to_string(s.octavesMoved) + " moved by octaves" +
            (s.drumsLeftOut > 0 ? ", " + std::to_string(s.drumsLeftOut) + " drums left out" : "") + timing + "at " +
            std::to_string(mo.ticksPerQuarter) + " ticks a quarter it " + tempoText(midi, mo.ticksPerQuarter) + ".");
        if (options.fit && !s.fit.fitted()) return unfitted(s.fit);
        for (const std::string &p : s.fit.problems) r.notes.push_back(p);
        return r;
    }
    // The most each kind of file can hold (a text is a program: a board's worth).
    const std::size_t limit = kind == FileKind::Cbx   ? songfile::kMaxFileBytes
                              : kind == FileKind::Zzt ? zzt::kMaxWorldBytes
                              : kind == FileKind::Zzm ? zzm::kMaxFileBytes
                                                      : zzt::kMaxBoardFileBytes;
    auto bytes = readFile(in, limit);
    if (!bytes) return failure("cannot be read: " + bytes.message());
    switch (kind) {
    case FileKind::Cbx: {
        const SongReadResult read = decodeSong(*bytes, song.lines.empty() ? std::string("@") : song.lines[0]);
        if (!read.complete())
            return failure("is no whole song file: " +
                           (read.problem.empty() ? std::string("it is cut short") : read.problem));
        song = read.song;
        break;
    }
    case FileKind::Txt: {
        const std::string text(bytes->begin(), bytes->end());
        const ImportedSong imported = songFromText(text);
        takeName(r, imported, options);
        applyImport(song, imported);
        r.notes = imported.notes();
        break;
    }
    case FileKind::Zzm: {
        const Result<zzm::Collection> read =
            zzm::readCollection(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
        if (!read) return failure(read.message());
        const zzm::Song *chosen = options.song > 0 ? read->find(options.song) : &read->songs.front();
        if (!chosen) return failure("has no song number " + std::to_string(options.song) + " (see --list)");
        if (chosen->lines.empty()) return failure("song " + std::to_string(chosen->number) + " holds no music");
        r.notes = read->notes;
        if (options.song <= 0 && read->songs.size() > 1)
            r.notes.push_back("song " + std::to_string(chosen->number) + " of " + std::to_string(read->songs.size()) +
                              " taken; --song N takes another (see --list)");
        const ZzmImport imported = songFromZzm(*chosen);
        applyImport(song, imported.song);
        for (const std::string &note : imported.notes) r.notes.push_back(note);
        break;
    }
    case FileKind::Brd:
    case FileKind::Zzt: {
        ConvertResult imported =
            importProgram(song, kind == FileKind::Brd ? listBoardMusic(*bytes) : listWorldMusic(*bytes), options);
        if (!imported) return imported;
        r = std::move(*imported);
        break;
    }
    default: return failure("cannot be read");
    }
    if (options.fit) {
        const FitResult fit = fitSong(song);
        if (!fit.fitted()) return unfitted(fit);
    }
    return r;
}

} // namespace

ConvertResult readInto(Song &into, const fs::path &in, const ConvertOptions &options) {
    Song song = into;
    ConvertResult r = readSong(song, in, options);
    if (r) into = std::move(song);
    return r;
}

ConvertResult writeFrom(const Song &song, const std::string &objectName, const fs::path &out,
                        const fs::path &boardTemplate, int endlessSeconds) {
    const FileKind kind = kindOfPath(out);
    if (!canWrite(kind))
        return failure("is of a kind that cannot be written (use .cbx, .txt, .brd, .mid, .zzm or .wav)");
    Converted r;
    switch (kind) {
    case FileKind::Cbx: {
        if (auto problem = findRoomProblem(song)) return failure("cannot hold the song: " + describe(*problem, song));
        const Status w = writeSongFile(out, song);
        if (!w) return failure(w.message());
        break;
    }
    case FileKind::Txt: {
        const std::string text = objectProgram(song, objectName, ProgramForm::Text);
        if (const Status w = writeTextFile(out, text); !w) return failure(w.message());
        if (const Status room = boardRoomForText(text); !room)
            r.notes.push_back("written, but no ZZT board can hold this program. " + room.message());
        break;
    }
    case FileKind::Brd: {
        const Status w = writeBoardFile(boardTemplate, out, objectProgram(song, objectName, ProgramForm::Board));
        if (!w) return failure(w.message());
        break;
    }
    case FileKind::Mid:
        if (Status w = exportMidi(exportedProgram(song, objectName), out, song.title); !w) return w;
        break;
    case FileKind::Zzm:
        if (Status w = writeFileTruncated(out, zzm::writeCollection(collectionOf(song, objectName), zzm::stampTime()));
            !w)
            return failure("cannot be written: " + w.message());
        break;
    case FileKind::Wav: {
        const Result<WavWritten> w = exportWav(exportedProgram(song, objectName), out, endlessSeconds);
        if (!w) return failure(w.message());
        // A silent file would pass for a song: none is written, and that is a failure.
        if (w->plan.kind == WavPlan::Silent) return failure(describe(*w) + "; nothing was written");
        r.notes.push_back(describe(*w));
        break;
    }
    default: return failure("cannot be written");
    }
    return r;
}

} // namespace cbx
