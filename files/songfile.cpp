#include "files/songfile.h"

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
    if (song.author.size() > kAuthorRoom)
        return SongRoomProblem{Field::Author, -1, song.author.size(), kAuthorRoom};
    if (song.lines.size() > kCountLimit)
        return SongRoomProblem{Field::LineCount, -1, song.lines.size(), kCountLimit};
    for (std::size_t k = 1; k < song.lines.size(); ++k)
        if (song.lines[k].size() > kLineRoom)
            return SongRoomProblem{Field::Line, static_cast<int>(k), song.lines[k].size(), kLineRoom};
    // The current line sits in the last slot, so its only bound is the count it is read with.
    if (song.currentLine.size() > kCountLimit)
        return SongRoomProblem{Field::CurrentLine, -1, song.currentLine.size(), kCountLimit};
    return std::nullopt;
}

std::string describe(const SongRoomProblem &p, const Song &song) {
    using Field = SongRoomProblem::Field;
    const std::string len = std::to_string(p.length), room = std::to_string(p.room);
    switch (p.field) {
    case Field::Title:
        return "The song title is " + len + " characters long; a song file has room for " + room + ".";
    case Field::Author:
        return "The author's name is " + len + " characters long; a song file has room for " + room + ".";
    case Field::Line: {
        const auto &text = song.lines[static_cast<std::size_t>(p.lineIndex)];
        return "Code line " + std::to_string(p.lineIndex + 1) + " of the list (" + quoteStart(text) +
               ") is " + len + " characters long; a song file has room for " + room +
               " characters per line.";
    }
    case Field::CurrentLine:
        return "The current line is " + len + " characters long; a song file can hold " + room + ".";
    case Field::LineCount:
        return "The code list has " + len + " lines; a song file can hold " + room + ".";
    }
    return {};
}

void encodeSong(const Song &song, Bytes &file) {
    const std::size_t n = song.lines.size();
    writeCountedText(file, kTitleAt, song.title);
    writeCountedText(file, kAuthorAt, song.author);
    writeU16(file, kLineCountAt, static_cast<std::uint16_t>(n));
    writeI16(file, kSpareOctaveAt, song.spareOctave);
    writeI16(file, kLineOctaveAt, song.lineOctave);
    writeI16(file, kLoopAt, song.musicLoop);
    for (std::size_t k = 1; k < n; ++k) writeCountedText(file, slotOffset(k), song.lines[k]);
    writeCountedText(file, slotOffset(unwrittenSlot(n) + 1), song.currentLine);
}

SongWriteResult writeSongFile(const std::filesystem::path &path, const Song &song, FileLayer &files) {
    SongWriteResult result;
    if (auto problem = findRoomProblem(song)) {
        result.roomProblem = problem;
        result.error = describe(*problem, song);
        return result;
    }
    // Read what is there so that the bytes the song does not cover keep their content.
    std::error_code ec;
    Bytes file;
    if (std::filesystem::exists(path, ec)) {
        auto old = readFile(path, ec);
        if (!old) {
            result.error = "Could not open \"" + path.string() + "\": " + describeError(ec) + ".";
            return result;
        }
        file = std::move(*old);
    }
    encodeSong(song, file);
    if (!writeFileInPlace(path, file, ec, files)) {
        result.error = "Could not write \"" + path.string() + "\": " + describeError(ec) + ".";
        return result;
    }
    result.ok = true;
    return result;
}

SongReadResult decodeSong(const Bytes &file, const std::string &nameLine) {
    SongReadResult r;
    r.song.lines = {nameLine};
    auto text = [&](std::size_t at, const char *what) -> std::optional<std::string> {
        auto t = readCountedText(file, at);
        if (!t) {
            const bool shortFile = at + 2 > file.size();
            r.problem = std::string(what) + (shortFile ? ": the file ends before it"
                                                       : ": its length " + std::to_string(readI16(file, at)) +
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

    if (file.size() < kLoopAt + 2) {
        r.problem = "the file ends before the line count, octaves and loop flag";
        return r;
    }
    const int n = readI16(file, kLineCountAt);
    r.song.spareOctave = readI16(file, kSpareOctaveAt);
    r.song.lineOctave = readI16(file, kLineOctaveAt);
    // Lines are only ever built in octaves 1 to 5; another value is damage, and taken as
    // it is the next note would begin with thousands of octave shifts.
    if (r.song.lineOctave < 1 || r.song.lineOctave > 5) r.song.lineOctave = 3;
    r.song.musicLoop = readI16(file, kLoopAt);
    r.restored = SongPart::Fields;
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

std::optional<SongReadResult> readSongFile(const std::filesystem::path &path,
                                           const std::string &nameLine, std::string &error) {
    std::error_code ec;
    auto bytes = readFile(path, ec);
    if (!bytes) {
        error = "Could not open \"" + path.string() + "\": " + describeError(ec) + ".";
        return std::nullopt;
    }
    return decodeSong(*bytes, nameLine);
}

} // namespace cbx
