#pragma once
// Board export: a copy of the board template cbx.dat with three patches.
//
// The template is a 363-byte ZZT board whose last status element is the music object,
// so that its program length field lies at 353 and its program would begin at 363:
//   0   board size word = L + 361 (the bytes that follow the word)
//   353 program length  = L
//   363 the program text, L bytes (CR line ends)
// Every other byte is the template's.

#include "common/bytes.h"
#include "common/result.h"
#include "common/safewrite.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace cbx {

namespace boardexport {
inline constexpr std::size_t kTemplateSize = 363;
inline constexpr std::size_t kSizeWordAt = 0, kProgramLengthAt = 353, kProgramAt = 363;
inline constexpr std::size_t kSizeWordBase = 361; // size word = L + 361
// ZZT re-encodes a board into a 20,000-byte buffer without checking, so a longer board
// loads but crashes ZZT when it leaves or saves it: 361 + L must stay within 20,000.
inline constexpr std::size_t kMaxProgram = 20000 - kSizeWordBase; // 19,639
inline constexpr const char *kTemplateName = "\\cbx.dat";         // in the application folder
} // namespace boardexport

// The template with the three patches; `templ` must be kTemplateSize bytes and `program`
// at most kMaxProgram characters.
Bytes patchBoardTemplate(const Bytes &templ, std::string_view program);

// Fails, saying why, when no ZZT board can hold an object program of `length` characters
// (line ends counted as the board holds them, one CR each).
// ZZT's board import (Transfer > Import) takes a name of at most 8 letters, digits or "-"
// before ".BRD". The name a file `stem` shortens to: those characters kept, the first 8;
// "SONG" when none is left.
bool isZztBoardName(const std::string &stem);
std::string zztBoardName(const std::string &stem);

Status boardRoom(std::size_t length);
// The same for a text export, whose lines end in CR LF.
Status boardRoomForText(std::string_view text);

// Writes `target` as a copy of the template at `templatePath` patched with `program`,
// replacing any file there. A program over the limit or an unusable template is refused
// before the target is touched.
Status writeBoardFile(const std::filesystem::path &templatePath, const std::filesystem::path &target,
                      std::string_view program, FileLayer &files = systemFiles());

} // namespace cbx
