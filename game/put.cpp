/*
 * Puts a song's program into a ZZT world, either in place of an object's or scroll's program or as
 * a new object on an empty tile. putSong works in memory: it rebuilds the bytes of one board,
 * copies the rest of the world as it stands and reads the result back before handing it out.
 * putSongIntoFile wraps it for a file on disk, in a fixed order: lock, read, put, check that
 * writing is possible, back up, write. Failures travel up as message fragments, to which the file
 * step adds the world's name.
 */
#include "game/put.h"

#include "common/fileio.h"
#include "common/safewrite.h"
#include "convert/zztimport.h"
#include "zzt/boardlayout.h"
#include "zzt/world.h"

#include <algorithm>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace cbx {

namespace fs = std::filesystem;

namespace {
Status failure(std::string message) { return Status::failure(std::move(message)); }

// Two one-byte coordinates and two 16-bit values come before the cycle: 1 + 1 + 2 + 2 = 6. The
// record written in putSong has the same order.
constexpr std::size_t kCycleAt = 6; // in a status record
// How long a put waits for another one into the same world.
constexpr int kLockWaitMs = 10000;
// Numbered backups stop somewhere: past this the user has to tidy up.
constexpr int kMostBackups = 9999;

// Low byte first, as ZZT stores its numbers: 300 becomes 2C 01, and -1 becomes FF FF. Higher bits
// are dropped, so callers keep the value within 16 bits.
void appendI16(Bytes &out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::string thousands(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string s;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 20100 that is
        // before the third digit, giving 20,100.
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return s;
}

std::string boardText(int n) { return "board " + std::to_string(n); }

// Searches by the board's own index and not by its place in the list. The pointer leads into `w`
// and is good only as long as `w` is; null means there is no such board.
const zzt::WorldBoard *findBoard(const zzt::World &w, int index) {
    for (const zzt::WorldBoard &wb : w.boards)
        if (wb.index == index) return &wb;
    return nullptr;
}

Result<zzt::World> readWhole(const Bytes &bytes) {
    auto read = zzt::readWorld(bytes);
    if (!read) return failure("is no ZZT world: " + read.message());
    // The reader can return a world together with a list of problems. Such a world is refused
    // here, because putSong splices by the offsets that were read. Three problems are told as the
    // first one "(and 2 more)".
    if (!read->problems.empty()) {
        std::string why = read->problems.front();
        if (read->problems.size() > 1) why += " (and " + std::to_string(read->problems.size() - 1) + " more)";
        return failure("is damaged: " + why);
    }
    return read;
}
} // namespace

Result<ObjectLook> lookOfTemplate(const Bytes &boardTemplate) {
    auto file = zzt::readBoardFile(boardTemplate);
    // Element 0 is the player, so a template needs a second element to serve as the model.
    if (!file || file->board.elements.size() < 2) return failure("the board template is missing or damaged");
    const zzt::Board &b = file->board;
    // The last element is the model: character and cycle come from its status record, but the
    // colour is held by the tile it stands on.
    const zzt::StatusElement &e = b.elements.back();
    ObjectLook look;
    look.character = e.p1;
    look.cycle = e.cycle;
    look.colour = b.tileAt(e.x, e.y).colour;
    return look;
}

fs::path backupPathOf(const fs::path &world, int n) {
    // The suffix is added to the full name, extension included: TOWN.ZZT gives TOWN.ZZT.bak for 1
    // and TOWN.ZZT.2.bak for 2. nextBackupNumber takes these names apart again, so the two must
    // change together.
    fs::path p = world;
    p += n <= 1 ? std::string(".bak") : "." + std::to_string(n) + ".bak";
    return p;
}

namespace {
Result<PutSpot> spotOfProgram(const zzt::World &world, int number) {
    // Numbers count from 1 in the order of musicOfWorld, so a number means something only for the
    // world it was counted in.
    const ProgramListing listing = musicOfWorld(world);
    if (number < 1 || number > static_cast<int>(listing.programs.size()))
        return failure("has no music program number " + std::to_string(number) + " (it has " +
                       std::to_string(listing.programs.size()) + "; see --list)");
    const MusicProgram &p = listing.programs[static_cast<std::size_t>(number - 1)];
    PutSpot spot;
    spot.board = p.board;
    // The element's index is what makes putSong replace a program; a negative one would ask for a
    // new object.
    spot.replace = static_cast<int>(p.element);
    spot.x = p.x;
    spot.y = p.y;
    return spot;
}
} // namespace

Result<PutSpot> musicProgramSpot(const Bytes &world, int number) {
    const auto read = readWhole(world);
    if (!read) return read.status();
    return spotOfProgram(*read, number);
}

Result<PutDone> putSong(const Bytes &worldBytes, std::string_view program, const ObjectLook &look,
                        const PutSpot &asked) {
    const auto read = readWhole(worldBytes);
    if (!read) return read.status();
    const zzt::World &world = *read;
    PutSpot spot = asked;
    // A program number takes precedence: the spot found for it replaces the board, element and
    // tile that were asked for.
    if (asked.musicProgram > 0) {
        auto found = spotOfProgram(world, asked.musicProgram);
        if (!found) return found.status();
        spot = *found;
    }
    const zzt::WorldBoard *wb = findBoard(world, spot.board);
    if (!wb)
        return failure("has no " + boardText(spot.board) + " (its boards are 0 to " + std::to_string(world.lastBoard) +
                       ")");
    // Skips the board's size word. The offsets in `layout` count from here, and `size` does not
    // include the word. The pointer leads into worldBytes, which stays untouched while the new
    // board is put together in `next`.
    const std::uint8_t *data = worldBytes.data() + wb->offset + 2;
    const std::size_t size = wb->sizeWord;
    const auto layout = zzt::layoutOf(data, size);
    if (!layout) return failure("is damaged: " + boardText(spot.board) + " ends before its last status element");
    const zzt::Board &board = wb->board;

    PutDone done;
    Bytes next;
    std::string newProgram;
    if (spot.replace >= 0) {
        const auto index = static_cast<std::size_t>(spot.replace);
        // Element 0 is the player and cannot take a song.
        if (index == 0 || index >= layout->elementAt.size())
            return failure(boardText(spot.board) + " has no status element " + std::to_string(spot.replace));
        const zzt::StatusElement &e = board.elements[index];
        // A status record does not say what kind of thing it belongs to; the tile under it does.
        const std::uint8_t kind = board.tileAt(e.x, e.y).element;
        if (kind != zzt::element::Object && kind != zzt::element::Scroll)
            return failure("the status element " + std::to_string(spot.replace) + " of " + boardText(spot.board) +
                           " is a " + zzt::elementName(kind) + ", not an object or a scroll");
        // Zero means no program, and a negative length means that the element shares another
        // one's.
        if (e.programLength <= 0)
            return failure("the " + zzt::elementName(kind) + " at " + std::to_string(e.x) + "," + std::to_string(e.y) +
                           " of " + boardText(spot.board) + " has no program of its own to replace");
        // The object keeps its name line: other objects may send to it by that name.
        const std::string_view songBody =
            !program.empty() && program.front() == '@' && program.find('\r') != std::string_view::npos
                ? program.substr(program.find('\r') + 1)
                : program;
        const std::string &old = e.program;
        // With "@bell\r#end\r" on the board and "@Music\r#play c\r" as the song, the result is
        // "@bell\r#play c\r". A program that is a name without a line end is taken whole as the
        // name. An object without a name stays without one, as the song's name line is dropped
        // either way.
        if (!old.empty() && old.front() == '@') {
            newProgram.assign(old, 0, old.find('\r'));
            newProgram.push_back('\r');
        }
        newProgram.append(songBody.data(), songBody.size());
        const std::size_t at = layout->elementAt[index];
        // The board is copied in stretches around the changes: all up to the instruction position,
        // then that field and the program length beside it written anew, the rest of the record,
        // the new program, and whatever followed the old one.
        next.assign(data, data + at + zzt::kInstructionAt);
        appendI16(next, 0); // a position inside the former program means nothing in the new one
        // Held at 32767, because a longer program would turn the signed field negative, which
        // means a shared program. The size check further down still counts the full text.
        appendI16(next, static_cast<int>(std::min<std::size_t>(newProgram.size(), 0x7FFF)));
        next.insert(next.end(), data + at + zzt::kProgramLengthAt + 2, data + at + zzt::kStatusBytes);
        next.insert(next.end(), newProgram.begin(), newProgram.end());
        // Steps over the old text by the size that was read. The elements behind it move along but
        // keep their order and so their indices.
        next.insert(next.end(), data + at + zzt::kStatusBytes + old.size(), data + size);
        // The song is timed for the cycle a new object gets; on another it plays faster or
        // slower than the composer and the previewer say (a #cycle in the song still rules).
        if (e.cycle != look.cycle) {
            // `at` is good in `next` too, since nothing before this record has changed its length.
            // The low byte goes first.
            next[at + kCycleAt] = static_cast<std::uint8_t>(look.cycle & 0xFF);
            next[at + kCycleAt + 1] = static_cast<std::uint8_t>((look.cycle >> 8) & 0xFF);
            done.notes.push_back("the object's cycle was " + std::to_string(e.cycle) + "; it is now " +
                                 std::to_string(look.cycle) + ", the cycle the song is timed for");
        }
        if (e.instructionPosition != 0)
            done.notes.push_back("the program starts again from its first line (it stood at " +
                                 std::to_string(e.instructionPosition) + ")");
        done.x = e.x;
        done.y = e.y;
        done.elements = static_cast<int>(board.elements.size());
    } else {
        if (spot.x < 1 || spot.x > zzt::kBoardWidth || spot.y < 1 || spot.y > zzt::kBoardHeight)
            return failure("has no tile " + std::to_string(spot.x) + "," + std::to_string(spot.y) +
                           " (X runs 1 to 60, Y 1 to 25)");
        const zzt::Tile tile = board.tileAt(spot.x, spot.y);
        bool standing = false;
        // A status element can stand on a tile that shows as empty, so both the tile and the list
        // of elements have to be free.
        for (const zzt::StatusElement &e : board.elements) standing |= e.x == spot.x && e.y == spot.y;
        if (tile.element != zzt::element::Empty || standing)
            return failure("the tile " + std::to_string(spot.x) + "," + std::to_string(spot.y) + " of " +
                           boardText(spot.board) + " is taken (" +
                           (tile.element != zzt::element::Empty ? zzt::elementName(tile.element)
                                                                : std::string("a status element")) +
                           "); choose an empty tile");
        const int count = static_cast<int>(layout->elementAt.size());
        if (count + 1 > zzt::kMaxStatusElements)
            return failure(boardText(spot.board) + " would have " + std::to_string(count + 1) +
                           " status elements, 1 over ZZT's most of " + std::to_string(zzt::kMaxStatusElements));
        // Only the copy is changed: `tile` and `board` still tell what was there before.
        zzt::Board changed = board;
        changed.setTile(spot.x, spot.y, {zzt::element::Object, look.colour});
        newProgram = std::string(program);
        next.assign(data, data + zzt::kBoardNameBytes);
        // Tiles are stored as runs of equal ones, so one changed tile can split a run in three and
        // change the section's length. That is why the whole section is encoded anew and not
        // patched in place.
        const Bytes tiles = zzt::encodeTiles(changed);
        next.insert(next.end(), tiles.begin(), tiles.end());
        next.insert(next.end(), data + layout->infoAt, data + layout->countAt);
        // The field holds the number of elements less one, as the player is not counted: a board
        // of 5 elements that gets a sixth has 5 written here.
        appendI16(next, count); // the index of the last element, now the new one
        // The old records are copied unchanged and the new one goes behind them, so indices by
        // which elements refer to each other still hold.
        next.insert(next.end(), data + layout->countAt + 2, data + layout->elementsEnd);
        Bytes record;
        // The fields must follow the order of ZZT's status record and fill it exactly: 33 bytes in
        // all, before the program text. The two -1 say that the object belongs to no centipede.
        ByteWriter w(record);
        w.u8(static_cast<std::uint8_t>(spot.x));
        w.u8(static_cast<std::uint8_t>(spot.y));
        w.i16(0);
        w.i16(0);
        w.i16(look.cycle);
        w.u8(look.character);
        w.u8(0);
        w.u8(0);
        w.i16(-1);
        w.i16(-1);
        // What lay under the object is stored with it, so that the empty tile with its colour
        // comes back when the object moves away.
        w.u8(tile.element);
        w.u8(tile.colour);
        w.zeros(4);
        w.i16(0);
        w.i16(static_cast<std::int16_t>(std::min<std::size_t>(newProgram.size(), 0x7FFF)));
        w.zeros(8);
        next.insert(next.end(), record.begin(), record.end());
        next.insert(next.end(), newProgram.begin(), newProgram.end());
        next.insert(next.end(), data + layout->elementsEnd, data + size);
        done.x = spot.x;
        done.y = spot.y;
        done.elements = count + 1;
    }
    // Applies to both ways of putting, and comes before the size is written into its 16-bit field.
    if (next.size() > static_cast<std::size_t>(zzt::kBoardDataLimit))
        return failure(boardText(spot.board) + " would be " + thousands(next.size()) + " bytes, " +
                       thousands(next.size() - zzt::kBoardDataLimit) + " over ZZT's limit of " +
                       thousands(zzt::kBoardDataLimit));

    // The world is joined from three parts: all before the board's size word, the new size and
    // board, and all after the old board. Boards follow one another by their sizes alone, so the
    // later ones can move without any other change.
    Bytes out(worldBytes.begin(), worldBytes.begin() + static_cast<std::ptrdiff_t>(wb->offset));
    appendI16(out, static_cast<int>(next.size()));
    out.insert(out.end(), next.begin(), next.end());
    out.insert(out.end(),
               worldBytes.begin() + static_cast<std::ptrdiff_t>(std::min(worldBytes.size(), wb->offset + 2 + size)),
               worldBytes.end());

    // Written only when it reads back whole, with the song where it was put.
    const auto back = zzt::readWorld(out);
    bool found = false;
    // The number of boards is compared too, since a wrong size would make the reader take the
    // following boards from the wrong place. The element must match in both place and full text.
    if (back && back->problems.empty() && back->boards.size() == world.boards.size())
        if (const zzt::WorldBoard *nb = findBoard(*back, spot.board))
            for (const zzt::StatusElement &e : nb->board.elements)
                found |= e.x == done.x && e.y == done.y && e.program == newProgram;
    if (!found) return failure("would not read back whole with the song put in; nothing was written");
    done.board = spot.board;
    done.boardBytes = next.size();
    done.world = std::move(out);
    return done;
}

std::vector<std::string> putSentences(const PutDone &done) {
    std::vector<std::string> said;
    said.push_back("the song is on board " + std::to_string(done.board) + " at " + std::to_string(done.x) + "," +
                   std::to_string(done.y) + " (" + std::to_string(done.boardBytes) + " bytes, " +
                   std::to_string(done.elements) + " status elements)");
    // The backup's path is filled in by putSongIntoFile, so these sentences suit its result and
    // not that of putSong alone.
    said.push_back("the world as it was is kept as " + done.backup.string());
    said.insert(said.end(), done.notes.begin(), done.notes.end());
    return said;
}

namespace {
// The number after the highest backup of `world` there is (a gap is never filled, so the
// highest is always the newest), and the names in the way that are symbolic links.
int nextBackupNumber(const fs::path &world, std::vector<fs::path> &links) {
    const std::string name = world.filename().string();
    const fs::path folder = world.parent_path().empty() ? fs::path(".") : world.parent_path();
    int highest = 0;
    std::error_code ec;
    // A folder that cannot be read ends the search early and the number may come out too low.
    // putSongIntoFile copes with that, as it moves on from names already taken.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() < name.size() + 4 || entry.compare(0, name.size(), name) != 0 ||
            entry.compare(entry.size() - 4, 4, ".bak") != 0)
            continue;
        // What stands between the world's name and ".bak": nothing for TOWN.ZZT.bak, which counts
        // as 1, and ".12" for TOWN.ZZT.12.bak, which counts as 12.
        const std::string middle = entry.substr(name.size(), entry.size() - name.size() - 4);
        int n = 0;
        if (middle.empty()) {
            n = 1;
        } else if (middle.size() >= 2 && middle.size() <= 6 && middle[0] == '.' && middle[1] != '0' &&
                   middle.find_first_not_of("0123456789", 1) == std::string::npos) {
            // The test above lets through at most five digits, so the conversion cannot overflow.
            // A leading zero is refused, because backupPathOf never writes one.
            n = std::stoi(middle.substr(1));
        } else {
            continue;
        }
        highest = std::max(highest, n);
        std::error_code typeError;
        // Asks about the entry itself and not what it leads to. A link still counts towards the
        // highest number, so its name is not chosen.
        if (fs::is_symlink(it->symlink_status(typeError))) links.push_back(it->path());
    }
    std::sort(links.begin(), links.end());
    return highest + 1;
}

// Why the world or its folder cannot take the put, or nothing: checked before any file is
// touched, so that a refused put leaves no backup behind either.
std::string cannotWrite(const fs::path &world) {
    std::error_code ec;
    // A world reached through a link is judged by the file it leads to. The folder test below
    // takes the link's own folder, since the backup is named after the path as given.
    const fs::path real = fs::is_symlink(world, ec) ? fs::canonical(world, ec) : world;
    if (const auto refused = systemFiles().checkWritable(real)) return describeError(refused);
#ifndef _WIN32
    const fs::path folder = world.parent_path().empty() ? fs::path(".") : world.parent_path();
    // Making a file in a folder needs the right to write to it and to enter it.
    if (access(folder.string().c_str(), W_OK | X_OK) != 0)
        return "its folder takes no new file for the backup (" +
               describeError(std::error_code(errno, std::generic_category())) + ")";
#endif
    return {};
}
} // namespace

Result<PutDone> putSongIntoFile(const fs::path &world, std::string_view program, const ObjectLook &look,
                                const PutSpot &spot, const Bytes *readBefore) {
    const std::string name = world.string();
    const std::string unchanged = "; the world was left as it was";
    // Another put into this world waits here until this one has written, and then reads
    // what this one wrote: no song is lost.
    auto lock = lockFile(world, kLockWaitMs);
    if (!lock) return failure(name + ": cannot be locked for the put: " + lock.message() + unchanged);
    auto bytes = readFile(world, zzt::kMaxWorldBytes);
    if (!bytes) return failure(name + ": cannot be read: " + bytes.message());
    // A caller that chose the spot from an earlier read passes those bytes, or null to go without
    // the check. In a changed world the same number could mean another program, so any difference
    // ends the put.
    if (readBefore && *readBefore != *bytes)
        return failure(name + ": has changed since it was read (another program wrote it); nothing was written: "
                              "put the song again");
    // The new world is complete and checked in memory before anything on disk is touched.
    auto put = putSong(*bytes, program, look, spot);
    if (!put) return failure(name + ": " + put.message() + unchanged);
    if (const std::string why = cannotWrite(world); !why.empty())
        return failure(name + ": cannot be written: " + why + unchanged);

    // The backup is made from the very bytes the put worked on, not from a second read of the
    // file.
    const std::string_view old(reinterpret_cast<const char *>(bytes->data()), bytes->size());
    std::vector<fs::path> links;
    int n = nextBackupNumber(world, links);
    fs::path backup;
    // Ends in one of three ways: the backup is written, writing fails for a real reason, or the
    // numbers run out. A taken name is none of these and only raises n.
    for (;; ++n) {
        if (n > kMostBackups)
            return failure(name + ": has " + std::to_string(kMostBackups) +
                           " backups beside it already; remove some of them" + unchanged);
        backup = backupPathOf(world, n);
        // Never written through a link or over an earlier backup: a name taken (by a
        // program that does not lock) only moves the backup on to the next number.
        auto kept = writeNewFile(backup, old, world);
        if (!kept) return failure(backup.string() + ": cannot be written: " + kept.message() + unchanged);
        if (*kept) break;
        // Catches a link that the search of the folder did not list, such as one made since.
        if (isSymbolicLink(backup)) links.push_back(backup);
    }
    const std::string_view fresh(reinterpret_cast<const char *>(put->world.data()), put->world.size());
    if (auto written = writeFileSafely(world, fresh, WriteForm::Whole); !written) {
        // The backup of a put that did not happen is no earlier state: it goes.
        std::error_code ec;
        fs::remove(backup, ec);
        return failure(name + ": cannot be written: " + written.message() + unchanged);
    }
    put->backup = backup;
    // A link can be listed by both the search and the loop. Sorting brings equal names together,
    // which std::unique needs to drop the repeats, so each link is told once.
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    for (const fs::path &link : links)
        put->notes.push_back(link.string() + " is a symbolic link, no backup of ours: it was left alone");
    return put;
}

} // namespace cbx
