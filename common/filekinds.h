#pragma once
// The kinds of file the program reads or writes and their names: the first columns of the
// one table of formats, whose rows (convert/formats.h) add each kind's reader and writer.
// They sit here, under every room, so that a room before convert/ (the ripper) names a
// kind and its extension from the same table.

#include <string>
#include <vector>

namespace cbx {

enum class FileKind { Cbx, Txt, Brd, Zzt, Mid, Zzm, Wav, Flac, Ogg, Mp3, Png, Unknown };

struct FileKindNames {
    FileKind kind;
    std::vector<std::string> extensions; // lower case with the dot; the first is the one written
    std::string description;             // in the file dialogs: "MIDI files"
    std::string noun;                    // in messages: "a MIDI file"
    bool listed;                         // holds several pieces that --list numbers

    const std::string &written() const { return extensions.front(); }
};

// Every kind but Unknown, in the order the messages and --help name them.
const std::vector<FileKindNames> &fileKinds();
// The names of a kind; Unknown has none.
const FileKindNames *namesOf(FileKind kind);
// The extension a kind is written with (".mid"); empty for Unknown.
std::string writtenExtension(FileKind kind);

} // namespace cbx
