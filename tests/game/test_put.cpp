// A song put into whole worlds: a new object on an empty tile, a replaced program, and the
// refusals (a taken tile, a missing board, a damaged world, ZZT's limits), each leaving the
// world as it was; every other board and the header byte for byte; the object plays as the
// song does.

#include "tools/worlddump.h"
#include "game/put.h"
#include "zzt/boardlayout.h"
#include "zzt/music/analysis.h"
#include "zzt/world.h"
#include "damagedworlds.h"
#include "fixtures.h"
#include "smalldisk.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace cbx;
namespace fs = std::filesystem;
using cbx::test::fixture;
using cbx::test::testWorld;
using Lines = std::vector<std::string>;

namespace {
// The pieces are chosen for what a reader of programs must cope with: comment lines, a #PLAY
// followed by a line of /i, a note with + and -, an empty #PLAY and the closing #end. The text is
// 69 bytes long, and the size checks further down count on "#end\r" being its last line.
const std::string kSong = "@Music\r'A tune\r'By Me\r#PLAY icdefg\r/i/i/i\r#PLAY q+c-x\r/i\r#PLAY \r#end\r";
const ObjectLook kLook{2, 0x0E, 3};

// Reduces a program to what is heard: start tick, length and note. Name line, comments and idle
// lines show up only through the timing they cause, so a program put under another name line can
// still be compared with kSong.
std::vector<std::tuple<std::int64_t, int, int>> sounds(const std::string &program) {
    std::vector<std::tuple<std::int64_t, int, int>> out;
    for (const auto &n : music::analyzeSong(programLines(program)).notes) out.emplace_back(n.tick, n.ticks, n.note);
    return out;
}

// The bytes of board `index` (size word included).
Bytes boardBytes(const Bytes &file, const zzt::World &w, int index) {
    // The offset points at the size word, which does not count its own two bytes, hence the 2
    // added to the end. A size word of 100 gives 102 bytes. An index that no board has gives empty
    // Bytes.
    for (const auto &wb : w.boards)
        if (wb.index == index)
            return Bytes(file.begin() + static_cast<std::ptrdiff_t>(wb.offset),
                         file.begin() + static_cast<std::ptrdiff_t>(wb.offset + 2 + wb.sizeWord));
    return {};
}

// The first empty tile of a board with no status element on it.
std::pair<int, int> emptyTile(const zzt::Board &b) {
    // Tiles count from 1 in both directions, row by row, which leaves 0,0 free to mean that
    // nothing was found.
    for (int y = 1; y <= zzt::kBoardHeight; ++y)
        for (int x = 1; x <= zzt::kBoardWidth; ++x) {
            bool standing = false;
            // A status element can stand on a tile whose element is Empty, so the tile alone does
            // not tell whether the place is free.
            for (const auto &e : b.elements) standing |= e.x == x && e.y == y;
            if (b.tileAt(x, y).element == zzt::element::Empty && !standing) return {x, y};
        }
    return {0, 0};
}

// Binary mode keeps carriage returns and other control bytes as they are on every platform. A file
// that cannot be opened comes back as empty Bytes.
Bytes slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(Put, IntoWholeWorlds) {
    struct Case {
        const char *world;
        int board;
        int replace; // a music program number as --list gives it; 0: a new object
    };
    // The first three put a new object on the given board. The last two name a program by its
    // number, and the board comes from musicProgramSpot, so their -1 is never used as a board.
    const Case cases[] = {{"HARBOUR.ZZT", 1, 0},
                          {"GALLERY.ZZT", 0, 0},
                          {"COTTAGE.ZZT", 1, 0},
                          {"HARBOUR.ZZT", -1, 5},
                          {"HARBOUR.ZZT", -1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.world) + " board " + std::to_string(c.board) + " replace " +
                     std::to_string(c.replace));
        test::TempDir dir;
        const Bytes original = testWorld(c.world);
        ASSERT_FALSE(original.empty());
        const fs::path path = dir / "WORLD.ZZT";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before putSongIntoFile opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(original.data()), static_cast<std::streamsize>(original.size()));
        const auto before = zzt::readWorld(original);
        ASSERT_TRUE(before);
        PutSpot spot;
        std::string oldName;
        if (c.replace > 0) {
            // Turns the number from the list into a board and the index of a status element, the
            // form that the rest of the case works with.
            auto found = musicProgramSpot(original, c.replace);
            ASSERT_TRUE(found) << found.message();
            spot = *found;
            for (const auto &wb : before->boards)
                if (wb.index == spot.board) oldName = wb.board.elements[static_cast<std::size_t>(spot.replace)].program;
            // Keeps the name line with its carriage return, so "@fast\r#play c\r" gives "@fast\r".
            // A program that does not begin with @ has no name to keep, and the song is then
            // expected without a name line of its own too.
            oldName = oldName.front() == '@' ? oldName.substr(0, oldName.find('\r') + 1) : "";
        } else {
            spot.board = c.board;
            // Only the place is filled in. The replace field stays at its default, which has to
            // mean a new object for this case to hold.
            for (const auto &wb : before->boards)
                if (wb.index == c.board) std::tie(spot.x, spot.y) = emptyTile(wb.board);
            // A 0 here means that the board was not found or has no empty tile, and the case would
            // test nothing.
            ASSERT_GT(spot.x, 0);
        }
        const auto done = putSongIntoFile(path, kSong, kLook, spot);
        ASSERT_TRUE(done) << done.message();
        // The backup must be the world from before the put, byte for byte.
        EXPECT_EQ(slurp(backupPathOf(path)), original);
        const Bytes now = slurp(path);
        // The bytes handed back to the caller and the bytes on disk must be the same world.
        EXPECT_EQ(now, done->world);
        const auto after = zzt::readWorld(now);
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->problems.empty());
        ASSERT_EQ(after->boards.size(), before->boards.size());
        // Compared as raw bytes, so a change in a header field that readWorld does not report
        // would show too.
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + 512, now.begin())) << "the header changed";
        for (const auto &wb : before->boards)
            if (wb.index != spot.board) {
                // Each file is cut by its own offsets. The changed board grows or shrinks and
                // moves the boards behind it, so a comparison at equal offsets would fail for
                // boards that are in fact the same.
                EXPECT_EQ(boardBytes(now, *after, wb.index), boardBytes(original, *before, wb.index)) << wb.index;
            }
        const zzt::Board *board = nullptr;
        for (const auto &wb : after->boards)
            if (wb.index == spot.board) board = &wb.board;
        ASSERT_NE(board, nullptr);
        const zzt::StatusElement *object = nullptr;
        // Looked up by the place the put reports, which checks at the same time that the reported
        // x and y are where the object really is.
        for (const auto &e : board->elements)
            if (e.x == done->x && e.y == done->y) object = &e;
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(board->tileAt(object->x, object->y).element,
                  c.replace > 0 ? board->tileAt(object->x, object->y).element : zzt::element::Object);
        if (c.replace == 0) {
            // A new object has no earlier name, so it gets the song with the song's own name line.
            EXPECT_EQ(object->program, kSong);
            EXPECT_EQ(object->p1, kLook.character);
            EXPECT_EQ(object->cycle, kLook.cycle);
            EXPECT_EQ(board->tileAt(object->x, object->y).colour, kLook.colour);
            // The count in the result is the number on the board after the put, with the new
            // object included.
            EXPECT_EQ(static_cast<int>(board->elements.size()), done->elements);
        } else {
            // The object keeps its name line and takes the rest of the song's program.
            EXPECT_EQ(object->program, oldName + kSong.substr(kSong.find('\r') + 1));
            // The old position pointed into the old text. Left alone, the object would start
            // somewhere in the middle of the new program.
            EXPECT_EQ(object->instructionPosition, 0);
        }
        EXPECT_EQ(sounds(object->program), sounds(kSong));
        // Two empty lists are equal, so the comparison above only means something when the song
        // has notes.
        EXPECT_FALSE(sounds(kSong).empty());
    }
}

// Every refusal names what is wrong, and the world and its neighbours stay as they were.
TEST(Put, RefusalsLeaveTheWorldUntouched) {
    // A board one status element short of ZZT's most, and one a few bytes short of its limit.
    zzt::Board crowded;
    // The board already holds all the status elements ZZT allows, the player among them, so one
    // more object makes 152 of 151.
    crowded.elements.resize(zzt::kMaxStatusElements);
    for (std::size_t i = 0; i < crowded.elements.size(); ++i) {
        // Lays the elements out 60 to a row: element 0 is at 1,1, element 60 at 1,2 and the last,
        // 150, at 31,3. The put at 30,20 is therefore well clear of them, and the count alone is
        // what stops it.
        crowded.elements[i].x = static_cast<std::uint8_t>(1 + i % 60);
        crowded.elements[i].y = static_cast<std::uint8_t>(1 + i / 60);
    }
    // Status element 0 is the player in ZZT, so the tile under it has to be a player tile. The
    // other made boards here follow the same rule.
    crowded.setTile(1, 1, {zzt::element::Player, 0x1F});
    zzt::Board full;
    full.elements.resize(2);
    full.elements[0].x = full.elements[0].y = 1;
    full.setTile(1, 1, {zzt::element::Player, 0x1F});
    full.elements[1].x = 2;
    full.elements[1].y = 1;
    full.setTile(2, 1, {zzt::element::Object, 0x0F});
    full.elements[1].program = "@big\r";
    // The length field is separate from the text and is set by hand: "@big\r" is 5 bytes. It has
    // to be set again whenever the text changes, as it is after the padding below.
    full.elements[1].programLength = 5;
    // Measured, then padded so that the song comes to one byte over.
    const auto measured = putSong(zzt::encodeWorld("MADE", {full}), kSong, kLook, {0, 30, 20, -1});
    // The padding is worked out from this result, so without it there is nothing to go on with.
    ASSERT_TRUE(measured) << measured.message();
    // Each x adds one byte to the board. If the measured board had 400 bytes, 20,000 - 400 + 1 =
    // 19,601 of them would make the same put come to 20,001.
    full.elements[1].program += std::string(zzt::kBoardDataLimit - measured->boardBytes + 1, 'x');
    // The padded program stays under the board limit of 20,000 bytes, so its length fits the
    // signed 16-bit field.
    full.elements[1].programLength = static_cast<std::int16_t>(full.elements[1].program.size());
    // The order gives the board numbers used in the cases: crowded is board 0, full is board 1.
    const Bytes made = zzt::encodeWorld("MADE", {crowded, full});

    struct Case {
        const char *name;
        Bytes world;
        PutSpot spot;
        const char *says;
    };
    // A spot is board, x, y and the element to replace, with -1 for a new object. The wrong values
    // sit just past the edge: board 34 after 33, column 61 after 60. Element 0 is the player,
    // which is not a program to replace. In the damaged world the spot is on board 0 and the
    // damage on board 1, so damage elsewhere is enough to refuse the put.
    const Case cases[] = {
        {"a taken tile", testWorld("HARBOUR.ZZT"), {1, 2, 2, -1}, "the tile 2,2 of board 1 is taken (breakable wall)"},
        {"a missing board", testWorld("HARBOUR.ZZT"), {34, 30, 10, -1}, "has no board 34 (its boards are 0 to 33)"},
        {"off the board", testWorld("HARBOUR.ZZT"), {1, 61, 10, -1}, "has no tile 61,10"},
        {"not a music program", testWorld("HARBOUR.ZZT"), {1, 0, 0, 0}, "has no status element 0"},
        {"a damaged world", test::cutShortWorld().bytes, {0, 30, 10, -1}, "is damaged: board 1 cut short"},
        {"no world", Bytes{'h', 'i'}, {0, 30, 10, -1}, "is no ZZT world"},
        {"too many status elements",
         made,
         {0, 30, 20, -1},
         "board 0 would have 152 status elements, 1 over ZZT's most of 151"},
        {"a board over its limit",
         made,
         {1, 30, 20, -1},
         "board 1 would be 20,001 bytes, 1 over ZZT's limit of 20,000"},
    };
    for (const Case &c : cases) {
        test::TempDir dir;
        const fs::path path = dir / "WORLD.ZZT";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(c.world.data()), static_cast<std::streamsize>(c.world.size()));
        const auto done = putSongIntoFile(path, kSong, kLook, c.spot);
        ASSERT_FALSE(done) << c.name;
        // The path in front tells the user which file is meant; the reason itself is looked for
        // separately below.
        EXPECT_NE(done.message().find(path.string() + ": "), std::string::npos) << c.name << ": " << done.message();
        EXPECT_NE(done.message().find(c.says), std::string::npos) << c.name << ": " << done.message();
        EXPECT_EQ(slurp(path), c.world) << c.name;
        // A refusal must come before the backup is made, or each failed try would leave a file
        // behind.
        EXPECT_FALSE(fs::exists(backupPathOf(path))) << c.name;
    }
    // One byte less fits.
    const auto fits = putSong(made, kSong.substr(0, kSong.size() - 2) + "\r", kLook, {1, 30, 20, -1});
    // Dropping the last two bytes and adding a carriage return turns "#end\r" into "#en\r", one
    // byte shorter, so the board that came to 20,001 bytes now comes to 20,000.
    EXPECT_TRUE(fits) << fits.message();
    if (fits) {
        // The limit itself is still allowed; only a board above it is refused.
        EXPECT_EQ(fits->boardBytes, 20000u);
    }
}

TEST(Put, TemplateLookAndTileLayer) {
    // Our own board template gives the new object its character, colour and cycle.
    zzt::Board t;
    // The template has a player at 30,12 and one object at 30,5. Their values differ from those in
    // kLook, so a look taken from anywhere but this board would be noticed.
    t.elements.resize(2);
    t.elements[0].x = 30;
    t.elements[0].y = 12;
    t.setTile(30, 12, {zzt::element::Player, 0x1F});
    t.elements[1].x = 30;
    t.elements[1].y = 5;
    // An object's character is kept in p1, its colour in the tile below it and its cycle in the
    // status element, so the look is gathered from two places.
    t.elements[1].p1 = 14;
    t.elements[1].cycle = 2;
    t.setTile(30, 5, {zzt::element::Object, 0x0D});
    const auto look = lookOfTemplate(zzt::encodeBoardFile(t));
    ASSERT_TRUE(look);
    EXPECT_EQ(look->character, 14);
    EXPECT_EQ(look->colour, 0x0D);
    EXPECT_EQ(look->cycle, 2);
    // Three bytes are no board, and the answer is an empty result rather than a look with made-up
    // values.
    EXPECT_FALSE(lookOfTemplate(Bytes{1, 2, 3}));

    const Bytes data = zzt::encodeBoardData(t);
    const auto layout = zzt::layoutOf(data.data(), data.size());
    ASSERT_TRUE(layout);
    // The tile layer runs from byte 51 of the board data up to infoAt. Encoding the tiles alone
    // must give exactly the bytes found there, so that a changed layer can take the place of the
    // old one.
    EXPECT_EQ(zzt::encodeTiles(t),
              Bytes(data.begin() + 51, data.begin() + static_cast<std::ptrdiff_t>(layout->infoAt)));
    // One offset for each status element, the player and the object.
    EXPECT_EQ(layout->elementAt.size(), 2u);
    // The elements are the last thing in the data, so their end is the end of the board.
    EXPECT_EQ(layout->elementsEnd, data.size());
    // A board that lacks its last byte is refused as a whole; no partial layout is given.
    EXPECT_FALSE(zzt::layoutOf(data.data(), data.size() - 1));
}

namespace {
// Replaces the whole file and closes it before returning, so the next step in a test sees all the
// bytes.
void writeBytes(const fs::path &p, const Bytes &b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A one-board world: the player, and a music object of the given cycle at 10,5.
Bytes worldWithMusicObject(int cycle) {
    zzt::Board b;
    b.elements.resize(2);
    b.elements[0].x = 30;
    b.elements[0].y = 12;
    b.elements[0].cycle = 1;
    b.setTile(30, 12, {zzt::element::Player, 0x1F});
    b.elements[1].x = 10;
    b.elements[1].y = 5;
    b.elements[1].cycle = static_cast<std::int16_t>(cycle);
    // The lower-case #play is on purpose: the program still has to count as music, since the test
    // below asks for it as music program 1.
    b.elements[1].program = "@fast\r#play cdefgab\r#end\r";
    b.elements[1].programLength = static_cast<std::int16_t>(b.elements[1].program.size());
    b.setTile(10, 5, {zzt::element::Object, 0x0F});
    return zzt::encodeWorld("MADE", {b});
}

// The pointer goes into w and is good only as long as that world lives, so callers keep the world
// in a variable. The result is null when no element stands there.
const zzt::StatusElement *elementAt(const zzt::World &w, int board, int x, int y) {
    for (const auto &wb : w.boards)
        if (wb.index == board)
            for (const auto &e : wb.board.elements)
                if (e.x == x && e.y == y) return &e;
    return nullptr;
}
} // namespace

// Every put keeps the world it changed under a name of its own: the first as .bak, the
// next ones numbered, never over an earlier one; the message says where it went.
TEST(Put, BackupsAreNumberedAndNeverOverwritten) {
    test::TempDir dir;
    const fs::path path = dir / "HARBOUR.ZZT";
    const Bytes original = testWorld("HARBOUR.ZZT");
    writeBytes(path, original);
    // Entry i is the world just before put number i, which is what backup number i has to hold.
    // The original comes first, and each put adds the state it leaves.
    std::vector<Bytes> states{original};
    const std::vector<std::string> expected = {"HARBOUR.ZZT.bak", "HARBOUR.ZZT.2.bak", "HARBOUR.ZZT.3.bak"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Each put needs a tile of its own, 30, 31 and 32, because the objects of the earlier puts
        // are still in the world.
        const auto done = putSongIntoFile(path, kSong, kLook, {1, 30 + static_cast<int>(i), 14, -1});
        ASSERT_TRUE(done) << done.message();
        EXPECT_EQ(done->backup, dir / expected[i]);
        const std::vector<std::string> said = putSentences(*done);
        ASSERT_GE(said.size(), 2u);
        // The backup has a fixed place, the second sentence, right after the one about the song.
        EXPECT_EQ(said[1], "the world as it was is kept as " + (dir / expected[i]).string());
        states.push_back(slurp(path));
    }
    // Checked only after the last put, so that a later put writing over an earlier backup would be
    // seen.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(slurp(dir / expected[i]), states[i]) << expected[i];
    // A gap is not filled: the next number is one past the highest.
    fs::remove(dir / "HARBOUR.ZZT.2.bak");
    const auto next = putSongIntoFile(path, kSong, kLook, {1, 40, 14, -1});
    ASSERT_TRUE(next) << next.message();
    // With .bak and .3.bak left, the highest number is 3. Taking the free 2 would put the newest
    // state between older ones.
    EXPECT_EQ(next->backup, dir / "HARBOUR.ZZT.4.bak");
}

// A link planted at a backup's name is never written through, dangling or not: the backup
// takes the next name and the user is told.
TEST(Put, PlantedLinksAtTheBackupAreLeftAlone) {
    test::TempDir dir;
    const fs::path path = dir / "HARBOUR.ZZT";
    const Bytes original = testWorld("HARBOUR.ZZT");
    writeBytes(path, original);
    std::ofstream(dir / "victim") << "keep me";
    fs::create_symlink(dir / "victim", dir / "HARBOUR.ZZT.bak");
    // This link points at nothing. A check with fs::exists follows the link and answers no, so the
    // name would look free, and writing to it would create the file at the other end.
    fs::create_symlink(dir / "nothing-here", dir / "HARBOUR.ZZT.2.bak");
    const auto done = putSongIntoFile(path, kSong, kLook, {1, 30, 14, -1});
    ASSERT_TRUE(done) << done.message();
    EXPECT_EQ(done->backup, dir / "HARBOUR.ZZT.3.bak");
    EXPECT_EQ(slurp(dir / "HARBOUR.ZZT.3.bak"), original);
    // is_symlink looks at the name itself and not at what it points to, so this shows that the
    // backup is a real file.
    EXPECT_FALSE(fs::is_symlink(dir / "HARBOUR.ZZT.3.bak"));
    std::ifstream victim(dir / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep me");
    EXPECT_FALSE(fs::exists(dir / "nothing-here"));
    std::string said;
    // The sentences are joined because only their presence matters here, not which place they have
    // in the list.
    for (const std::string &s : putSentences(*done)) said += s + "\n";
    EXPECT_NE(said.find((dir / "HARBOUR.ZZT.bak").string() + " is a symbolic link"), std::string::npos) << said;
    EXPECT_NE(said.find((dir / "HARBOUR.ZZT.2.bak").string() + " is a symbolic link"), std::string::npos) << said;
}

#ifndef _WIN32
// The backup of a private world is as private as the world, with its owner and group.
TEST(Put, BackupKeepsTheWorldsModeAndOwner) {
    test::TempDir dir;
    const fs::path path = dir / "HARBOUR.ZZT";
    writeBytes(path, testWorld("HARBOUR.ZZT"));
    // Goes up with each put, since the world keeps the objects of the earlier rounds and their
    // tiles are taken.
    int x = 30;
    // 0664 is there because a usual umask of 022 would turn it into 0644 for a newly created file;
    // the mode has to be set explicitly to come out right.
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        fs::permissions(path, mode, fs::perm_options::replace);
        // Giving a file to another owner takes root's rights, so the owner and group are checked
        // only then; the modes are checked for everyone.
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
        const auto done = putSongIntoFile(path, kSong, kLook, {1, x++, 14, -1});
        ASSERT_TRUE(done) << done.message();
        struct stat world {
        }, backup{};
        ASSERT_EQ(stat(path.c_str(), &world), 0);
        ASSERT_EQ(stat(done->backup.c_str(), &backup), 0);
        // The mask leaves out the file type bits that st_mode also carries, and keeps the
        // permission bits with setuid, setgid and sticky.
        EXPECT_EQ(backup.st_mode & 07777, static_cast<unsigned>(mode)) << done->backup;
        EXPECT_EQ(world.st_mode & 07777, static_cast<unsigned>(mode));
        if (root) {
            EXPECT_EQ(backup.st_uid, 65534u);
            EXPECT_EQ(backup.st_gid, 65534u);
        }
    }
}

// A put that cannot write the world changes no file: no backup is made, none replaced.
TEST(Put, RefusedPutChangesNoFile) {
    test::TempDir dir;
    const fs::path path = dir / "HARBOUR.ZZT";
    const Bytes original = testWorld("HARBOUR.ZZT");
    writeBytes(path, original);
    std::ofstream(dir / "HARBOUR.ZZT.bak") << "an earlier state";
    fs::permissions(path, fs::perms(0444));
    // The order of a directory listing is not specified, so the names are sorted before two lists
    // are compared.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Taken after the setup is complete. A leftover temporary file would show as an extra name,
    // just as a new backup would.
    const auto before = names();
    const auto refused = putSongIntoFile(path, kSong, kLook, {1, 30, 14, -1});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find(path.string() + ": cannot be written"), std::string::npos) << refused.message();
    EXPECT_NE(refused.message().find("the world was left as it was"), std::string::npos) << refused.message();
    EXPECT_EQ(names(), before);
    EXPECT_EQ(slurp(path), original);
    std::ifstream bak(dir / "HARBOUR.ZZT.bak");
    // The list of names cannot tell whether the earlier backup was rewritten, so its contents are
    // read too.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bak), {}), "an earlier state");
}

// A disk with room for the backup but not for the new world: the backup goes again, and no
// file is changed.
TEST(Put, FullDiskLeavesNoBackupBehind) {
    test::SmallDisk disk("1m");
    // Mounting a small disk is not possible everywhere, so the test is skipped with the reason
    // instead of failing.
    if (!disk.mounted()) GTEST_SKIP() << "no full disk to put on: " << disk.why();
    const fs::path path = disk / "HARBOUR.ZZT";
    const Bytes original = testWorld("HARBOUR.ZZT");
    writeBytes(path, original);
    // Room for one copy of the world and 8,192 bytes more: the backup fits, and what is left is
    // too little for the new world.
    disk.leaveFree(original.size() + 8192);
    // Listed after the space has been set, so that whatever this takes on the disk is in both
    // lists.
    std::vector<std::string> before;
    for (const auto &e : fs::directory_iterator(path.parent_path())) before.push_back(e.path().filename().string());
    std::sort(before.begin(), before.end());
    const auto refused = putSongIntoFile(path, kSong, kLook, {1, 30, 14, -1});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("the world was left as it was"), std::string::npos) << refused.message();
    std::vector<std::string> after;
    for (const auto &e : fs::directory_iterator(path.parent_path())) after.push_back(e.path().filename().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(slurp(path), original);
}

// Two programs putting into one world at once: both songs go in, one after the other.
TEST(Put, TwoProcessesAtOnceBothLand) {
    test::TempDir dir;
    const fs::path path = dir / "HARBOUR.ZZT";
    // A race shows only now and then, so the two programs meet twelve times, each time over a
    // fresh world.
    for (int round = 0; round < 12; ++round) {
        writeBytes(path, testWorld("HARBOUR.ZZT"));
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                // Reading ends only when all copies of the write end are closed. A child that kept
                // its own would wait for itself forever.
                close(go[1]);
                char byte;
                const ssize_t got = read(go[0], &byte, 1); // both start when the pipe closes
                (void)got;
                // The songs differ in their notes, and the objects stand on neighbouring tiles, so
                // the parent can tell which of the two is missing.
                const std::string song = "@Music\r#PLAY " + std::string(c == 0 ? "cde" : "fga") + "\r#end\r";
                const auto done = putSongIntoFile(path, song, kLook, {1, 30 + c, 14, -1});
                // _exit leaves at once, without the destructors or the test framework's own
                // ending. A normal return would let the child go on with the parent's test and
                // remove the shared folder.
                _exit(done ? 0 : 1);
            }
        }
        close(go[0]);
        // Closing the parent's write end, the last one open once the children have closed theirs,
        // is the start signal: both reads then return.
        close(go[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const auto w = zzt::readWorld(slurp(path));
        ASSERT_TRUE(w);
        // A put that read the world before the other one wrote it would save a world with only its
        // own song, and one of these two would be null.
        const auto *first = elementAt(*w, 1, 30, 14), *second = elementAt(*w, 1, 31, 14);
        EXPECT_TRUE(first && first->program.find("#PLAY cde") != std::string::npos) << "round " << round;
        EXPECT_TRUE(second && second->program.find("#PLAY fga") != std::string::npos) << "round " << round;
        // The backups of this round are cleared away so that the numbering starts from the
        // beginning in the next one.
        for (const auto &e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".bak") != std::string::npos) fs::remove(e.path());
    }
}
#endif

// A world read for a put and changed by someone else before the put is refused.
TEST(Put, WorldChangedSinceItWasReadIsRefused) {
    test::TempDir dir;
    const fs::path path = dir / "HARBOUR.ZZT";
    const Bytes original = testWorld("HARBOUR.ZZT");
    writeBytes(path, original);
    // This put stands in for the other program that changes the file; original is then out of
    // date.
    ASSERT_TRUE(putSongIntoFile(path, kSong, kLook, {1, 30, 14, -1}));
    const Bytes changed = slurp(path);
    // The last argument is the world as the caller read it. The put goes ahead only if the file
    // still has these bytes, because the spot was chosen from them.
    const auto refused = putSongIntoFile(path, kSong, kLook, {1, 31, 14, -1}, &original);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("changed since it was read"), std::string::npos) << refused.message();
    EXPECT_EQ(slurp(path), changed);
    // The first put made .bak, so a second backup would have had this name.
    EXPECT_FALSE(fs::exists(dir / "HARBOUR.ZZT.2.bak"));
    // The same spot goes through with the current bytes, which shows that only the outdated copy
    // was the reason for the refusal.
    EXPECT_TRUE(putSongIntoFile(path, kSong, kLook, {1, 31, 14, -1}, &changed));
}

// Replacing the program of an object of another cycle gives it the cycle the song is timed
// for, and says so; a music program named by its number is found in the world as locked.
TEST(Put, ReplacedObjectTakesTheSongsCycle) {
    // 3 is the cycle of kLook and the case in which nothing changes; the others lie below and
    // above it, down to 0.
    for (const int cycle : {1, 3, 9, 0}) {
        SCOPED_TRACE(cycle);
        test::TempDir dir;
        const fs::path path = dir / "FAST.ZZT";
        writeBytes(path, worldWithMusicObject(cycle));
        PutSpot spot;
        // Only the number is given, no board or tile. The put finds them itself, and the board and
        // x checked below show what it found.
        spot.musicProgram = 1;
        const auto done = putSongIntoFile(path, kSong, kLook, spot);
        ASSERT_TRUE(done) << done.message();
        EXPECT_EQ(done->board, 0);
        EXPECT_EQ(done->x, 10);
        const auto w = zzt::readWorld(slurp(path));
        ASSERT_TRUE(w);
        const zzt::StatusElement *e = elementAt(*w, 0, 10, 5);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->cycle, kLook.cycle);
        EXPECT_EQ(e->program.substr(0, 6), "@fast\r");
        std::string said;
        for (const std::string &s : putSentences(*done)) said += s + "\n";
        const std::string told = "the object's cycle was " + std::to_string(cycle) + "; it is now " +
                                 std::to_string(kLook.cycle) + ", the cycle the song is timed for";
        // Both sides are yes or no: the sentence must be there when the cycle changed and must be
        // missing when it was the same. For 9 it reads "was 9; it is now 3", and for 3 there is
        // none.
        EXPECT_EQ(said.find(told) != std::string::npos, cycle != kLook.cycle) << said;
    }
}
