/*
 * Finds the format by the path's extension, refuses a path the format table cannot read or write,
 * and hands the work to that format's own function. Reading first checks that the options suit the
 * kind of file, then works on a copy that replaces the caller's song only on success. Writing
 * passes the song and the settings on as they are.
 */
#include "convert/conversion.h"

#include "convert/formats.h"
#include "files/objectprogram.h"
#include "tools/worlddump.h"

namespace cbx {

namespace fs = std::filesystem;

std::vector<std::string> exportedProgram(const Song &song, const std::string &objectName) {
    return programLines(objectProgram(song, objectName, ProgramForm::Board));
}

namespace {
Status failure(std::string error) { return Status::failure(std::move(error)); }

// An option the input has nothing for is a mistake worth telling, not one to pass over.
Status optionsFit(FileKind kind, const ConvertOptions &options) {
    // Only numbers above 0 count as given, so a negative one passes these checks. The readers deal
    // with it: a negative track reads as the first, and a negative ticksPerQuarter is refused for
    // MIDI files and recordings.
    if (options.track > 0 && kind != FileKind::Mid) return failure("has no tracks: --track is for MIDI files");
    if ((options.ticksPerQuarter > 0 || options.keepTempo) && kind != FileKind::Mid && !isRecording(kind))
        return failure(std::string("has no quarter notes to time: ") +
                       (options.keepTempo ? "--keep-tempo" : "--ticks-per-quarter") +
                       " is for MIDI files and recordings");
    if ((options.chords || options.order) && kind != FileKind::Mid)
        return failure(std::string("has no chords to play: ") + (options.chords ? "--chords" : "--arpeggio") +
                       " is for MIDI files");
    if (options.object > 0 && kind != FileKind::Zzt && kind != FileKind::Brd)
        return failure("has no music programs to choose from: --object is for worlds and boards");
    if (options.song > 0 && kind != FileKind::Zzm)
        return failure("has no songs to choose from: --song is for ZZM files");
    return {};
}
} // namespace

ConvertResult readInto(Song &into, const fs::path &in, const ConvertOptions &options) {
    const Format *format = formatOfPath(in);
    if (!format || !format->canRead())
        return failure("is of a kind that cannot be read (use " + readableExtensions() + ")");
    if (Status fits = optionsFit(format->kind, options); !fits) return fits;
    // Read on a copy: the caller's song changes only when reading succeeds.
    Song song = into;
    ConvertResult r = format->read(song, in, options);
    if (r) into = std::move(song);
    return r;
}

ConvertResult writeFrom(const Song &song, const fs::path &out, const WriteSettings &settings) {
    const Format *format = formatOfPath(out);
    if (!format || !format->canWrite())
        return failure("is of a kind that cannot be written (use " + writableExtensions() + ")");
    return format->write(song, out, settings);
}

// paintPicture stays empty and pictureStart keeps its default, so a path ending in .png fails in
// writePng instead of being painted.
ConvertResult writeFrom(const Song &song, const std::string &objectName, const fs::path &out,
                        const fs::path &boardTemplate, int endlessSeconds) {
    WriteSettings settings;
    settings.objectName = objectName;
    settings.boardTemplate = boardTemplate;
    settings.endlessSeconds = endlessSeconds;
    return writeFrom(song, out, settings);
}

} // namespace cbx
