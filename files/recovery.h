#pragma once
// The recovery copy: the song under work, kept in the user's data folder while it has
// unsaved changes, so that a crash or a kill loses nothing. It is a song file, as Save
// writes it, followed by what a song file cannot hold:
//
//   the song file (texts longer than their room cut to it)
//   "CBXR", version 1 (16-bit)
//   tempo, record flag, key octave (16-bit), selected line (32-bit, -1 for none)
//   texts, each a 32-bit length and its bytes: note letter, idles box, file name, line 0,
//   the title, the author and the current line at their whole length
//   the number of code lines longer than a slot (32-bit), then each: its index (32-bit) and
//   its text
//
// Integers are little-endian.

#include "common/bytes.h"
#include "common/result.h"
#include "files/songfile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cbx {

class Editor;

// In the user's data folder, one per running program: "recovery-PID.cbx".
std::string recoveryFileName(long pid);
// The process a recovery file name belongs to, or nothing for another name.
std::optional<long> recoveryFileOwner(const std::string &fileName);

struct RecoveryCopy {
    Song song; // the whole code list, line 0 included, every text at its whole length
    std::int16_t tempo = 3;
    std::int16_t recording = -1;
    std::int16_t keyOctave = 3;
    int selected = -1;
    std::string noteLetter;
    std::string idlesText;
    std::string currentFileName;
    bool operator==(const RecoveryCopy &) const = default;
};

RecoveryCopy recoveryOf(const Editor &editor);
// Puts the copy into the editor in place of its project.
void restoreRecovery(Editor &editor, const RecoveryCopy &copy);

// Empty when the song cannot be held (more lines than a song file counts).
Bytes encodeRecovery(const RecoveryCopy &copy);
// The song file part and the whole texts of a song of the longest lines a window holds:
// far below this.
inline constexpr std::size_t kMaxRecoveryBytes = std::size_t{64} << 20;

// Fails, saying why, when the bytes are not a whole recovery copy.
Result<RecoveryCopy> decodeRecovery(const Bytes &bytes);

} // namespace cbx
