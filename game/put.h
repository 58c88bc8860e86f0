#pragma once
// Putting a song into a ZZT world: a new object on a free tile of a board, or the song in
// place of an existing music program. The board is changed in place (every byte not
// changed stays), ZZT's limits are checked before anything is written, the new world is
// read back whole first, and every world as it was before a put is kept beside it
// (<file>.bak, then <file>.2.bak, <file>.3.bak...; none is ever overwritten).

#include "common/bytes.h"
#include "common/result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

struct PutSpot {
    int board = 0;        // the board's number in the world (0: the title screen)
    int x = 0, y = 0;     // a new object's tile, 1-60 and 1-25
    int replace = -1;     // or: the status element whose program the song replaces
    int musicProgram = 0; // or: the music program so numbered in --list, found when the world is read
};

// The board template's look for a new object.
struct ObjectLook {
    std::uint8_t character = 1, colour = 0x0F;
    std::int16_t cycle = 3;
};
// The look of the template's last status element, the music object.
Result<ObjectLook> lookOfTemplate(const Bytes &boardTemplate);

struct PutDone {
    Bytes world;                    // the new world
    int board = 0;                  // the board the song is on
    int x = 0, y = 0;               // where the song's object stands
    std::size_t boardBytes = 0;     // the changed board's size word
    int elements = 0;               // its status elements
    std::filesystem::path backup;   // where the world as it was is kept
    std::vector<std::string> notes; // worth telling the user
};

// What a put tells the user, one sentence each, without capital or full stop: where the
// song is, where the world as it was is kept, then the notes. The command line and the
// window say the same.
std::vector<std::string> putSentences(const PutDone &done);

// The world with the song put in; `program` is the object program as the board export
// writes it (CR line ends, name line first). The message says what is wrong, without the
// file's name.
Result<PutDone> putSong(const Bytes &world, std::string_view program, const ObjectLook &look, const PutSpot &spot);

// The music program numbered `number` as --list numbers them, as a spot to replace.
Result<PutSpot> musicProgramSpot(const Bytes &world, int number);

// The backup number `n` beside a world: TOWN.ZZT -> TOWN.ZZT.bak (1), TOWN.ZZT.2.bak...
std::filesystem::path backupPathOf(const std::filesystem::path &world, int n = 1);

// Locks the world (other puts wait), reads it, puts the song in, keeps the former world
// under the next backup name and writes the new one safely. With `readBefore`, a world
// that is no longer those bytes (another program wrote it since) is refused. What can be
// checked is checked before any file is touched; the message names the file, and on
// failure no file was changed.
Result<PutDone> putSongIntoFile(const std::filesystem::path &world, std::string_view program, const ObjectLook &look,
                                const PutSpot &spot, const Bytes *readBefore = nullptr);

} // namespace cbx
