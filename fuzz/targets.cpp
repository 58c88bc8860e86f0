/*
 * Feeds raw bytes to the program's readers, one run function per kind of input, and builds the
 * starting inputs for them. targets() ties a run function to its seeds function under a name, and
 * findTarget looks that name up. A refused input is a normal outcome: a run fails by crashing or,
 * where a round trip must hold, by std::abort. Many seeds come down one chain: worldFiles gives
 * whole worlds, and fixturePrograms takes the programs out of them. The MIDI and recording seeds
 * pass through a scratch file in the temporary folder, because their writers take a path.
 */
#include "fuzz/targets.h"

#include "app/configfile.h"
#include "common/fileio.h"
#include "convert/zzm.h"
#include "files/previewfile.h"
#include "files/recovery.h"
#include "files/songfile.h"
#include "platform/settings.h"
#include "tools/dumptext.h"
#include "convert/midifile.h"
#include "convert/midiimport.h"
#include "convert/recordingimport.h"
#include "record/audiostream.h"
#include "recordings.h"
#include "convert/songimport.h"
#include "convert/zztimport.h"
#include "tools/ripscanner.h"
#include "tools/worlddump.h"
#include "zzt/board.h"
#include "zzt/music/objectrunner.h"
#include "zzt/music/playparser.h"
#include "zzt/world.h"
#include "damagedworlds.h"
#include "fixtureworlds.h"
#include "worlds.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace cbx::fuzz {

namespace fs = std::filesystem;

namespace {

// The view borrows the input without a copy, so it must not outlive the run that was handed the
// bytes.
std::string_view textOf(const std::uint8_t *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The test kit's worlds, then its damaged ones.
std::vector<Bytes> worldFiles(const fs::path &) {
    std::vector<Bytes> out;
    for (const test::FixtureWorld &w : test::fixtureWorlds()) out.push_back(test::zztfile::worldBytes(w.world));
    for (auto &d : test::damagedWorlds()) out.push_back(std::move(d.bytes));
    return out;
}

// The object and scroll programs of those worlds, as their lines.
std::vector<std::vector<std::string>> fixturePrograms(const fs::path &fixtures) {
    // Worlds the reader refuses are skipped, and so are elements whose length is zero or negative:
    // they carry no text of their own.
    std::vector<std::vector<std::string>> out;
    for (const Bytes &file : worldFiles(fixtures)) {
        const auto world = zzt::readWorld(file);
        if (!world) continue;
        for (const auto &wb : world->boards)
            for (const auto &e : wb.board.elements)
                if (e.programLength > 0) out.push_back(programLines(e.program));
    }
    return out;
}

// --- the readers ---

void runWorld(const std::uint8_t *data, std::size_t size) {
    // The dumper reads the world with the world reader; the dump target reads dumps.
    (void)dumpWorld(Bytes(data, data + size));
}

// Those worlds, and a made one of several boards of music programs and scrolls.
std::vector<Bytes> worldSeeds(const fs::path &fixtures) {
    std::vector<Bytes> seeds = worldFiles(fixtures);
    test::WorldRecipe recipe;
    recipe.boards = 3, recipe.objects = 6, recipe.scrollLast = true;
    // 2 + i gives each object a column of its own in row 3, so that no two share a tile.
    recipe.place = [](int i) { return std::pair{2 + i, 3}; };
    recipe.program = [](int board, int i) {
        return "@o" + std::to_string(board) + "-" + std::to_string(i) + "\r#play cdefg\r#cycle 2\r:touch\r";
    };
    seeds.push_back(test::syntheticWorld(recipe));
    return seeds;
}

void runBoard(const std::uint8_t *data, std::size_t size) {
    if (auto board = zzt::readBoardFile(Bytes(data, data + size))) {
        // A board read whole can be written and read again.
        (void)zzt::readBoardFile(zzt::encodeBoardFile(board->board));
    }
}

// Cuts the boards out of the worlds as raw bytes instead of encoding them anew, so that damage
// inside a board reaches the board reader as it is.
std::vector<Bytes> boardSeeds(const fs::path &fixtures) {
    std::vector<Bytes> out;
    for (const Bytes &file : worldFiles(fixtures)) {
        const auto world = zzt::readWorld(file);
        if (!world) continue;
        for (const auto &wb : world->boards) {
            // A board is its two-byte size word and then sizeWord bytes. A damaged size may point
            // past the file, so the end is clipped: offset 512 with size 100 ends at 614, but at
            // 600 in a file of 600 bytes.
            const std::size_t end = std::min(file.size(), wb.offset + 2 + wb.sizeWord);
            out.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(wb.offset),
                             file.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
    return out;
}

void runSong(const std::uint8_t *data, std::size_t size) {
    Bytes file(data, data + size);
    const SongReadResult read = decodeSong(file, "@Music");
    // Only a song read completely, and in which findRoomProblem finds nothing, goes on to the
    // encoder. Any other input has done its work once decodeSong has returned.
    if (read.complete() && !findRoomProblem(read.song)) {
        encodeSong(read.song, file);
        (void)decodeSong(file, "@Music");
    }
}

std::vector<Bytes> songSeeds(const fs::path &fixtures) {
    std::vector<Bytes> out;
    Song plain;
    plain.lines = {"@Music"};
    Bytes b;
    encodeSong(plain, b);
    out.push_back(b);
    int taken = 0;
    for (const auto &lines : fixturePrograms(fixtures)) {
        // The counter also counts the programs passed over, so numbers 0, 4, 8 and so on are kept:
        // ten programs give three seeds.
        if (taken++ % 4) continue; // a sample is enough
        Song song;
        song.title = "Fixture";
        song.author = "Fuzz";
        // Lines are cut to the room a song file has for one. The recovery seeds keep theirs whole.
        for (const auto &l : lines) song.lines.push_back(l.substr(0, songfile::kLineRoom));
        // A program without lines still gives a song of one line.
        if (song.lines.empty()) song.lines.push_back("@x");
        Bytes file;
        encodeSong(song, file);
        out.push_back(std::move(file));
    }
    return out;
}

void runConfig(const std::uint8_t *data, std::size_t size) {
    const Bytes file(data, data + size);
    EditorState state;
    (void)readConfig(file, state, ConfigFields::All);
    // A second state, so that the partial read starts from the defaults and not from what the full
    // read left behind.
    EditorState partial;
    (void)readConfig(file, partial, ConfigFields::AllButBackground);
    (void)patchConfig(file, state);
}

std::vector<Bytes> configSeeds(const fs::path &) {
    EditorState state;
    // Patching an empty file makes a whole one, so no fixture is needed: first with the default
    // state, then with several fields changed from it.
    std::vector<Bytes> out = {patchConfig({}, state)};
    state.songTitle = "A title of some length";
    state.songAuthor = "";
    state.objectName = "Tune";
    state.backgroundImage = "back1.jpg";
    state.autoRests = 0;
    out.push_back(patchConfig({}, state));
    return out;
}

// What the settings file's writer writes, its reader reads back as it was.
void runSettings(const std::uint8_t *data, std::size_t size) {
    // The first parse may meet any rubbish, so its problems are not looked at. What it did
    // understand, known values and unknown lines alike, must come through formatting and a second
    // parse unchanged and without a problem.
    const SettingsText read = parseSettings(textOf(data, size));
    const SettingsText again = parseSettings(formatSettings(read));
    if (!again.problems.empty() || again.values != read.values || again.unknown != read.unknown) std::abort();
}

std::vector<Bytes> settingsSeeds(const fs::path &) {
    SettingsText s;
    // One value of each kind: truth value, fraction, whole number, text and list. The text holds a
    // quote, a backslash, a line end and a non-ASCII letter, and the list holds a comma inside an
    // item and an empty item, which are the cases where quoting matters.
    s.values = {{"composer/quickEntry", false},
                {"roll/zoom", 0.3},
                {"window/widthExtra", 120LL},
                {"dialogs/lastFolder", std::string("/home/u/M\xc3\xa9lodies \"\\\n")},
                {"midi/checked", std::vector<std::string>{"USB, 1", ""}}};
    s.unknown = {"later/setting = 3", "# a note"};
    return {bytesOf(formatSettings(s)),
            bytesOf("roll/height = tall\r\nzzt/exe = /opt/ZZT.EXE\nmidi/unchecked = \"a\",\n")};
}

void runPreview(const std::uint8_t *data, std::size_t size) {
    (void)parsePreviewFile(textOf(data, size), "preview.tmp");
}

std::vector<Bytes> previewSeeds(const fs::path &fixtures) {
    std::vector<Bytes> out;
    int taken = 0;
    for (const auto &lines : fixturePrograms(fixtures))
        if (taken++ % 4 == 0) out.push_back(bytesOf(previewText(lines)));
    // Two small files by hand, a count and then that many quoted lines: the first has no line end
    // after its last line, the second uses bare carriage returns.
    out.push_back(bytesOf("1\n\"@Music\""));
    out.push_back(bytesOf("2\r\"@a\"\r\"#play c\"\r"));
    return out;
}

void runDump(const std::uint8_t *data, std::size_t size) {
    // The reader works on a view of the input and the scanner is fed item by item, with word of
    // whether the item stood in quotes, until the reader has no more.
    DelimitedReader reader(textOf(data, size));
    RipScanner scanner;
    std::string item;
    while (reader.next(item)) (void)scanner.feed(item, reader.lastQuoted());
    (void)reader.atEnd();
}

std::vector<Bytes> dumpSeeds(const fs::path &fixtures) {
    std::vector<Bytes> out;
    for (const Bytes &file : worldFiles(fixtures)) {
        const WorldDump dump = dumpWorld(file);
        // A world the dumper could not read gives no seed.
        if (dump.readable) out.push_back(bytesOf(dump.text));
    }
    return out;
}

// The program runs for a few turns (enough for its loops to come round); every #PLAY it
// meets is parsed.
class PlayParsing : public music::RunnerListener {
public:
    // The parse result is dropped: what counts is that any argument a running program can put
    // together gets through the parser.
    void play(std::string_view argument, int) override { (void)music::parsePlay(argument); }
};

void runPlay(const std::uint8_t *data, std::size_t size) {
    // The input is used twice: whole as one #PLAY argument, then cut into lines as an object's
    // program.
    const std::string text(textOf(data, size));
    (void)music::parsePlay(text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The loop runs one step past the last character so that a final line without a line end is
    // taken too. Each \r and \n ends a line by itself: "a\r\nb" gives "a", an empty line and "b",
    // and an empty input gives one empty line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    music::ObjectRunner runner(lines);
    PlayParsing listener;
    // The limit on turns is needed because a program that loops, as with #restart, never halts by
    // itself.
    for (int turn = 0; turn < 16 && !runner.halted(); ++turn) runner.runTurn(listener);
}

std::vector<Bytes> playSeeds(const fs::path &fixtures) {
    std::vector<Bytes> out;
    for (const auto &lines : fixturePrograms(fixtures)) {
        std::string text;
        for (const auto &l : lines) text += l + '\r';
        out.push_back(bytesOf(text));
    }
    // Zaps and restores its own label and then restarts, so that the runner's changes to labels
    // are met again on later turns.
    out.push_back(bytesOf("@m\r#play t+c-d#e.f3g\r#zap a\r:a\r#restore a\r#restart\r"));
    return out;
}

// Copies that decode are encoded again, and nothing is compared: the run only shows that both
// directions cope with the content.
void runRecovery(const std::uint8_t *data, std::size_t size) {
    if (auto copy = decodeRecovery(Bytes(data, data + size))) (void)encodeRecovery(*copy);
}

std::vector<Bytes> recoverySeeds(const fs::path &fixtures) {
    std::vector<Bytes> out;
    int taken = 0;
    for (const auto &lines : fixturePrograms(fixtures)) {
        // One program in eight is enough here: numbers 0, 8, 16 and so on.
        if (taken++ % 8) continue;
        RecoveryCopy copy;
        copy.song.title = "Recovered";
        copy.song.lines = lines; // whole lines, long ones too
        // The selection is put in the middle of the lines: 9 lines give 4.
        copy.selected = static_cast<int>(lines.size()) / 2;
        copy.noteLetter = "c#";
        copy.idlesText = "4";
        copy.currentFileName = "/home/user/song.cbx";
        out.push_back(encodeRecovery(copy));
    }
    // A copy with nothing filled in covers the empty fields.
    out.push_back(encodeRecovery(RecoveryCopy{}));
    return out;
}

void runMidi(const std::uint8_t *data, std::size_t size) {
    const Result<MidiSong> read = readMidiBytes(Bytes(data, data + size));
    // A file that reads well but has no parts stops here, since the import below needs a first
    // part.
    if (!read || read->parts.empty()) return;
    // Every way with chords puts the first part on the grid.
    for (ChordRule rule : kChordRules) {
        MidiImportOptions o;
        o.chords = rule;
        (void)midiToGrid(*read, o);
    }
}

// Files of our own export: notes on a few channels, drums, a long one.
std::vector<Bytes> midiSeeds(const fs::path &) {
    std::vector<Bytes> out;
    const std::vector<std::vector<MidiOutNote>> songs = {
        {{0, 96, 0, 60, 100}, {96, 96, 0, 64, 100}},
        {{0, 48, 0, 60, 90}, {0, 48, 1, 67, 80}, {48, 24, kDrumChannel, 38, 127}, {72, 200, 2, 40, 60}},
    };
    std::error_code ec;
    // The address of a local tells apart the scratch names of calls running at the same time in
    // one process.
    const fs::path scratch = fs::temp_directory_path(ec) /
                             ("cantobox-fuzz-seed-" + std::to_string(reinterpret_cast<std::uintptr_t>(&out)) + ".mid");
    for (const auto &notes : songs) {
        // A song that cannot be written only means one seed fewer. The next song overwrites the
        // same scratch file, so each is read back before the loop goes on.
        if (!writeMidiFile(scratch, 96, 500000, "Seed", notes, 400)) continue;
        if (auto b = readFile(scratch, kMaxMidiBytes)) out.push_back(std::move(*b));
    }
    fs::remove(scratch, ec);
    return out;
}

void runZzm(const std::uint8_t *data, std::size_t size) {
    // What reads whole is written and must read again, song for song.
    if (auto read = zzm::readCollection(textOf(data, size))) {
        // Timing a song walks through its whole text, which reading the collection alone need not
        // do.
        for (const zzm::Song &s : read->songs) (void)zzm::songTicks(s);
        auto again = zzm::readCollection(zzm::writeCollection(*read, {0, true}));
        // The run fails when the written text is refused or gives another number of songs. The
        // songs' text is not compared.
        if (!again || again->songs.size() != read->songs.size()) std::abort();
    }
}

std::vector<Bytes> zzmSeeds(const fs::path &fixtures) {
    std::vector<Bytes> out;
    // The title of song 2 stands after the end mark and has no song, so the reader meets a line
    // out of its place.
    out.push_back(bytesOf("; ZZT Music File v1.1\r\n; $TITLE A~b\r\n; $SONGS BEGIN\r\n; $SONG TITLE 1 x\r\n"
                          "; $SONG 1\r\nicdy3e\r\n; $SONG ENDS\r\n; $SONGS END\r\n; $EOF\r\n; $SONG TITLE 2 y\r\n"));
    // Song number 1 comes twice, and the last number is no number at all.
    out.push_back(bytesOf("; $SONG 1\nc\n; $SONG 1\nd\n; $SONG x\n"));
    zzm::Collection c;
    int n = 0;
    for (const auto &lines : fixturePrograms(fixtures)) {
        if (n++ % 8) continue;
        // n has already been raised here, so the songs are numbered 1, 9, 17 and so on: the
        // collection has gaps in its numbering.
        c.songs.push_back({n, "song " + std::to_string(n), zzm::playArguments(lines)});
    }
    out.push_back(bytesOf(zzm::writeCollection(c, {0, true})));
    return out;
}

// The imports of File > Import and --convert: the first byte chooses a text file (0), a
// board file (1) or a world (2); every music program found is made into a song.
void runImport(const std::uint8_t *data, std::size_t size) {
    // Without a first byte there is no form to choose.
    if (size == 0) return;
    // The remainder gives every byte value a form, so no input is wasted: 4 chooses a board file,
    // 5 a world.
    const int form = data[0] % 3;
    // The readers must see only what follows the form byte.
    ++data, --size;
    if (form == 0) {
        (void)songFromText(textOf(data, size)).notes();
        return;
    }
    const Bytes file(data, data + size);
    const Result<ProgramListing> listing = form == 1 ? listBoardMusic(file, 1) : listWorldMusic(file, 1);
    if (!listing) return;
    for (const MusicProgram &p : listing->programs) (void)songFromProgram(p.lines).notes();
}

std::vector<Bytes> importSeeds(const fs::path &fixtures) {
    std::vector<Bytes> out;
    // Puts the form byte in front, the one that runImport takes off again. The two must agree on
    // the numbers.
    auto withForm = [&out](std::uint8_t form, const Bytes &b) {
        Bytes seed{form};
        seed.insert(seed.end(), b.begin(), b.end());
        out.push_back(std::move(seed));
    };
    int taken = 0;
    for (const auto &lines : fixturePrograms(fixtures)) {
        if (taken++ % 4) continue;
        std::string text;
        for (const auto &l : lines) text += l + "\r\n";
        withForm(0, bytesOf(text));
    }
    withForm(0, bytesOf("@Music\n'Title\n'By Someone\n#PLAY qcde\n/i/i\n#restart\n"));
    for (const Bytes &b : boardSeeds(fixtures)) withForm(1, b); // a board of a world is a board file
    for (const Bytes &b : worldFiles(fixtures)) withForm(2, b);
    return out;
}

void runRecording(const std::uint8_t *data, std::size_t size) {
    // The stream is opened over a span of the input, and both are used only within this run.
    auto stream = record::AudioStream::openBytes(std::span<const std::uint8_t>(data, size));
    if (!stream) return;
    // The import works on an existing song, so it gets one with nothing but a name line.
    Song song;
    song.lines = {"@music"};
    (void)importRecording(song, **stream, {});
}

// Short recordings of our own: ZZT's sound and a sung line, in each format libsndfile writes.
std::vector<Bytes> recordingSeeds(const fs::path &) {
    std::vector<Bytes> out;
    std::vector<float> speaker = test::renderProgram({"@music", "#play icde9q.+c", "#end"});
    // One second at 8000 samples a second. The wave runs at about 255 Hz and, after sample 4000,
    // 12 percent faster at about 285 Hz, close to two semitones up, so that there is a change of
    // note to find.
    std::vector<float> voice(8000);
    for (std::size_t i = 0; i < voice.size(); ++i)
        voice[i] = static_cast<float>(0.3 * std::sin(0.2 * static_cast<double>(i) * (1 + (i > 4000 ? 0.12 : 0))));
    std::error_code ec;
    const fs::path scratch =
        fs::temp_directory_path(ec) / ("cantobox-fuzz-seed-" + std::to_string(reinterpret_cast<std::uintptr_t>(&out)));
    for (const char *ext : {".wav", ".flac", ".ogg", ".mp3"}) {
        const fs::path file = scratch.string() + ext;
        // A format that cannot be written here gives no seed, so the number of seeds may differ
        // between machines. The file is read back before the voice is written over it.
        if (test::writeRecording(file, test::harmed(speaker, {.rate = 8000}), 8000))
            if (auto b = readFile(file, std::size_t{1} << 20)) out.push_back(std::move(*b));
        if (test::writeRecording(file, voice, 8000))
            if (auto b = readFile(file, std::size_t{1} << 20)) out.push_back(std::move(*b));
        fs::remove(file, ec);
    }
    return out;
}

} // namespace

const std::vector<Target> &targets() {
    // Built at the first call and kept until the program ends, so the pointers findTarget gives
    // out stay good. A target's name is also the name of its folder of failed inputs, so the two
    // are renamed together.
    static const std::vector<Target> all = {
        {"world", runWorld, worldSeeds},
        {"board", runBoard, boardSeeds},
        {"song", runSong, songSeeds},
        {"config", runConfig, configSeeds},
        {"preview", runPreview, previewSeeds},
        {"dump", runDump, dumpSeeds},
        {"play", runPlay, playSeeds},
        {"recovery", runRecovery, recoverySeeds},
        {"midi", runMidi, midiSeeds},
        {"zzm", runZzm, zzmSeeds},
        {"import", runImport, importSeeds},
        {"recording", runRecording, recordingSeeds},
        {"settings", runSettings, settingsSeeds},
    };
    return all;
}

// Compares the whole name, upper and lower case apart, and returns null for a name not in the
// table.
const Target *findTarget(const std::string &name) {
    for (const auto &t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

} // namespace cbx::fuzz
