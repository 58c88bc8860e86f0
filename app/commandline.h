#pragma once
// The command line: every conversion without a window or a display.
//
//   cantobox --convert IN OUT [--fit] [--object N] [--track N] [--ticks-per-quarter N | --keep-tempo]
//   cantobox --list WORLD
//   cantobox --rip OUT_DIR WORLD... [--as cbx|txt|brd]
//   cantobox --help

#include "convert/conversion.h"
#include "platform/apppaths.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cbx {

// True when the arguments ask for the command line rather than the windows.
bool isCommandLine(const std::vector<std::string> &args);

// True for the toolkit's own options (-platform, --style=fusion, -reverse...), which the
// windows take.
bool isToolkitOption(const std::string &arg);

// False where no window can open: no display, and no toolkit platform named in `args`.
bool windowsCanShow(const std::vector<std::string> &args);

// The first argument starting with "--" that is neither ours nor the toolkit's, if any.
std::optional<std::string> unknownOption(const std::vector<std::string> &args);

// Runs the command and gives its exit status (0, or 1 with a message on `err`); nothing
// when the arguments are not the command line's. `args[0]` is the program; `paintPicture`
// writes the picture of a song (.png), which only a program with the toolkit can.
std::optional<int> runCommandLine(const std::vector<std::string> &args, const AppPaths &paths, std::ostream &out,
                                  std::ostream &err, const PicturePainter &paintPicture = {});

std::string commandLineHelp();

} // namespace cbx
