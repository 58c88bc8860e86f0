#include "files/recovery.h"

#include "editor/editor.h"

#include <algorithm>
#include <cstring>

namespace cbx {

using namespace songfile;

namespace {
constexpr char kMagic[4] = {'C', 'B', 'X', 'R'};
constexpr std::uint16_t kVersion = 1;

void put16(Bytes &b, std::int16_t v) { writeI16(b, b.size(), v); }
void put32(Bytes &b, std::uint32_t v) { writeU32(b, b.size(), v); }
void putText(Bytes &b, const std::string &t) {
    put32(b, static_cast<std::uint32_t>(t.size()));
    writeText(b, b.size(), t);
}

// Reads forward; every read checks what is left, and a failed one fails all after it.
class Cursor {
public:
    Cursor(const Bytes &b, std::size_t at) : b_(b), at_(at) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == b_.size(); }
    bool has(std::size_t n) {
        if (ok_ && b_.size() - at_ >= n) return true;
        ok_ = false;
        return false;
    }
    std::int16_t i16() {
        if (!has(2)) return 0;
        const auto v = readI16(b_, at_);
        at_ += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!has(4)) return 0;
        const auto v = static_cast<std::uint32_t>(readU16(b_, at_)) |
                       (static_cast<std::uint32_t>(readU16(b_, at_ + 2)) << 16);
        at_ += 4;
        return v;
    }
    std::string text() {
        const std::uint32_t n = u32();
        if (!has(n)) return {};
        std::string t(reinterpret_cast<const char *>(b_.data() + at_), n);
        at_ += n;
        return t;
    }
    bool magic() {
        if (!has(sizeof kMagic) || std::memcmp(b_.data() + at_, kMagic, sizeof kMagic) != 0) return false;
        at_ += sizeof kMagic;
        return true;
    }

private:
    const Bytes &b_;
    std::size_t at_;
    bool ok_ = true;
};
} // namespace

RecoveryCopy recoveryOf(const Editor &editor) {
    RecoveryCopy c;
    c.song = songOf(editor);
    const EditorState &s = editor.state;
    c.tempo = s.tempo;
    c.recording = s.recording;
    c.keyOctave = s.keyOctave;
    c.selected = editor.codeList.selected();
    c.noteLetter = s.noteLetter;
    c.idlesText = editor.idlesText();
    c.currentFileName = s.currentFileName;
    return c;
}

void restoreRecovery(Editor &editor, const RecoveryCopy &c) {
    EditorState &s = editor.state;
    const Song &song = c.song;
    s.songTitle = song.title;
    s.songAuthor = song.author;
    s.spareOctave = song.spareOctave;
    s.lineOctave = song.lineOctave;
    s.musicLoop = song.musicLoop;
    s.tempo = c.tempo;
    s.recording = c.recording;
    s.keyOctave = c.keyOctave;
    s.noteLetter = c.noteLetter;
    s.currentFileName = c.currentFileName;
    editor.codeList.assign(song.lines);
    editor.codeList.select(c.selected);
    editor.setCurrentLine(song.currentLine);
    editor.setIdlesText(c.idlesText);
}

Bytes encodeRecovery(const RecoveryCopy &c) {
    if (c.song.lines.size() > kCountLimit) return {};
    // The song file part holds every text within its room; the whole texts follow.
    Song fitted = c.song;
    fitted.title.resize(std::min(fitted.title.size(), kTitleRoom));
    fitted.author.resize(std::min(fitted.author.size(), kAuthorRoom));
    fitted.currentLine.resize(std::min(fitted.currentLine.size(), kCountLimit));
    std::vector<std::size_t> longLines;
    for (std::size_t k = 1; k < fitted.lines.size(); ++k) {
        if (fitted.lines[k].size() <= songfile::kLineRoom) continue;
        longLines.push_back(k);
        fitted.lines[k].resize(songfile::kLineRoom);
    }
    Bytes b;
    encodeSong(fitted, b);
    b.insert(b.end(), std::begin(kMagic), std::end(kMagic));
    put16(b, static_cast<std::int16_t>(kVersion));
    put16(b, c.tempo);
    put16(b, c.recording);
    put16(b, c.keyOctave);
    put32(b, static_cast<std::uint32_t>(c.selected));
    for (const std::string *t : {&c.noteLetter, &c.idlesText, &c.currentFileName})
        putText(b, *t);
    putText(b, c.song.lines.empty() ? std::string() : c.song.lines[0]);
    for (const std::string *t : {&c.song.title, &c.song.author, &c.song.currentLine}) putText(b, *t);
    put32(b, static_cast<std::uint32_t>(longLines.size()));
    for (std::size_t k : longLines) {
        put32(b, static_cast<std::uint32_t>(k));
        putText(b, c.song.lines[k]);
    }
    return b;
}

std::optional<RecoveryCopy> decodeRecovery(const Bytes &bytes, std::string &error) {
    const SongReadResult read = decodeSong(bytes, "");
    if (!read.complete()) {
        error = "its song is damaged: " + read.problem;
        return std::nullopt;
    }
    // The extras begin where the current line's text ends.
    const auto n = static_cast<std::size_t>(readI16(bytes, kLineCountAt));
    const std::size_t currentAt = slotOffset(unwrittenSlot(n) + 1);
    Cursor in(bytes, currentAt + 2 + static_cast<std::size_t>(readI16(bytes, currentAt)));
    if (!in.magic() || in.i16() != static_cast<std::int16_t>(kVersion)) {
        error = "it is no recovery copy of this version";
        return std::nullopt;
    }
    RecoveryCopy c;
    c.song = read.song;
    c.tempo = in.i16();
    c.recording = in.i16();
    c.keyOctave = in.i16();
    c.selected = static_cast<int>(in.u32());
    c.noteLetter = in.text();
    c.idlesText = in.text();
    c.currentFileName = in.text();
    std::string line0 = in.text();
    c.song.title = in.text();
    c.song.author = in.text();
    c.song.currentLine = in.text();
    // A song file of line count 0 reads back as the name line alone.
    if (n == 0) c.song.lines.clear();
    else c.song.lines[0] = std::move(line0);
    const std::uint32_t longLines = in.u32();
    for (std::uint32_t i = 0; in.ok() && i < longLines; ++i) {
        const std::uint32_t k = in.u32();
        std::string text = in.text();
        if (!in.ok() || k == 0 || k >= c.song.lines.size()) {
            error = "a long code line is damaged";
            return std::nullopt;
        }
        c.song.lines[k] = std::move(text);
    }
    if (!in.ok() || !in.atEnd()) {
        error = in.ok() ? "it holds bytes after its end" : "it ends too early";
        return std::nullopt;
    }
    return c;
}

} // namespace cbx
