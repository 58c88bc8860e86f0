#pragma once
// cantobox.cfg: the user's preferences at fixed offsets, no header. Texts are counted
// texts (see common/bytes.h); flags are signed 16-bit, -1 on and 0 off.

#include "common/bytes.h"
#include "common/result.h"
#include "common/safewrite.h"
#include "editor/editorstate.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace cbx {

inline constexpr const char *kConfigFileName = "\\cantobox.cfg";
inline constexpr const char *kBackgroundFolder = "\\skins\\back\\";
inline constexpr const char *kNoBackground = "None";

namespace cfg {
inline constexpr std::size_t kTitle = 0;
inline constexpr std::size_t kAuthor = 49;
inline constexpr std::size_t kAutoRests = 99;
// 101..103 are never written.
inline constexpr std::size_t kShowSplash = 104;
// 106..108 are never written.
inline constexpr std::size_t kObjectName = 109;
inline constexpr std::size_t kBackground = 152;

// Room before the next field. The text boxes hold no more, so that a text cannot run
// over the following field and read back mixed with it.
inline constexpr std::size_t kTitleRoom = 47;
inline constexpr std::size_t kAuthorRoom = 48;
inline constexpr std::size_t kObjectNameRoom = 41;

// The background name's count is signed 16-bit: nothing past it can be a field.
inline constexpr std::size_t kMaxFileBytes = kBackground + 2 + 32767;
} // namespace cfg

// Which fields a read covers: the Preferences window reads all but the background name.
enum class ConfigFields { All, AllButBackground };

// Reads the fields present in `bytes` into `state`. A field that is cut short, or a count
// that is negative or larger than the field's room, leaves the state's value as it was
// and fails the read (the other fields are still read).
Status readConfig(const Bytes &bytes, EditorState &state, ConfigFields fields = ConfigFields::All);

// Patches the six fields over `old` in ascending order of offset; every other byte keeps
// its value. A fresh file is 154 bytes plus the background name's length.
Bytes patchConfig(Bytes old, const EditorState &state);

// No file (the first run) is no failure: the state keeps its defaults. A file that cannot
// be read, or whose fields are damaged, fails.
Status loadConfigFile(const std::filesystem::path &path, EditorState &state, ConfigFields fields = ConfigFields::All);
// Reads what is there, patches it and writes it back in place (never emptied). A failure
// gives the reason only ("permission denied"); the caller names the file.
Status saveConfigFile(const std::filesystem::path &path, const EditorState &state, FileLayer &files = systemFiles());

// Check boxes hold 0 or 1 (their stored state); flags -1 or 0. Any other value on either
// side leaves the target as it was.
std::int16_t checkToFlag(int check, std::int16_t flag);
int flagToCheck(std::int16_t flag, int check);

// "None", then every ordinary, non-hidden file of the background folder, sorted by name
// (what a desktop user sees in a folder window). A missing folder gives "None" alone.
std::vector<std::string> listBackgrounds(const std::filesystem::path &folder);
// The same over several folders (the shipped pictures and the user's own): a name found in
// more than one is listed once. Names are the file system's bytes, whatever the encoding.
std::vector<std::string> listBackgrounds(const std::vector<std::filesystem::path> &folders);

// A stored name may only name a file inside the background folder: no separators, no
// "." or "..". Anything else is treated as a picture that cannot be loaded.
bool isPlainFileName(const std::string &name);

} // namespace cbx
