/*
 * Saves the editor's state as bytes and reads it back. The bytes begin as a normal song file, with
 * texts cut to that format's room, followed by a tail holding a mark, a version, the editor's own
 * fields and the uncut texts. The tail has no field names, so encodeRecovery and decodeRecovery
 * must keep the same order and widths. A field added to the copy also has to be carried by
 * recoveryOf and restoreRecovery.
 */
#include "files/recovery.h"

#include "editor/editor.h"

#include <algorithm>
#include <cstring>

namespace cbx {

using namespace songfile;

namespace {
constexpr char kMagic[4] = {'C', 'B', 'X', 'R'};
constexpr std::uint16_t kVersion = 1;

// A text of any length: its length (32-bit), then its bytes.
void putText(ByteWriter &w, const std::string &t) {
    w.u32(static_cast<std::uint32_t>(t.size()));
    w.text(t);
}

// Reads forward; a read past the end fails all after it.
class Cursor {
public:
    Cursor(const Bytes &b, std::size_t at) : in_(b, at) {}
    bool ok() const { return !in_.overran(); }
    bool atEnd() const { return in_.left() == 0; }
    std::int16_t i16() { return in_.i16(); }
    std::uint32_t u32() { return in_.u32(); }
    std::string text() { return in_.text(in_.u32()); }
    bool magic() { return in_.text(sizeof kMagic) == std::string_view(kMagic, sizeof kMagic); }

private:
    ByteReader in_;
};
} // namespace

std::string recoveryFileName(long pid) { return "recovery-" + std::to_string(pid) + ".cbx"; }

std::optional<long> recoveryFileOwner(const std::string &name) {
    const std::string head = "recovery-", tail = ".cbx";
    // Longer than 9 + 4 characters, so at least one stands between head and tail:
    // "recovery-412.cbx" gives 412, "recovery-.cbx" nothing.
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    // std::stol would accept a sign or leading blanks; this admits digits alone.
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stol(digits);
}

RecoveryCopy recoveryOf(const Editor &editor) {
    RecoveryCopy c;
    c.song = editor.song();
    const EditorState &s = editor.state;
    c.tempo = s.tempo;
    c.recording = s.recording;
    c.keyOctave = s.keyOctave;
    c.selected = editor.document().selected();
    c.noteLetter = s.noteLetter;
    c.idlesText = editor.idlesText();
    c.currentFileName = editor.document().fileName();
    return c;
}

void restoreRecovery(Editor &editor, const RecoveryCopy &c) {
    // Everything is restored within one edit. The fields follow applySong, so the copy's values
    // stand whatever that call does to them, and the selection is made once the lines are in.
    editor.document().edit("Restore song", [&](SongWriter &w) {
        editor.applySong(w, c.song);
        EditorState &s = editor.state;
        s.tempo = c.tempo;
        s.recording = c.recording;
        s.keyOctave = c.keyOctave;
        s.noteLetter = c.noteLetter;
        w.setFileName(c.currentFileName);
        w.select(c.selected);
        editor.setIdlesText(c.idlesText);
    });
}

Bytes encodeRecovery(const RecoveryCopy &c) {
    // An empty result means the copy could not be encoded; the caller has to tell it from a real
    // one.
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
    ByteWriter w(b);
    w.text(std::string_view(kMagic, sizeof kMagic));
    w.i16(static_cast<std::int16_t>(kVersion));
    w.i16(c.tempo);
    w.i16(c.recording);
    w.i16(c.keyOctave);
    // A negative selection survives the trip: -1 is stored as 0xFFFFFFFF and the reader's cast
    // turns it back into -1.
    w.u32(static_cast<std::uint32_t>(c.selected));
    for (const std::string *t : {&c.noteLetter, &c.idlesText, &c.currentFileName}) putText(w, *t);
    putText(w, c.song.lines.empty() ? std::string() : c.song.lines[0]);
    // Taken from c.song, not from the shortened copy.
    for (const std::string *t : {&c.song.title, &c.song.author, &c.song.currentLine}) putText(w, *t);
    w.u32(static_cast<std::uint32_t>(longLines.size()));
    for (std::size_t k : longLines) {
        w.u32(static_cast<std::uint32_t>(k));
        putText(w, c.song.lines[k]);
    }
    return b;
}

Result<RecoveryCopy> decodeRecovery(const Bytes &bytes) {
    const SongReadResult read = decodeSong(bytes, "");
    // The tail is found by way of the song part's lengths, so nothing after a damaged song can be
    // located.
    if (!read.complete()) {
        return Status::failure("its song is damaged: " + read.problem);
    }
    // The extras begin where the current line's text ends.
    const auto n = static_cast<std::size_t>(ByteReader(bytes, kLineCountAt).i16());
    // The current line sits one slot past the unwritten one, as a 2-byte length and its text. With
    // a length of 5 the tail starts at currentAt + 7.
    const std::size_t currentAt = slotOffset(unwrittenSlot(n) + 1);
    Cursor in(bytes, currentAt + 2 + static_cast<std::size_t>(ByteReader(bytes, currentAt).i16()));
    // The mark is read first and the version only if it matches; both reads move the cursor on to
    // the fields.
    if (!in.magic() || in.i16() != static_cast<std::int16_t>(kVersion)) {
        return Status::failure("it is no recovery copy of this version");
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
    // From here the whole texts replace the ones cut to fit the song part.
    c.song.title = in.text();
    c.song.author = in.text();
    c.song.currentLine = in.text();
    // A song file of line count 0 reads back as the name line alone.
    if (n == 0)
        c.song.lines.clear();
    else
        c.song.lines[0] = std::move(line0);
    const std::uint32_t longLines = in.u32();
    // Testing ok() each round ends the loop soon after the bytes run out, however large a damaged
    // count is.
    for (std::uint32_t i = 0; in.ok() && i < longLines; ++i) {
        const std::uint32_t k = in.u32();
        std::string text = in.text();
        if (!in.ok() || k == 0 || k >= c.song.lines.size()) {
            return Status::failure("a long code line is damaged");
        }
        c.song.lines[k] = std::move(text);
    }
    // The copy has to end exactly here: bytes left over are refused just as a short file is.
    if (!in.ok() || !in.atEnd()) {
        return Status::failure(in.ok() ? "it holds bytes after its end" : "it ends too early");
    }
    return c;
}

} // namespace cbx
