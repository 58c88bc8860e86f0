/*
 * Holds the readers and writers of the formats and joins them, in one table, to the names and
 * extensions of each kind; lookups, help texts and dialog filters are all drawn from that table. A
 * reader picks one program, track or song from the file, puts it into the song and reports what is
 * worth telling as notes. MIDI files and recordings are fitted during their import, the others in
 * a last step. A song may already be changed when its fit fails, so readers must be given a copy,
 * as readInto does.
 */
#include "convert/formats.h"

#include "common/ascii.h"
#include "common/fileio.h"
#include "convert/midifile.h"
#include "convert/musicexport.h"
#include "convert/recordingimport.h"
#include "convert/zzm.h"
#include "convert/zzmimport.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "files/songfile.h"
#include "zzt/board.h"
#include "zzt/music/timingfitter.h"
#include "zzt/world.h"

#include <cstdio>

namespace cbx {

namespace fs = std::filesystem;

namespace {
Status failure(std::string error) { return Status::failure(std::move(error)); }

// Asked to fit, a song that still drops a statement or runs dry in some start is no conversion.
ConvertResult unfitted(const FitResult &fit) {
    std::string error = "cannot be fitted:";
    for (const std::string &p : fit.problems) error += " " + p;
    return failure(error);
}

// The last step of every reading but MIDI's, whose import fits by itself.
ConvertResult fitIfAsked(Song &song, Converted r, const ConvertOptions &options) {
    // By now the song is filled in, so a failed fit leaves the new content in it. Without the
    // option the fitter is not run here at all, and a song with timing problems is read without a
    // word about them.
    if (options.fit) {
        const FitResult fit = fitSong(song);
        if (!fit.fitted()) return unfitted(fit);
    }
    return r;
}

// The source's own name for the object, where the caller takes it.
void takeName(Converted &r, const ImportedSong &imported, const ConvertOptions &options) {
    // Without a name in the source objectName stays unset, which tells the caller to keep its
    // default.
    if (options.nameFromSource && imported.name) r.objectName = *imported.name;
}

// --- readers -------------------------------------------------------------------------

ConvertResult readCbx(Song &song, const fs::path &in, const ConvertOptions &options) {
    // The song's present first line goes along to the reader. A song without lines has no lines[0]
    // to look at, so a bare @ stands in.
    const Result<SongReadResult> read = readSongFile(in, song.lines.empty() ? std::string("@") : song.lines[0]);
    if (!read) return read.status();
    // A file that could be opened but was read only in part is refused whole, so half a song never
    // passes for the real one.
    if (!read->complete())
        return failure("is no whole song file: " +
                       (read->problem.empty() ? std::string("it is cut short") : read->problem));
    song = read->song;
    return fitIfAsked(song, {}, options);
}

ConvertResult readTxt(Song &song, const fs::path &in, const ConvertOptions &options) {
    const Result<ImportedSong> imported = readTextProgram(in);
    if (!imported) return imported.status();
    Converted r;
    takeName(r, *imported, options);
    applyImport(song, *imported);
    r.notes = imported->notes();
    return fitIfAsked(song, std::move(r), options);
}

// Boards and worlds share everything from the listing on; the kind only tells readMusicListing
// which of the two it has before it.
ConvertResult readProgram(Song &song, FileKind kind, const fs::path &in, const ConvertOptions &options) {
    const Result<ProgramListing> read = readMusicListing(in, kind == FileKind::Brd);
    if (!read) return read.status();
    const ProgramListing &listing = *read;
    if (listing.programs.empty()) return failure("holds no program with a #play line");
    // Programs are counted from 1, and 0 or less means the first. With 3 programs, --object 3
    // takes index 2, while --object 4 fails and says that there are 3.
    const int n = options.object > 0 ? options.object : 1;
    if (n > static_cast<int>(listing.programs.size()))
        return failure("has no music program number " + std::to_string(n) + " (it has " +
                       std::to_string(listing.programs.size()) + ")");
    Converted r;
    r.notes = listing.problems;
    // The choice is told only when it was made for the user: a file with one program, or a number
    // given, needs no such note.
    if (options.object <= 0 && listing.programs.size() > 1)
        r.notes.push_back("music program 1 of " + std::to_string(listing.programs.size()) +
                          " taken; --object N takes another (see --list)");
    const MusicProgram &chosen = listing.programs[static_cast<std::size_t>(n - 1)];
    const ImportedSong imported = songFromProgram(chosen.lines, chosen.cycle);
    takeName(r, imported, options);
    applyImport(song, imported);
    for (auto &note : imported.notes()) r.notes.push_back(note);
    return fitIfAsked(song, std::move(r), options);
}

// The table's reader signature has no place for a kind, so this function and readZzt each fix it
// for readProgram.
ConvertResult readBrd(Song &song, const fs::path &in, const ConvertOptions &options) {
    return readProgram(song, FileKind::Brd, in, options);
}

ConvertResult readZzt(Song &song, const fs::path &in, const ConvertOptions &options) {
    return readProgram(song, FileKind::Zzt, in, options);
}

ConvertResult readMid(Song &song, const fs::path &in, const ConvertOptions &options) {
    const Result<MidiSong> read = readMidiFile(in);
    if (!read) return failure(read.message());
    const MidiSong &midi = *read;
    // Checked before the track number, so a file without notes is told as such and not as one
    // lacking track 1.
    if (midi.parts.empty()) return failure("holds no notes");
    const int track = options.track > 0 ? options.track : 1;
    if (track > static_cast<int>(midi.parts.size()))
        return failure("has no track number " + std::to_string(track) + " (it has " +
                       std::to_string(midi.parts.size()) + ")");
    if (options.ticksPerQuarter < 0) return failure("cannot be read at a negative number of ticks per quarter");
    MidiImportOptions mo;
    // The user counts tracks from 1, the importer counts parts from 0: --track 2 becomes part 1.
    mo.part = track - 1;
    // A number given outright wins over keepTempo: with 6 and keepTempo both set, 6 is used. Only
    // at 0 is the value worked out from the file itself.
    mo.ticksPerQuarter = options.ticksPerQuarter > 0 ? options.ticksPerQuarter
                         : options.keepTempo         ? tempoTicksPerQuarter(midi)
                                                     : defaultTicksPerQuarter(midi);
    mo.chords = options.chords.value_or(ChordRule::Highest);
    mo.order = options.order.value_or(ArpeggioOrder::Up);
    const MidiImportSummary s = importMidi(song, midi, mo);
    // The refusal is set behind the track's number, so its text has to read on from there.
    if (s.refusal) return failure("track " + std::to_string(track) + " " + *s.refusal);
    Converted r;
    if (options.track <= 0 && midi.parts.size() > 1)
        r.notes.push_back("track 1 of " + std::to_string(midi.parts.size()) + " taken; --track N takes another");
    // snprintf keeps the text within the buffer: an enormous error figure would be cut short, not
    // written past the end.
    char timing[96];
    std::snprintf(timing, sizeof timing, "; timing error at most %.1f ms, %.1f ms on average; ", s.maxErrorMs,
                  s.meanErrorMs);
    // The pieces form a single sentence, for example "1 note taken, ..., 4 moved by octaves, 30
    // drums left out; timing error at most 12.5 ms, 3.1 ms on average; at 8 ticks a quarter it
    // ...". The drums appear only when some were left out, and tempoText supplies the words after
    // "it".
    r.notes.push_back(std::to_string(s.notesTaken) + (s.notesTaken == 1 ? " note" : " notes") + " taken, " +
                      notHeardText(s, mo.chords) + ", " + std::to_string(s.octavesMoved) + " moved by octaves" +
                      (s.drumsLeftOut > 0 ? ", " + std::to_string(s.drumsLeftOut) + " drums left out" : "") + timing +
                      "at " + std::to_string(mo.ticksPerQuarter) + " ticks a quarter it " +
                      tempoText(midi, mo.ticksPerQuarter) + ".");
    // The same fit result is judged two ways: with the fit option a song that does not fit is a
    // failure, without it the problems become notes and the reading succeeds.
    if (options.fit && !s.fit.fitted()) return unfitted(s.fit);
    for (const std::string &p : s.fit.problems) r.notes.push_back(p);
    return r;
}

ConvertResult readZzm(Song &song, const fs::path &in, const ConvertOptions &options) {
    const Result<zzm::Collection> read = readZzmFile(in);
    if (!read) return read.status();
    // A number given is looked up with find and not used as an index. The texts below therefore
    // name chosen->number, since the first song in the file need not be number 1.
    const zzm::Song *chosen = options.song > 0 ? read->find(options.song) : &read->songs.front();
    if (!chosen) return failure("has no song number " + std::to_string(options.song) + " (see --list)");
    if (chosen->lines.empty()) return failure("song " + std::to_string(chosen->number) + " holds no music");
    Converted r;
    r.notes = read->notes;
    if (options.song <= 0 && read->songs.size() > 1)
        r.notes.push_back("song " + std::to_string(chosen->number) + " of " + std::to_string(read->songs.size()) +
                          " taken; --song N takes another (see --list)");
    const ZzmImport imported = songFromZzm(*chosen);
    // Tested before applyImport, so a refused import leaves the song untouched.
    if (imported.refusal) return failure("cannot be imported: " + *imported.refusal);
    applyImport(song, imported.song);
    for (const std::string &note : imported.notes) r.notes.push_back(note);
    return fitIfAsked(song, std::move(r), options);
}

ConvertResult readRecording(Song &song, const fs::path &in, const ConvertOptions &options) {
    // 0 is let through and means that no number was given; the importer gets it together with
    // keepTempo and settles the timing.
    if (options.ticksPerQuarter < 0) return failure("cannot be read at a negative number of ticks per quarter");
    RecordingOptions ro;
    ro.ticksPerQuarter = options.ticksPerQuarter;
    ro.keepTempo = options.keepTempo;
    const Result<RecordingSummary> read = importRecording(song, in, ro);
    if (!read) return read.status();
    // The import has already fitted the song, so only the verdict is left to take here, as in
    // readMid.
    if (options.fit && !read->fit.fitted()) return unfitted(read->fit);
    Converted r;
    r.notes.push_back(read->figures() + "; " + read->readAs() + ".");
    for (const std::string &w : read->warnings) r.notes.push_back(w);
    for (const std::string &p : read->fit.problems) r.notes.push_back(p);
    return r;
}

// --- writers -------------------------------------------------------------------------

ConvertResult writeCbx(const Song &song, const fs::path &out, const WriteSettings &) {
    // Asked before the file is opened for writing, so a song that is too big leaves an existing
    // file at that path alone.
    if (auto problem = findRoomProblem(song)) return failure("cannot hold the song: " + describe(*problem, song));
    if (const Status w = writeSongFile(out, song); !w) return w;
    return Converted{};
}

ConvertResult writeTxt(const Song &song, const fs::path &out, const WriteSettings &settings) {
    const Result<TextWritten> w = writeTextExport(song, settings.objectName, out);
    if (!w) return w.status();
    Converted r;
    // This is a success with a warning. The reason goes out twice: in noBoardHolds for a caller
    // that has to act on it, and as a note for the user to read.
    if (w->noBoardHolds) {
        r.noBoardHolds = w->noBoardHolds;
        r.notes.push_back("written, but no ZZT board can hold this program. " + *w->noBoardHolds);
    }
    return r;
}

ConvertResult writeBrd(const Song &song, const fs::path &out, const WriteSettings &settings) {
    if (const Status w = writeBoardExport(song, settings.objectName, settings.boardTemplate, out); !w) return w;
    Converted r;
    // Written as asked (the window asks first); the name to give it is said.
    if (const std::string stem = out.stem().string(); !isZztBoardName(stem))
        r.notes.push_back("written, but ZZT's board import takes a name of at most 8 letters, digits or \"-\" (and "
                          ".brd): \"" +
                          out.filename().string() + "\" cannot be typed there; rename it \"" + zztBoardName(stem) +
                          out.extension().string() + "\" to import it.");
    return r;
}

ConvertResult writeMid(const Song &song, const fs::path &out, const WriteSettings &settings) {
    // The MIDI file is made from the program's lines as the exports build them, not from the
    // song's own lines; writeWav does the same, so both follow one program.
    if (Status w = exportMidi(exportedProgram(song, settings.objectName), out, song.title); !w) return w;
    return Converted{};
}

ConvertResult writeZzm(const Song &song, const fs::path &out, const WriteSettings &settings) {
    // The whole collection is built in memory first, so only the write itself can fail once the
    // file is touched.
    const std::string bytes = zzm::writeCollection(collectionOf(song, settings.objectName), zzm::stampTime());
    if (Status w = writeFileTruncated(out, bytes); !w) return failure("cannot be written: " + w.message());
    return Converted{};
}

ConvertResult writeWav(const Song &song, const fs::path &out, const WriteSettings &settings) {
    const Result<WavWritten> w = exportWav(exportedProgram(song, settings.objectName), out, settings.endlessSeconds);
    if (!w) return failure(w.message());
    // A silent file would pass for a song: none is written, and that is a failure.
    if (w->plan.kind == WavPlan::Silent) return failure(describe(*w) + "; nothing was written");
    Converted r;
    // The description that explains a refused silent file above serves here as the note on what
    // was written.
    r.notes.push_back(describe(*w));
    return r;
}

ConvertResult writePng(const Song &song, const fs::path &out, const WriteSettings &settings) {
    // Calling an empty std::function throws, so a program without a painter has to be turned away
    // first.
    if (!settings.paintPicture) return failure("cannot be painted without the windows' toolkit");
    if (Status w = settings.paintPicture(song, settings.pictureStart, out); !w) return w;
    return Converted{};
}

// The sentence of a list: "a, b or c".
std::string sentence(const std::vector<std::string> &items) {
    // The first item is tested before the last, so a lone item gets no " or ": one gives "a", two
    // give "a or b", three give "a, b or c". An empty list gives an empty text.
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return text;
}

// Extensions carry their dot, so .mid and .midi become "*.mid *.midi", the form a file dialog's
// filter takes.
std::string patterns(const std::vector<std::string> &extensions) {
    std::string text;
    for (const std::string &e : extensions) text += (text.empty() ? "*" : " *") + e;
    return text;
}
} // namespace

// Built on the first call and not changed afterwards, so the pointers that formatOf and
// formatOfPath return stay valid for the rest of the program.
const std::vector<Format> &formats() {
    struct Pipeline {
        FileKind kind;
        FormatReader read;
        FormatWriter write;
    };
    // nullptr marks a direction a format does not have: worlds are only read, pictures only
    // written. The four kinds of recording share one reader, and of them only WAV has a writer.
    static const Pipeline pipelines[] = {
        {FileKind::Cbx, readCbx, writeCbx},       {FileKind::Txt, readTxt, writeTxt},
        {FileKind::Brd, readBrd, writeBrd},       {FileKind::Zzt, readZzt, nullptr},
        {FileKind::Mid, readMid, writeMid},       {FileKind::Zzm, readZzm, writeZzm},
        {FileKind::Wav, readRecording, writeWav}, {FileKind::Flac, readRecording, nullptr},
        {FileKind::Ogg, readRecording, nullptr},  {FileKind::Mp3, readRecording, nullptr},
        {FileKind::Png, nullptr, writePng},
    };
    static const std::vector<Format> table = [] {
        std::vector<Format> rows;
        // The rows follow the order of fileKinds(), and with them every list and help text below;
        // the order of the pipelines does not matter. A kind without a pipeline still gets a row,
        // with both functions null.
        for (const FileKindNames &names : fileKinds()) {
            Format row{names, nullptr, nullptr};
            for (const Pipeline &p : pipelines)
                if (p.kind == names.kind) row.read = p.read, row.write = p.write;
            rows.push_back(row);
        }
        return rows;
    }();
    return table;
}

// optionsFit relies on this to let the timing options through, so a new kind of recording must be
// added here as well as to the pipelines.
bool isRecording(FileKind kind) {
    return kind == FileKind::Wav || kind == FileKind::Flac || kind == FileKind::Ogg || kind == FileKind::Mp3;
}

const Format *formatOf(FileKind kind) {
    for (const Format &f : formats())
        if (f.kind == kind) return &f;
    return nullptr;
}

// Only the last extension counts, in either case: "tune.old.MID" is looked up as .mid. The table's
// extensions must be in lower case to match. A name without an extension, or one such as ".mid"
// that is nothing but a leading dot and letters, finds no format.
const Format *formatOfPath(const fs::path &path) {
    std::string ext = path.extension().string();
    for (char &c : ext) c = asciiLower(c);
    for (const Format &f : formats())
        for (const std::string &e : f.extensions)
            if (e == ext) return &f;
    return nullptr;
}

// Turns the null of an unknown extension into a kind, for callers that need no table row.
FileKind kindOfPath(const fs::path &path) {
    const Format *f = formatOfPath(path);
    return f ? f->kind : FileKind::Unknown;
}

bool canRead(FileKind kind) {
    const Format *f = formatOf(kind);
    return f && f->canRead();
}

bool canWrite(FileKind kind) {
    const Format *f = formatOf(kind);
    return f && f->canWrite();
}

// Each format is named by the one extension it is written with, not by all the spellings it is
// read under. leaveOut drops one kind from the list.
std::string readableExtensions(FileKind leaveOut) {
    std::vector<std::string> list;
    for (const Format &f : formats())
        if (f.canRead() && f.kind != leaveOut) list.push_back(f.written());
    return sentence(list);
}

std::string writableExtensions() {
    std::vector<std::string> list;
    for (const Format &f : formats())
        if (f.canWrite()) list.push_back(f.written());
    return sentence(list);
}

// Only rows marked as listed appear, each as its noun with the extension in brackets, whether the
// format is read, written or both.
std::string listedFormats() {
    std::vector<std::string> list;
    for (const Format &f : formats())
        if (f.listed) list.push_back(f.noun + " (" + f.written() + ")");
    return sentence(list);
}

// Both lists are filled in one pass and end up on a single line, four spaces apart; a format that
// goes both ways stands in each.
std::string formatsHelpLine() {
    std::string in = "in ", out = "out ";
    for (const Format &f : formats()) {
        if (f.canRead()) in += " " + f.written();
        if (f.canWrite()) out += " " + f.written();
    }
    return in + "    " + out;
}

// An unknown kind gives an empty filter. Otherwise the pattern is returned twice, inside the text
// shown to the user and by itself.
FileFilter openFilter(FileKind kind) {
    const Format *f = formatOf(kind);
    if (!f) return {};
    const std::string p = patterns(f->extensions);
    return {f->description + " (" + p + ") ", p};
}

// Offers only the extension the format is written with, where openFilter takes every spelling: a
// file may be opened as either of two, but is saved under one.
FileFilter saveFilter(FileKind kind) {
    const Format *f = formatOf(kind);
    if (!f) return {};
    const std::string p = patterns({f->written()});
    return {f->description + " (" + p + ") ", p};
}

// One filter for several kinds, with their patterns run together in the order given. A kind the
// table lacks is passed over, and a kind given twice has its patterns repeated.
FileFilter openFilter(std::string_view description, const std::vector<FileKind> &kinds) {
    std::vector<std::string> extensions;
    for (FileKind k : kinds)
        if (const Format *f = formatOf(k))
            extensions.insert(extensions.end(), f->extensions.begin(), f->extensions.end());
    const std::string p = patterns(extensions);
    return {std::string(description) + " (" + p + ") ", p};
}

} // namespace cbx
