#pragma once
// Putting a song into a ZZT world: a new object on a free tile of a board, or the song in
// place of an existing music program. The board is changed in place (every byte not
// changed stays), ZZT's limits are checked before anything is written, the new world is
// read back whole first, and the world as it was is kept beside it as <file>.bak.

#include "common/bytes.h"
#include "common/result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cbx {

struct PutSpot {
    int board = 0;    // the board's number in the world (0: the title screen)
    int x = 0, y = 0; // a new object's tile, 1-60 and 1-25
    int replace = -1; // or: the status element whose program the song replaces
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
    int x = 0, y = 0;               // where the song's object stands
    std::size_t boardBytes = 0;     // the changed board's size word
    int elements = 0;               // its status elements
    std::vector<std::string> notes; // worth telling the user
};

// The world with the song put in; `program` is the object program as the board export
// writes it (CR line ends, name line first). The message says what is wrong, without the
// file's name.
Result<PutDone> putSong(const Bytes &world, std::string_view program, const ObjectLook &look, const PutSpot &spot);

// The music program numbered `number` as --list numbers them, as a spot to replace.
Result<PutSpot> musicProgramSpot(const Bytes &world, int number);

// The backup beside a world: TOWN.ZZT -> TOWN.ZZT.bak.
std::filesystem::path backupPathOf(const std::filesystem::path &world);

// Reads the world, puts the song in, keeps the former world as <file>.bak and writes the
// new one safely. The message names the file; on failure the world is as it was.
Result<PutDone> putSongIntoFile(const std::filesystem::path &world, std::string_view program, const ObjectLook &look,
                                const PutSpot &spot);

} // namespace cbx
