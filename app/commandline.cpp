/*
 * Turns the program's arguments into one windowless command and its exit status, or tells the
 * caller to start the windows. runCommandLine chooses by the second argument and hands over to
 * convert, list, put or rip, which parse the remaining arguments before they open a file. convert
 * and put share a path: a fresh Start is filled by readInto, then written as a new file or placed
 * into a world as program text. Results go to out; notes and failures go to err, so a listing can
 * be piped on its own. The commands share no state beyond what they are passed.
 */
#include "app/commandline.h"

#include "common/fileio.h"
#include "common/tablefield.h"
#include "convert/zzm.h"
#include "editor/editor.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "game/put.h"
#include "convert/batchrip.h"
#include "convert/conversion.h"
#include "convert/formats.h"
#include "convert/midifile.h"
#include "convert/midiimport.h"
#include "convert/zzmimport.h"
#include "convert/zztimport.h"
#include "zzt/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace cbx {

namespace fs = std::filesystem;

namespace {
// What a conversion starts from: the default preferences (the object's name, the title and
// the author) and the song New would start with them.
struct Start {
    EditorState prefs;
    Song song;
};
Start startOf() {
    // The preferences take their defaults here, before newSong reads them; swapping the two would
    // build the song from something else. A later change to prefs.objectName does not reach back
    // into the song, so the writers are given that name separately.
    Start s;
    s.song = newSong(s.prefs);
    return s;
}

// Takes digits alone: no sign, space or decimal point. The limit of six characters keeps the
// largest result at 999999, so the sum below cannot overflow an int. "0" is refused, so callers
// can use 0 for "not given". On failure value may already be overwritten: "12x" leaves 12 in it,
// so callers must not go on with it.
bool parseCount(const std::string &text, int &value) {
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1;
}

// One decimal place, rounded: 83.46 becomes "83.5". Both the ZZM listing and the world listing use
// it, so their seconds columns look alike.
std::string secondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

// For mistakes in the arguments themselves. It returns the failing status so that a caller can
// report and leave in one statement; trouble with a particular file is reported with the file's
// name instead, without the pointer to --help.
int usage(std::ostream &err, const std::string &problem) {
    err << "cantobox: " << problem << "\n"
        << "Try 'cantobox --help'.\n";
    return 1;
}

// Works from cheap checks to costly ones: the options, their combinations, the two file kinds, the
// input on disk, then the read and the write. The output is not written until the whole input has
// been read, so a bad input leaves an existing output file as it was.
int convert(const std::vector<std::string> &args, const AppPaths &paths, std::ostream &out, std::ostream &err,
            const PicturePainter &paintPicture) {
    std::vector<std::string> files;
    ConvertOptions options;
    int endlessSeconds = kDefaultEndlessSeconds;
    bool endlessGiven = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--fit") {
            options.fit = true;
        } else if (a == "--keep-tempo") {
            options.keepTempo = true;
        } else if (a == "--chords" || a == "--arpeggio") {
            // With no word after the option, an empty text is looked up, so a missing word and a
            // wrong one share one message. The index steps past the word only once it has been
            // accepted.
            const std::string word = i + 1 < args.size() ? args[i + 1] : "";
            if (a == "--chords") {
                options.chords = chordRuleOfWord(word);
                if (!options.chords) return usage(err, a + " needs highest, lowest, arpeggio or alternate");
            } else {
                options.order = arpeggioOrderOfWord(word);
                if (!options.order) return usage(err, a + " needs up, down or up-down");
            }
            ++i;
        } else if (a == "--endless-seconds") {
            // The parsed number lands directly in endlessSeconds, even when it is over the limit,
            // which does no harm because that case returns at once. The separate flag is needed
            // because asking for the default number of seconds would otherwise look like not
            // asking.
            if (i + 1 >= args.size() || !parseCount(args[i + 1], endlessSeconds) || endlessSeconds > kMaxEndlessSeconds)
                return usage(err, a + " needs a whole number from 1 to " + std::to_string(kMaxEndlessSeconds));
            ++i;
            endlessGiven = true;
        } else if (a == "--object" || a == "--track" || a == "--ticks-per-quarter" || a == "--song") {
            // These four options differ only in the field they set. The number is parsed into a
            // local first, and the conditional expression further down yields the chosen field
            // itself, so the assignment goes straight into it. That works only while the four
            // fields have the same type. An option added to the condition needs its own arm there,
            // or it would set ticksPerQuarter.
            int value = 0;
            if (i + 1 >= args.size() || !parseCount(args[i + 1], value))
                return usage(err, a + " needs a whole number of 1 or more");
            ++i;
            if (a == "--ticks-per-quarter" && value > kMaxTicksPerQuarter)
                return usage(err, a + " needs a whole number from 1 to " + std::to_string(kMaxTicksPerQuarter));
            (a == "--object"  ? options.object
             : a == "--track" ? options.track
             : a == "--song"  ? options.song
                              : options.ticksPerQuarter) = value;
        } else if (a.rfind("--", 0) == 0) {
            // Anything that begins with two dashes counts as an option, so a file of such a name
            // has to be given with a folder, as in ./--song.cbx. A single dash is not caught here:
            // -x.cbx is taken as a file.
            return usage(err, "unknown option " + a + " for --convert");
        } else {
            files.push_back(a);
        }
    }
    // Checked after the loop so that the two options may come in either order. When --chords was
    // not given, the empty optional compares unequal to Arpeggio, so --arpeggio alone is refused
    // too.
    if (options.order && options.chords != ChordRule::Arpeggio)
        return usage(err, "--arpeggio sets the order of --chords arpeggio: give that too");
    // An accepted number is at least 1, so a value above 0 means the option was given.
    if (options.keepTempo && options.ticksPerQuarter > 0)
        return usage(err, "--keep-tempo and --ticks-per-quarter both set the ticks per quarter: give one");
    if (files.size() > 2) return usage(err, "--convert takes one input and one output file, not also " + files[2]);
    if (files.size() != 2) return usage(err, "--convert needs an input file and an output file");
    const fs::path in = files[0], outPath = files[1];
    // The comma makes one statement of two steps: the message is written, then 1 is returned. The
    // same form serves the file errors further down.
    if (endlessGiven && kindOfPath(outPath) != FileKind::Wav)
        return err << outPath.string() << ": --endless-seconds is for .wav output\n", 1;
    if (!canRead(kindOfPath(in)))
        return err << in.string() << ": cannot be read: use " << readableExtensions() << "\n", 1;
    if (!canWrite(kindOfPath(outPath)))
        return err << outPath.string() << ": cannot be written: use " << writableExtensions() << "\n", 1;
    // With an error code these file system calls report failure by their result instead of
    // throwing. The comparison with the output relies on it: an output that does not exist yet
    // simply counts as a different file.
    std::error_code ec;
    if (!fs::is_regular_file(in, ec)) return err << in.string() << ": no such file\n", 1;
    // Writing over the input would lose it whenever the conversion changes anything.
    if (fs::equivalent(in, outPath, ec))
        return err << outPath.string() << ": is the input file; name another output\n", 1;

    Start start = startOf();
    // The composer's preferences are not read: the source names the object, or the defaults do.
    options.nameFromSource = true;
    const ConvertResult read = readInto(start.song, in, options);
    if (!read) return err << aboutFile(in, read.message()) << "\n", 1;
    // Has to come before the settings are filled, since they copy the name. Without a name in the
    // source, the default one stays.
    if (read->objectName) start.prefs.objectName = *read->objectName;
    for (const std::string &note : read->notes) err << in.string() << ": " << note << "\n";
    // The template is passed on as a path and is not opened here, so this function makes no check
    // of it, whatever the output kind.
    WriteSettings settings;
    settings.objectName = start.prefs.objectName;
    settings.boardTemplate = paths.file(boardexport::kTemplateName);
    settings.endlessSeconds = endlessSeconds;
    settings.paintPicture = paintPicture;
    const ConvertResult written = writeFrom(start.song, outPath, settings);
    if (!written) return err << aboutFile(outPath, written.message()) << "\n", 1;
    for (const std::string &note : written->notes) err << outPath.string() << ": " << note << "\n";
    (void)out;
    // Success prints nothing on out, and notes do not change the status: a conversion that had
    // remarks still ends with 0.
    return 0;
}

// "X,Y" of --at.
bool parsePosition(const std::string &text, int &x, int &y) {
    // Splits at the first comma, so "12,7" gives x 12 and y 7, while "1,2,3" fails because the
    // second part still holds a comma. Both numbers must be 1 or more; the upper limits of the
    // board are not looked at here.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    return parseCount(text.substr(0, comma), x) && parseCount(text.substr(comma + 1), y);
}

int put(const std::vector<std::string> &args, const AppPaths &paths, std::ostream &out, std::ostream &err) {
    std::vector<std::string> files;
    // The starting values mean "not given". Board needs -1, because 0 is the title screen; the
    // others can use 0, because parseCount accepts nothing below 1. x and y are set together, so
    // testing x alone shows whether --at was given.
    int board = -1, x = 0, y = 0, replace = 0;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--board") {
            // 0 is the title screen.
            if (i + 1 >= args.size() || !(args[i + 1] == "0" || parseCount(args[i + 1], board)))
                return usage(err, "--board needs a board number, 0 or more (see --list)");
            // parseCount refuses 0, so the title screen is recognised by its exact text and stored
            // here. "00" is not accepted.
            if (args[++i] == "0") board = 0;
        } else if (a == "--at") {
            if (i + 1 >= args.size() || !parsePosition(args[i + 1], x, y))
                return usage(err, "--at needs a tile as X,Y (X 1-60, Y 1-25)");
            ++i;
        } else if (a == "--replace") {
            if (i + 1 >= args.size() || !parseCount(args[i + 1], replace))
                return usage(err, "--replace needs a music program number of 1 or more (see --list)");
            ++i;
        } else if (a.rfind("--", 0) == 0) {
            return usage(err, "unknown option " + a + " for --put");
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return usage(err, "--put needs a song and a world");
    // Together with the next check this leaves exactly two forms: --replace alone, or both --board
    // and --at. For example, --board 0 without --at passes this line, as replace is 0, and is
    // stopped by the next one because x is still 0.
    if (replace > 0 && (board >= 0 || x > 0)) return usage(err, "--put takes either --replace N or --board N --at X,Y");
    if (replace == 0 && (board < 0 || x == 0)) return usage(err, "--put needs --board N --at X,Y or --replace N");
    const fs::path in = files[0], world = files[1];
    // A world holds many songs and is the other file.
    if (!canRead(kindOfPath(in)) || kindOfPath(in) == FileKind::Zzt)
        return err << in.string() << ": cannot be read as a song: use " << readableExtensions(FileKind::Zzt) << "\n", 1;
    std::error_code ec;
    if (!fs::is_regular_file(in, ec)) return err << in.string() << ": no such file\n", 1;
    if (!fs::is_regular_file(world, ec)) return err << world.string() << ": no such file\n", 1;

    const fs::path templ = paths.file(boardexport::kTemplateName);
    // The object's look is needed for --replace as well, since putSongIntoFile takes it in both
    // forms. A failed read is carried into look as its status, so an unreadable template and one
    // that cannot be understood end in the same message, before the song or the world is read.
    auto templBytes = readFile(templ, zzt::kMaxBoardFileBytes);
    const Result<ObjectLook> look = templBytes ? lookOfTemplate(*templBytes) : Result<ObjectLook>(templBytes.status());
    if (!look)
        return err << templ.string() << ": the board template is missing or damaged, so no object can be made\n", 1;

    Start start = startOf();
    // --put has no conversion options, so apart from taking the object's name from the source, the
    // song is read with the defaults.
    ConvertOptions fromSource;
    fromSource.nameFromSource = true;
    const ConvertResult read = readInto(start.song, in, fromSource);
    if (!read) return err << aboutFile(in, read.message()) << "\n", 1;
    if (read->objectName) start.prefs.objectName = *read->objectName;
    for (const std::string &note : read->notes) err << in.string() << ": " << note << "\n";

    // Just one way of naming the place is filled in: the program number or the board with its
    // tile. The fields of the other keep their defaults.
    PutSpot spot;
    if (replace > 0) {
        spot.musicProgram = replace; // found in the world as the put reads it
    } else {
        spot.board = board;
        spot.x = x;
        spot.y = y;
    }
    const std::string program = objectProgram(start.song, start.prefs.objectName, ProgramForm::Board);
    // The song travels as finished program text, in the board form, with the name settled above. A
    // failure's message is printed as it stands, with no file name added here.
    const Result<PutDone> done = putSongIntoFile(world, program, *look, spot);
    if (!done) return err << done.message() << "\n", 1;
    // The first two sentences form the result line on out, so putSentences has to give at least
    // two. Further ones are remarks and go to err.
    const std::vector<std::string> said = putSentences(*done);
    out << world.string() << ": " << said[0] << "; " << said[1] << "\n";
    for (std::size_t i = 2; i < said.size(); ++i) err << world.string() << ": " << said[i] << "\n";
    return 0;
}

// The parts of a MIDI file, numbered as --track takes them.
int listMidi(const fs::path &path, std::ostream &out, std::ostream &err) {
    const Result<MidiSong> read = readMidiFile(path);
    if (!read) return err << aboutFile(path, read.message()) << "\n", 1;
    const MidiSong &song = *read;
    // A file without parts is an error rather than an empty list, so a script sees status 1.
    if (song.parts.empty()) return err << path.string() << ": holds no notes\n", 1;
    std::string text;
    for (std::size_t i = 0; i < song.parts.size(); ++i) {
        const MidiPart &p = song.parts[i];
        const std::string name = tableField(p.name);
        // The first column is the position in the list counted from 1, which is what --track
        // expects; the second is the track in the file. Channels are stored from 0 and shown from
        // 1, so 9 prints as 10, and a negative channel stands for the whole track. Drum parts show
        // a word in place of a note range.
        text += std::to_string(i + 1) + "\t" + std::to_string(p.track) + "\t" +
                (p.channel < 0 ? std::string("all") : std::to_string(p.channel + 1)) + "\t" + name + "\t" +
                std::to_string(p.notes) + "\t" +
                (p.drums() ? std::string("drums") : zztNoteName(p.lowest) + "-" + zztNoteName(p.highest)) + "\n";
    }
    out << text;
    return 0;
}

// The songs of a ZZM collection, numbered as --song takes them.
int listZzm(const fs::path &path, std::ostream &out, std::ostream &err) {
    const Result<zzm::Collection> read = readZzmFile(path);
    if (!read) return err << aboutFile(path, read.message()) << "\n", 1;
    for (const std::string &n : read->notes) err << path.string() << ": " << n << "\n";
    std::string text;
    for (const zzm::Song &s : read->songs) {
        const std::string title = tableField(s.title);
        // The number comes from the song itself, not from its place in the list, unlike the MIDI
        // listing.
        text += std::to_string(s.number) + "\t" + title + "\t" + std::to_string(s.lines.size()) + "\t" +
                secondsText(zzm::songSeconds(s)) + "\n";
    }
    out << text;
    return 0;
}

int list(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
    if (args.size() != 3) return usage(err, "--list needs one world, board, MIDI or ZZM file");
    const fs::path path = args[2];
    const Format *format = formatOfPath(path);
    // A song, a text, a sound or a picture is one piece: reading it as a world lists nonsense.
    // A file of no known kind is tried as a world.
    if (format && !format->listed)
        return err << path.string() << ": cannot be listed: --list takes " << listedFormats() << "\n", 1;
    // formatOfPath gives null for an unknown extension. Such a file passes the check above and is
    // read as a world, and a wrong guess then shows up as a read error or in the listing's
    // problems.
    const FileKind kind = format ? format->kind : FileKind::Zzt;
    if (kind == FileKind::Mid) return listMidi(path, out, err);
    if (kind == FileKind::Zzm) return listZzm(path, out, err);
    const Result<ProgramListing> read = readMusicListing(path, kind == FileKind::Brd);
    if (!read) return err << aboutFile(path, read.message()) << "\n", 1;
    const ProgramListing &listing = *read;
    // Problems do not stop the listing: they go to err, the programs that were found still go to
    // out, and the status stays 0.
    for (const std::string &p : listing.problems) err << path.string() << ": " << p << "\n";
    std::string text;
    for (const MusicProgram &p : listing.programs)
        text += std::to_string(p.number) + "\t" + std::to_string(p.board) + "\t" + positionText(p) + "\t" +
                tableField(p.name) + "\t" + std::to_string(p.lines.size()) + "\t" + secondsText(p.seconds) + "\t" +
                std::to_string(p.dropped) + "\n";
    out << text;
    return 0;
}

// The kinds --rip --as takes, by their extensions without the dot: "cbx, txt, brd or zzm".
std::string ripKindsText(const std::string &between, const std::string &last) {
    std::string text;
    // No separator before the first kind, last before the final one, between elsewhere: ", " and "
    // or " read as a sentence, while "|" for both suits the usage text. The substr drops the dot
    // of the extension.
    for (std::size_t i = 0; i < kRipKinds.size(); ++i)
        text += (i == 0 ? "" : i + 1 == kRipKinds.size() ? last : between) + writtenExtension(kRipKinds[i]).substr(1);
    return text;
}

int rip(const std::vector<std::string> &args, const AppPaths &paths, std::ostream &out, std::ostream &err) {
    FileKind kind = FileKind::Cbx;
    std::vector<std::string> rest;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--as") {
            if (i + 1 >= args.size()) return usage(err, "--as needs " + ripKindsText(", ", " or "));
            const std::string &k = args[++i];
            // The word is compared with a dot put in front, exactly and with its case: cbx
            // matches, .cbx and CBX do not match a lower-case extension. The accepted kinds come
            // from kRipKinds, so a kind added there is accepted here and named in the messages and
            // the help.
            const auto named = std::find_if(kRipKinds.begin(), kRipKinds.end(),
                                            [&](FileKind r) { return writtenExtension(r) == "." + k; });
            if (named == kRipKinds.end()) return usage(err, "--as needs " + ripKindsText(", ", " or ") + ", not " + k);
            kind = *named;
        } else if (args[i].rfind("--", 0) == 0) {
            return usage(err, "unknown option " + args[i] + " for --rip");
        } else {
            rest.push_back(args[i]);
        }
    }
    // The first plain argument is the folder and the others are worlds. --as and its word may
    // stand anywhere among them.
    if (rest.size() < 2) return usage(err, "--rip needs a folder and at least one world");
    const fs::path outDir = rest[0];
    const fs::path templ = paths.file(boardexport::kTemplateName);
    std::error_code ec;
    // Only boards are built from the template, so other kinds can be ripped without it. The check
    // comes before the folder is made, so that a bad template leaves no empty folder behind.
    if (kind == FileKind::Brd) {
        auto bytes = readFile(templ, zzt::kMaxBoardFileBytes);
        if (!bytes || bytes->size() != boardexport::kTemplateSize)
            return err << templ.string() << ": the board template is missing or damaged, so no board can be written\n",
                   1;
    }
    // Remembered before the folder is made: afterwards it could no longer be told whether it
    // belongs to the user or to this run, and only one made here may be removed again.
    const bool existed = fs::exists(outDir, ec);
    if (existed && !fs::is_directory(outDir, ec)) return err << outDir.string() << ": is not a folder\n", 1;
    if (!existed && !fs::create_directories(outDir, ec))
        return err << outDir.string() << ": cannot be made: " << describeError(ec) << "\n", 1;

    std::vector<fs::path> worlds(rest.begin() + 1, rest.end());
    const BatchRipResult r = ripWorlds(worlds, outDir, kind, templ);
    // Printed before the index is checked, so that a failure to write the index does not hide what
    // happened to the worlds.
    for (const std::string &w : r.warnings) err << w << "\n";
    for (const std::string &e : r.errors) err << e << "\n";
    if (!r.index) return err << r.index.message() << "\n", 1;
    if (r.worlds == 0) {
        // Nothing was ripped: leave nothing behind (a folder made for this run is empty).
        if (!existed) fs::remove(outDir, ec);
        return 1;
    }
    out << r.files << (r.files == 1 ? " file" : " files") << " from " << r.worlds << " of " << worlds.size()
        << (worlds.size() == 1 ? " world" : " worlds") << " in " << outDir.string() << "\n";
    if (r.cycled > 0) out << ripCycledText(static_cast<std::size_t>(r.cycled)) << "\n";
    // A partial success still prints its summary but ends with 1: with one bad world among three,
    // the other two are ripped and a script can still notice the failure.
    return r.errors.empty() ? 0 : 1;
}
} // namespace

// The formats and the kinds of --rip are put in from the code's own tables. The other limits and
// defaults, such as 1 to 96 and 180, are plain text here and have to be changed by hand along with
// the constants the parsing uses.
std::string commandLineHelp() {
    return "Usage:\n"
           "  cantobox [SONG.cbx]       start the composer (with the song)\n"
           "  cantobox --version        the version\n"
           "  cantobox --convert IN OUT [--fit] [--object N] [--track N] [--ticks-per-quarter N | --keep-tempo] [--song N]\n"
           "                     [--chords highest|lowest|arpeggio|alternate] [--arpeggio up|down|up-down]\n"
           "                     [--endless-seconds N]\n"
           "      convert a song; the formats come from the extensions:\n"
           "      " +
           formatsHelpLine() +
           "\n"
           "      --fit                  run the timing fitter on the song\n"
           "      --object N             the music program number N of a world or board (see --list)\n"
           "      --track N              the track number N of a MIDI file, as --list numbers\n"
           "                             them (default: the first)\n"
           "      --ticks-per-quarter N  ZZT ticks per quarter note for a MIDI file or a recording,\n"
           "                             1 to 96 (default: of 4, 6, 8, 12, 16, 24 and 32, the nearest\n"
           "                             the file's first tempo, so that quarters, eighths and\n"
           "                             sixteenths are each one ZZT duration; a recording takes\n"
           "                             it only when it keeps the tempo found)\n"
           "      --keep-tempo           the ticks per quarter nearest the file's first tempo (or\n"
           "                             the recording's) instead, whatever that does to the durations\n"
           "      --chords RULE          how a MIDI file's notes sounding together become ZZT's one\n"
           "                             voice: highest (the default) or lowest, the note that wins;\n"
           "                             arpeggio, each in turn one tick long, for as long as they\n"
           "                             sound, a note that starts first; alternate, the melody\n"
           "                             (highest) and the bass (lowest) in turn, tick by tick\n"
           "      --arpeggio ORDER       the order of an arpeggio: up (the default), down or up-down\n"
           "      --song N               the song number N of a ZZM collection (default: the first)\n"
           "      --endless-seconds N    how much of a song that never ends a .wav holds, 1 to 1800\n"
           "                             (default: 180; a song that ends is written whole, one pass\n"
           "                             of a song that loops); a song that plays nothing is an error\n"
           "  cantobox --list WORLD\n"
           "      the music programs of a world or board, one a line, tab-separated:\n"
           "      number, board, position, name, lines, seconds, dropped statements\n"
           "  cantobox --list MIDI\n"
           "      the tracks of a MIDI file (a track of several channels also channel by\n"
           "      channel), one a line, tab-separated: number (for --track), track in the\n"
           "      file, channel, name, notes, range\n"
           "  cantobox --list ZZM\n"
           "      the songs of a ZZM collection, one a line, tab-separated: number (for\n"
           "      --song), title, lines, seconds\n"
           "  cantobox --rip OUT_DIR WORLD... [--as " +
           ripKindsText("|", "|") +
           "]\n"
           "      rip the music of many worlds at once, each into OUT_DIR/<world>/, with\n"
           "      OUT_DIR/index.tsv listing what was ripped; zzm makes one collection per\n"
           "      world, OUT_DIR/<world>/<world>.zzm, a song per music program\n"
           "  cantobox --put SONG WORLD.ZZT --board N --at X,Y\n"
           "  cantobox --put SONG WORLD.ZZT --replace N\n"
           "      put the song into a world: as a new object on the empty tile X,Y (X 1-60,\n"
           "      Y 1-25) of board N (0 is the title screen), or in place of the program of\n"
           "      music program N (numbers and positions as --list writes them); ZZT's\n"
           "      limits are checked first, and the world as it was is kept as WORLD.ZZT.bak\n"
           "      (the next put's as WORLD.ZZT.2.bak, and so on: none is overwritten); a\n"
           "      replaced object gets the cycle the song is timed for\n"
           "  cantobox --help           this text\n"
           "In the tab-separated lists and in index.tsv, a tab, line feed, carriage return\n"
           "or NUL inside a field is written \\t, \\n, \\r or \\0, and a backslash \\\\.\n"
           "Bad input ends with a message naming the file and exit status 1.\n";
}

bool isCommandLine(const std::vector<std::string> &args) {
    if (args.size() < 2) return false;
    const std::string &a = args[1];
    return a == "--convert" || a == "--list" || a == "--rip" || a == "--put" || a == "--help" || a == "-h";
}

bool isToolkitOption(const std::string &arg) {
    // The toolkit reads its own options with one dash or two, some also as -name=value.
    static const char *const kNames[] = {
        "platform",
        "platformpluginpath",
        "platformtheme",
        "plugin",
        "qwindowgeometry",
        "qwindowicon",
        "qwindowtitle",
        "reverse",
        "session",
        "display",
        "geometry",
        "style",
        "stylesheet",
        "widgetcount",
        "qmljsdebugger",
        "nograb",
        "dograb",
        "sync",
        "name",
        "title",
        "visual",
        "ncols",
        "cmap",
        "testability",
    };
    // Expects an argument that begins with a dash; an empty one would make substr throw.
    // "--style=fusion" loses its dashes and then everything from the equals sign, leaving "style";
    // without an equals sign the whole name is kept.
    std::string name = arg.substr(arg.rfind("--", 0) == 0 ? 2 : 1);
    name = name.substr(0, name.find('='));
    for (const char *known : kNames)
        if (name == known) return true;
    return false;
}

bool windowsCanShow(const std::vector<std::string> &args) {
#if defined(__unix__) && !defined(__APPLE__)
    // A platform or display named in the arguments is enough, either as a separate word or joined
    // with an equals sign. Whether it can really be opened is not tried here.
    for (const std::string &a : args)
        for (const char *option : {"-platform", "--platform", "-display", "--display"})
            if (a == option || a.rfind(std::string(option) + "=", 0) == 0) return true;
    // A variable that is set but empty counts as not set.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
#else
    (void)args;
    return true;
#endif
}

std::optional<std::string> unknownOption(const std::vector<std::string> &args) {
    // Starts at 1 to pass over the program's name. A bare "--" ends the search, so later arguments
    // may begin with dashes.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--") break;
        // --version is let through because main answers it only when it is the sole argument; with
        // others beside it, it arrives here. Arguments with a single dash are not judged.
        if (a.rfind("--", 0) == 0 && a != "--version" && !isToolkitOption(a)) return a;
    }
    return std::nullopt;
}

std::optional<int> runCommandLine(const std::vector<std::string> &args, const AppPaths &paths, std::ostream &out,
                                  std::ostream &err, const PicturePainter &paintPicture) {
    // Unknown options are looked for before the display, so a mistyped option is named even on a
    // machine without one.
    if (!isCommandLine(args)) {
        // Caught here, before the windows: an unknown option would only start them.
        if (auto option = unknownOption(args)) return usage(err, "unknown option " + *option);
        // The toolkit would stop the program (abort) for want of a display: say so instead.
        if (!windowsCanShow(args)) {
            err << "cantobox: there is no display for the windows; the conversions need none (cantobox --help)\n";
            return 1;
        }
        // No status means that the caller should go on and start the windows.
        return std::nullopt;
    }
    const std::string &a = args[1];
    if (a == "--help" || a == "-h") {
        out << commandLineHelp();
        return 0;
    }
    if (a == "--convert") return convert(args, paths, out, err, paintPicture);
    if (a == "--list") return list(args, out, err);
    if (a == "--put") return put(args, paths, out, err);
    // What remains of the commands isCommandLine accepts is --rip, so it needs no test of its own.
    return rip(args, paths, out, err);
}

} // namespace cbx
