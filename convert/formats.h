#pragma once
// The one table of the formats the composer reads and writes. A row holds the kind's names
// (common/filekinds.h: the extensions, the one written first, the description the file
// dialogs show, the noun of the messages), and the format's reader and writer. The command line's checks, messages and
// --help and every file dialog's filter are made from it. The command line reads and writes through the rows; the
// window commands through the rows or the very reading and writing functions the rows call,
// so that each format has one pipeline.

#include "common/filekinds.h"
#include "convert/conversion.h"
#include "platform/dialogs.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

// A recording, read as music (a sound is also written as WAV).
bool isRecording(FileKind kind);

// Reads `in` over `song` (the song New started); `song` may be left half changed on
// failure, which readInto keeps from its caller.
using FormatReader = ConvertResult (*)(Song &song, const std::filesystem::path &in, const ConvertOptions &options);
// Writes the song as `out`; nothing is left behind when it fails.
using FormatWriter = ConvertResult (*)(const Song &song, const std::filesystem::path &out,
                                       const WriteSettings &settings);

struct Format : FileKindNames {
    FormatReader read;  // nullptr: never read
    FormatWriter write; // nullptr: never written

    bool canRead() const { return read != nullptr; }
    bool canWrite() const { return write != nullptr; }
};

// Every row, in the order the messages and --help name them.
const std::vector<Format> &formats();
// The row of a kind; Unknown has none.
const Format *formatOf(FileKind kind);
// The row of a file, by its extension in any case; nothing for an extension of no row.
const Format *formatOfPath(const std::filesystem::path &path);
FileKind kindOfPath(const std::filesystem::path &path);
bool canRead(FileKind kind);
bool canWrite(FileKind kind);

// The written extension of every row that can be read (but `leaveOut`'s), or written, in
// the table's order as a sentence: ".cbx, .txt, .brd, .zzt, .mid or .zzm".
std::string readableExtensions(FileKind leaveOut = FileKind::Unknown);
std::string writableExtensions();
// Every row --list takes, as a sentence: "a board (.brd), a world (.zzt) or ...".
std::string listedFormats();
// The --help line of the formats: "in  .cbx .txt ...    out  .cbx .txt ...".
std::string formatsHelpLine();

// A file dialog's filter of one row: "MIDI files (*.mid *.midi) " (with the trailing blank)
// and "*.mid *.midi". An open dialog offers every extension of the row, a save dialog the
// one written.
FileFilter openFilter(FileKind kind);
FileFilter saveFilter(FileKind kind);
// One filter over several rows, under a description of its own:
// "ZZT worlds, boards and programs (*.zzt *.brd *.txt) ".
FileFilter openFilter(std::string_view description, const std::vector<FileKind> &kinds);

} // namespace cbx
