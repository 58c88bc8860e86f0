#pragma once
// The music programs of a ZZT world or board: every object and scroll whose program holds
// a line beginning with "#play", as the ripper chooses them, with what the previewer's
// engine predicts for each.

#include "common/bytes.h"
#include "common/job.h"
#include "common/result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace cbx {

struct MusicProgram {
    int number = 0; // from 1, in board and element order
    int board = 0;
    std::string boardTitle;
    int x = 0, y = 0;
    std::size_t element = 0;
    std::string kind;               // "object" or "scroll"
    std::string name;               // the program's @name, without the "@"; may be empty
    std::vector<std::string> lines; // the program as it stands in the board
    int cycle = 3;                  // its object's cycle: a turn every `cycle` game ticks
    double seconds = 0;             // one pass, as the engine plays it at the object's cycle
    int dropped = 0;                // statements ZZT throws away on that pass
    bool endless = false;           // still running at the engine's length limit
};

struct ProgramListing {
    std::vector<MusicProgram> programs;
    std::vector<std::string> problems; // what could not be read (as the dumper says it)
};

// Lists the music of a world (.zzt) or of a board file (.brd, listed as board 0). The
// engine's predictions are made on `threads` threads (0: the machine's cores, at most 8),
// and `job` is told of each program predicted; cancelled, the predictions are left out.
// On failure the message says why nothing could be read (the caller names the file).
Result<ProgramListing> listWorldMusic(const Bytes &file, unsigned threads = 0, const JobControl &job = {});
Result<ProgramListing> listBoardMusic(const Bytes &file, unsigned threads = 0, const JobControl &job = {});
// The file at `path` read (no more than a world or a board holds) and listed.
Result<ProgramListing> readMusicListing(const std::filesystem::path &path, bool board, const JobControl &job = {});

namespace zzt {
struct World;
}
// The music programs of a world already read, numbered as --list numbers them, without the
// engine's predictions.
ProgramListing musicOfWorld(const zzt::World &world);

// "x,y" of a program, as --list and the ripper's index write it.
std::string positionText(const MusicProgram &program);

} // namespace cbx
