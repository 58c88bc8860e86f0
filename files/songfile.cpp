/*
 * Turns a song into the fixed-offset bytes of a song file and back. A save checks the song with
 * findRoomProblem, reads the former file, lets encodeSong patch it in memory and writes the
 * result; a load reads the bytes and hands them to decodeSong. Both directions take their offsets
 * from the same constants and slot functions. A reading that breaks off is still a result: over
 * and saveName decide from how far it came what is used of it.
 */
#include "files/songfile.h"

#include "common/fileio.h"

namespace cbx {

using namespace songfile;

namespace {
std::string quoteStart(const std::string &text) {
    constexpr std::size_t kShown = 20;
    if (text.size() <= kShown) return "\"" + text + "\"";
    return "\"" + text.substr(0, kShown) + "...\"";
}
} // namespace

std::optional<SongRoomProblem> findRoomProblem(const Song &song) {
    using Field = SongRoomProblem::Field;
    if (song.title.size() > kTitleRoom) return SongRoomProblem{Field::Title, -1, song.title.size(), kTitleRoom};
    if (song.author.size() > kAuthorRoom) return SongRoomProblem{Field::Author, -1, song.author.size(), kAuthorRoom};
    if (song.lines.size() > kCountLimit) return SongRoomProblem{Field::LineCount, -1, song.lines.size(), kCountLimit};
    for (std::size_t k = 1; k < song.lines.size(); ++k)
        if (song.lines[k].size() > kLineRoom)
            return SongRoomProblem{Field::Line, static_cast<int>(k), song.lines[k].size(), kLineRoom};
    // The current line sits in the last slot, so its only bound is the count it is read with.
    if (song.currentLine.size() > kCountLimit)
        return SongRoomProblem{Field::CurrentLine, -1, song.currentLine.size(), kCountLimit};
    return std::nullopt;
}

// The problem must come from this same song: its line index is used on the list unchecked.
std::string describe(const SongRoomProblem &p, const Song &song) {
    using Field = SongRoomProblem::Field;
    const std::string len = std::to_string(p.length), room = std::to_string(p.room);
    switch (p.field) {
    case Field::Title: return "The song title is " + len + " characters long; a song file has room for " + room + ".";
    case Field::Author:
        return "The author's name is " + len + " characters long; a song file has room for " + room + ".";
    case Field::Line: {
        const auto &text = song.lines[static_cast<std::size_t>(p.lineIndex)];
        return "Code line " + std::to_string(p.lineIndex + 1) + " of the list (" + quoteStart(text) + ") is " + len +
               " characters long; a song file has room for " + room + " characters per line.";
    }
    case Field::CurrentLine:
        return "The current line is " + len + " characters long; a song file can hold " + room + ".";
    case Field::LineCount: return "The code list has " + len + " lines; a song file can hold " + room + ".";
    }
    return {};
}

// Goes through the offsets in rising order, so a text longer than its room is overwritten by
// whatever comes next: a title of 31 characters fills bytes 2 to 32, and the author's length then
// lands on byte 32.
void encodeSong(const Song &song, Bytes &file) {
    const std::size_t n = song.lines.size();
    ByteWriter w(file, kTitleAt);
    w.countedText(song.title);
    w.seek(kAuthorAt);
    w.countedText(song.author);
    w.seek(kLineCountAt);
    // A count of 40000 would fit here, yet decodeSong would read it back as -25536;
    // findRoomProblem refuses it beforehand.
    w.u16(static_cast<std::uint16_t>(n));
    w.seek(kSpareOctaveAt);
    w.i16(song.spareOctave);
    w.seek(kLineOctaveAt);
    w.i16(song.lineOctave);
    w.seek(kLoopAt);
    w.i16(song.musicLoop);
    for (std::size_t k = 1; k < n; ++k) {
        w.seek(slotOffset(k));
        w.countedText(song.lines[k]);
    }
    // With n = 3 the code lines sit at 189 and 239, slot 3 at 289 is passed over and the current
    // line starts at 339.
    w.seek(slotOffset(unwrittenSlot(n) + 1));
    w.countedText(song.currentLine);
}

Status writeSongFile(const std::filesystem::path &path, const Song &song, FileLayer &files) {
    if (auto problem = findRoomProblem(song)) return Status::failure(describe(*problem, song));
    // Read what is there so that the bytes the song does not cover keep their content; a
    // name the program made up gets a file of the song alone.
    std::error_code ec;
    Bytes file;
    if (files.followsLinks() && std::filesystem::exists(path, ec)) {
        auto old = readFile(path, kMaxFileBytes);
        // An existing file that cannot be read ends the save, since writing without its bytes
        // would lose what the song does not cover.
        if (!old) return Status::failure("Could not open \"" + path.string() + "\": " + old.message() + ".");
        file = std::move(*old);
    }
    encodeSong(song, file);
    if (Status written = writeFileInPlace(path, file, files); !written)
        return Status::failure("Could not write \"" + path.string() + "\": " + written.message() + ".");
    return {};
}

// restored moves on only after a part is stored, so each early return leaves it at the last good
// part, with problem saying what stopped the reading.
SongReadResult decodeSong(const Bytes &file, const std::string &nameLine) {
    SongReadResult r;
    r.song.lines = {nameLine};
    ByteReader in(file);
    auto text = [&](std::size_t at, const char *what) -> std::optional<std::string> {
        in.seek(at);
        auto t = in.countedText();
        if (!t) {
            const bool shortFile = at + 2 > file.size();
            r.problem = std::string(what) + (shortFile ? ": the file ends before it"
                                                       : ": its length " + std::to_string(in.i16()) +
                                                             " is negative or runs past the end of the file");
        }
        return t;
    };

    auto title = text(kTitleAt, "title");
    if (!title) return r;
    r.song.title = std::move(*title);
    r.restored = SongPart::Title;

    auto author = text(kAuthorAt, "author");
    if (!author) return r;
    r.song.author = std::move(*author);
    r.restored = SongPart::Author;

    // The loop flag lies farthest, so one check for 86 bytes covers all these fields, which are
    // read together or not at all.
    if (file.size() < kLoopAt + 2) {
        r.problem = "the file ends before the line count, octaves and loop flag";
        return r;
    }
    in.seek(kLineCountAt);
    const int n = in.i16();
    in.seek(kSpareOctaveAt);
    r.song.spareOctave = in.i16();
    in.seek(kLineOctaveAt);
    r.song.lineOctave = in.i16();
    // Lines are only ever built in octaves 1 to 5; another value is damage, and taken as
    // it is the next note would begin with thousands of octave shifts.
    if (r.song.lineOctave < 1 || r.song.lineOctave > 5) r.song.lineOctave = 3;
    in.seek(kLoopAt);
    r.song.musicLoop = in.i16();
    r.restored = SongPart::Fields;
    // The fields above stay restored; without a usable count neither the lines nor the place of
    // the current line is known.
    if (n < 0) {
        r.problem = "the line count " + std::to_string(n) + " is negative";
        return r;
    }

    for (int k = 1; k < n; ++k) {
        auto line = text(slotOffset(static_cast<std::size_t>(k)), "code line");
        if (!line) {
            r.problem += " (line " + std::to_string(k) + " of " + std::to_string(n - 1) + ")";
            return r;
        }
        r.song.lines.push_back(std::move(*line));
        ++r.linesRead;
    }
    r.restored = SongPart::Lines;

    auto current = text(slotOffset(unwrittenSlot(static_cast<std::size_t>(n)) + 1), "current line");
    if (!current) return r;
    r.song.currentLine = std::move(*current);
    r.restored = SongPart::CurrentLine;
    return r;
}

// The list is replaced without a has check, unlike the other parts, so a reading that broke off
// early shortens it, at worst to the name line.
Song SongReadResult::over(Song before) const {
    if (has(SongPart::Title)) before.title = song.title;
    if (has(SongPart::Author)) before.author = song.author;
    if (has(SongPart::Fields)) {
        before.spareOctave = song.spareOctave;
        before.musicLoop = song.musicLoop;
    }
    // Line 0 is the name line the reading was given.
    before.lines = song.lines;
    // The line octave belongs to the current line: without the line it stays at the fresh
    // line's, so recording goes on with the right octave shifts.
    if (has(SongPart::CurrentLine)) {
        before.currentLine = song.currentLine;
        before.lineOctave = song.lineOctave;
    }
    return before;
}

// FileCommands::save takes the untitled name as its cue to ask for a path.
std::string SongReadResult::saveName(const std::string &path) const {
    return complete() ? path : std::string(kUntitledFileName);
}

// Success means only that the bytes were read: a damaged song comes back as a success too, so
// callers must look at complete().
Result<SongReadResult> readSongFile(const std::filesystem::path &path, const std::string &nameLine) {
    auto bytes = readFile(path, kMaxFileBytes);
    if (!bytes) return Status::failure("Could not open \"" + path.string() + "\": " + bytes.message() + ".");
    return decodeSong(*bytes, nameLine);
}

} // namespace cbx
