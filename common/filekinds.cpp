/*
 * Keeps the table of file kinds and answers lookups from it: a scan finds a kind's row, and the
 * extension comes from that row. A kind without a row gives null or an empty string.
 */
#include "common/filekinds.h"

namespace cbx {

const std::vector<FileKindNames> &fileKinds() {
    // Built on the first call and never changed, so the row pointers from namesOf stay valid.
    static const std::vector<FileKindNames> table = {
        {FileKind::Cbx, {".cbx"}, "Cantobox files", "a song file", false},
        {FileKind::Txt, {".txt"}, "text files", "a text export", false},
        {FileKind::Brd, {".brd"}, "ZZT board files", "a board", true},
        {FileKind::Zzt, {".zzt"}, "ZZT worlds", "a world", true},
        {FileKind::Mid, {".mid", ".midi"}, "MIDI files", "a MIDI file", true},
        {FileKind::Zzm, {".zzm"}, "ZZM song collections", "a ZZM collection", true},
        {FileKind::Wav, {".wav"}, "WAV files", "a sound", false},
        {FileKind::Flac, {".flac"}, "FLAC recordings", "a FLAC recording", false},
        {FileKind::Ogg, {".ogg", ".oga"}, "Ogg recordings", "an Ogg recording", false},
        {FileKind::Mp3, {".mp3"}, "MP3 recordings", "an MP3 recording", false},
        {FileKind::Png, {".png"}, "PNG pictures", "a picture", false},
    };
    return table;
}

const FileKindNames *namesOf(FileKind kind) {
    for (const FileKindNames &k : fileKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

std::string writtenExtension(FileKind kind) {
    const FileKindNames *k = namesOf(kind);
    // Only the first extension counts: Mid gives ".mid", not ".midi".
    return k ? k->written() : std::string();
}

} // namespace cbx
