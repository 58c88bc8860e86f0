/*
 * Splices a song's object program into the raw bytes of a ZZT world, as a new object on an empty
 * tile or in place of the program an object or scroll already has. putSong works in memory: it
 * parses the world, rebuilds the one board from stretches of the old bytes and a few new fields,
 * joins it with the bytes before and behind, and parses the result again. putSongIntoFile wraps
 * that in reading, backup and writing, so a refused put never reaches the disk. musicProgramSpot
 * and lookOfTemplate prepare the arguments.
 */
#include "game/put.h"

#include "common/fileio.h"
#include "common/safewrite.h"
#include "convert/zztimport.h"
#include "zzt/boardlayout.h"
#include "zzt/world.h"

namespace cbx {

namespace fs = std::filesystem;

namespace {
Status failure(std::string message) { return Status::failure(std::move(message)); }

// Low byte first, as ZZT stores its words: 1500 (0x05DC) becomes DC 05.
void appendI16(Bytes &out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Commas go in from the right, so an insertion doesn't shift the places still to come: "20500"
// gets one at 2 and becomes "20,500". Stopping at i > 0 keeps "500" from becoming ",500".
std::string thousands(std::size_t n) {
    std::string s = std::to_string(n);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), ",");
    return s;
}

std::string boardText(int n) { return "board " + std::to_string(n); }

// Compares the board's own number, not its place in the vector. The pointer leads into `w` and is
// good only as long as that world lives.
const zzt::WorldBoard *findBoard(const zzt::World &w, int index) {
    for (const zzt::WorldBoard &wb : w.boards)
        if (wb.index == index) return &wb;
    return nullptr;
}

// Stricter than zzt::readWorld, which can return a world along with a list of problems: here a
// single problem is a refusal, because the splicing below relies on the parsed offsets. The
// messages start with a verb so that the caller can put the file's name in front.
Result<zzt::World> readWhole(const Bytes &bytes) {
    auto read = zzt::readWorld(bytes);
    if (!read) return failure("is no ZZT world: " + read.message());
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
    // Element 0 is the player in ZZT, so a template with fewer than two elements has no object to
    // copy from.
    if (!file || file->board.elements.size() < 2) return failure("the board template is missing or damaged");
    const zzt::Board &b = file->board;
    const zzt::StatusElement &e = b.elements.back();
    ObjectLook look;
    look.character = e.p1;
    look.cycle = e.cycle;
    // A status element holds no colour; it belongs to the tile the element stands on.
    look.colour = b.tileAt(e.x, e.y).colour;
    return look;
}

fs::path backupPathOf(const fs::path &world) {
    fs::path p = world;
    // += appends to the name itself, where /= would add a folder level and replace_extension would
    // lose the .ZZT.
    p += ".bak";
    return p;
}

Result<PutSpot> musicProgramSpot(const Bytes &world, int number) {
    const auto read = readWhole(world);
    if (!read) return read.status();
    const ProgramListing listing = musicOfWorld(*read);
    if (number < 1 || number > static_cast<int>(listing.programs.size()))
        return failure("has no music program number " + std::to_string(number) + " (it has " +
                       std::to_string(listing.programs.size()) + "; see --list)");
    // Numbers count from 1 over the whole world, so number 3 is programs[2]. The check above must
    // come first, since 0 would wrap to a huge index.
    const MusicProgram &p = listing.programs[static_cast<std::size_t>(number - 1)];
    PutSpot spot;
    spot.board = p.board;
    spot.replace = static_cast<int>(p.element);
    spot.x = p.x;
    spot.y = p.y;
    return spot;
}

Result<PutDone> putSong(const Bytes &worldBytes, std::string_view program, const ObjectLook &look,
                        const PutSpot &spot) {
    const auto read = readWhole(worldBytes);
    if (!read) return read.status();
    const zzt::World &world = *read;
    const zzt::WorldBoard *wb = findBoard(world, spot.board);
    if (!wb)
        return failure("has no " + boardText(spot.board) + " (its boards are 0 to " + std::to_string(world.lastBoard) +
                       ")");
    // The board's offset is that of its size word; the two bytes skipped here are written anew
    // when the world is joined together. The layout's offsets count from `data`, not from the
    // start of the file.
    const std::uint8_t *data = worldBytes.data() + wb->offset + 2;
    const std::size_t size = wb->sizeWord;
    const auto layout = zzt::layoutOf(data, size);
    if (!layout) return failure("is damaged: " + boardText(spot.board) + " ends before its last status element");
    const zzt::Board &board = wb->board;

    PutDone done;
    Bytes next;
    std::string newProgram;
    // A `replace` of 0 or more selects replacing and leaves the spot's x and y unread; the default
    // -1 selects a new object.
    if (spot.replace >= 0) {
        const auto index = static_cast<std::size_t>(spot.replace);
        // Element 0, the player, is refused along with indexes past the end.
        if (index == 0 || index >= layout->elementAt.size())
            return failure(boardText(spot.board) + " has no status element " + std::to_string(spot.replace));
        const zzt::StatusElement &e = board.elements[index];
        const std::uint8_t kind = board.tileAt(e.x, e.y).element;
        if (kind != zzt::element::Object && kind != zzt::element::Scroll)
            return failure("the status element " + std::to_string(spot.replace) + " of " + boardText(spot.board) +
                           " is a " + zzt::elementName(kind) + ", not an object or a scroll");
        // ZZT uses a negative length for an element that shares another one's program, and 0 for
        // none; neither has program bytes behind its record to cut out.
        if (e.programLength <= 0)
            return failure("the " + zzt::elementName(kind) + " at " + std::to_string(e.x) + "," + std::to_string(e.y) +
                           " of " + boardText(spot.board) + " has no program of its own to replace");
        // The object keeps its name line: other objects may send to it by that name.
        const std::string_view songBody =
            !program.empty() && program.front() == '@' && program.find('\r') != std::string_view::npos
                ? program.substr(program.find('\r') + 1)
                : program;
        const std::string &old = e.program;
        // With the old program "@bell\r:touch\r" and the song "@tune\r#play c\r" the result is
        // "@bell\r#play c\r". An object without a name line stays nameless, as the song's own was
        // dropped above. A name without a CR is taken whole and gets one.
        if (!old.empty() && old.front() == '@') {
            newProgram.assign(old, 0, old.find('\r'));
            newProgram.push_back('\r');
        }
        newProgram.append(songBody.data(), songBody.size());
        const std::size_t at = layout->elementAt[index];
        // Everything up to the element's instruction position is copied, then two new words
        // follow, then the rest of the record from behind the length word. The record keeps its
        // size because the two words lie next to each other.
        next.assign(data, data + at + zzt::kInstructionAt);
        appendI16(next, 0); // a position inside the former program means nothing in the new one
        // The cap keeps the signed word from turning negative, which would read as a shared
        // program.
        appendI16(next, static_cast<int>(std::min<std::size_t>(newProgram.size(), 0x7FFF)));
        next.insert(next.end(), data + at + zzt::kProgramLengthAt + 2, data + at + zzt::kStatusBytes);
        next.insert(next.end(), newProgram.begin(), newProgram.end());
        // Resumes behind the former program, whose length is that of the old text, not of the new.
        next.insert(next.end(), data + at + zzt::kStatusBytes + old.size(), data + size);
        if (e.instructionPosition != 0)
            done.notes.push_back("The program starts again from its first line (it stood at " +
                                 std::to_string(e.instructionPosition) + ").");
        done.x = e.x;
        done.y = e.y;
        done.elements = static_cast<int>(board.elements.size());
    } else {
        // Must precede tileAt, which is given these coordinates next.
        if (spot.x < 1 || spot.x > zzt::kBoardWidth || spot.y < 1 || spot.y > zzt::kBoardHeight)
            return failure("has no tile " + std::to_string(spot.x) + "," + std::to_string(spot.y) +
                           " (X runs 1 to 60, Y 1 to 25)");
        const zzt::Tile tile = board.tileAt(spot.x, spot.y);
        bool standing = false;
        // An element can stand on a tile that is itself Empty, so the tile's kind alone doesn't
        // show that the place is free.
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
        // Works on a copy, as the parsed world is still needed for the comparison at the end. The
        // tiles are encoded afresh because ZZT stores them as runs: one new object can split a run
        // of 10 empties into 4, 1 and 5, so this section may change its length.
        zzt::Board changed = board;
        changed.setTile(spot.x, spot.y, {zzt::element::Object, look.colour});
        newProgram = std::string(program);
        next.assign(data, data + zzt::kBoardNameBytes);
        const Bytes tiles = zzt::encodeTiles(changed);
        next.insert(next.end(), tiles.begin(), tiles.end());
        next.insert(next.end(), data + layout->infoAt, data + layout->countAt);
        // With 5 elements the word held 4; the newcomer gets index 5, and that is written.
        appendI16(next, count); // the index of the last element, now the new one
        // The old elements keep their order and the new one goes last, so indexes by which
        // elements refer to each other still hold.
        next.insert(next.end(), data + layout->countAt + 2, data + layout->elementsEnd);
        Bytes record;
        // The fields must follow ZZT's order and add up to its 33-byte record; the program text
        // comes right behind it.
        ByteWriter w(record);
        w.u8(static_cast<std::uint8_t>(spot.x));
        w.u8(static_cast<std::uint8_t>(spot.y));
        // No step in X or Y: the object starts at rest.
        w.i16(0);
        w.i16(0);
        w.i16(look.cycle);
        w.u8(look.character);
        w.u8(0);
        w.u8(0);
        // -1 means no follower and no leader; 0 would name the player.
        w.i16(-1);
        w.i16(-1);
        // What lies under the object, which ZZT puts back when the object moves away.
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
    if (next.size() > static_cast<std::size_t>(zzt::kBoardDataLimit))
        return failure(boardText(spot.board) + " would be " + thousands(next.size()) + " bytes, " +
                       thousands(next.size() - zzt::kBoardDataLimit) + " over ZZT's limit of " +
                       thousands(zzt::kBoardDataLimit));

    // A world file has no table of board offsets; each board is found through the size words
    // before it. The later boards can therefore shift as a block once this size word is right.
    Bytes out(worldBytes.begin(), worldBytes.begin() + static_cast<std::ptrdiff_t>(wb->offset));
    appendI16(out, static_cast<int>(next.size()));
    out.insert(out.end(), next.begin(), next.end());
    out.insert(out.end(),
               worldBytes.begin() + static_cast<std::ptrdiff_t>(std::min(worldBytes.size(), wb->offset + 2 + size)),
               worldBytes.end());

    // Written only when it reads back whole, with the song where it was put.
    const auto back = zzt::readWorld(out);
    // Place and text must both match: a program cut short by its length word, or one that landed
    // in another element, counts as not found.
    bool found = false;
    if (back && back->problems.empty() && back->boards.size() == world.boards.size())
        if (const zzt::WorldBoard *nb = findBoard(*back, spot.board))
            for (const zzt::StatusElement &e : nb->board.elements)
                found |= e.x == done.x && e.y == done.y && e.program == newProgram;
    if (!found) return failure("would not read back whole with the song put in; nothing was written");
    done.boardBytes = next.size();
    done.world = std::move(out);
    return done;
}

// The backup is written before the world, and a failed backup ends the put. Its name is the same
// each time, so after a second put it holds the world as the first put left it.
Result<PutDone> putSongIntoFile(const fs::path &world, std::string_view program, const ObjectLook &look,
                                const PutSpot &spot) {
    const std::string name = world.string();
    auto bytes = readFile(world, zzt::kMaxWorldBytes);
    if (!bytes) return failure(name + ": cannot be read: " + bytes.message());
    auto put = putSong(*bytes, program, look, spot);
    if (!put) return failure(name + ": " + put.message() + "; the world was left as it was");
    const fs::path backup = backupPathOf(world);
    // A view onto `bytes`, which must stay unchanged until the backup is written.
    const std::string_view old(reinterpret_cast<const char *>(bytes->data()), bytes->size());
    if (auto kept = writeFileSafely(backup, old, WriteForm::Whole); !kept)
        return failure(backup.string() + ": cannot be written: " + kept.message() + "; the world was left as it was");
    const std::string_view fresh(reinterpret_cast<const char *>(put->world.data()), put->world.size());
    if (auto written = writeFileSafely(world, fresh, WriteForm::Whole); !written)
        return failure(name + ": cannot be written: " + written.message() + "; the world was left as it was");
    return put;
}

} // namespace cbx
