// Safe saves: every kind of file the program writes, with the file layer failing at each
// step of a save. The former file must stay byte for byte, no temporary file may be left,
// and the writer must give its usual message.

#include "app/configfile.h"
#include "common/fileio.h"
#include "common/safewrite.h"
#include "files/boardexport.h"
#include "files/objectprogram.h"
#include "files/previewfile.h"
#include "files/songfile.h"
#include "convert/midifile.h"
#include "tools/ripper.h"
#include "zzt/music/wav.h"
#include "smalldisk.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace cbx;
namespace fs = std::filesystem;
#ifndef _WIN32
using cbx::test::SmallDisk;
#endif

namespace {

enum class Fault { None, CreateDenied, WriteHalf, DiskFull, Sync, Close, Rename };

const char *nameOf(Fault f) {
    switch (f) {
    case Fault::None: return "no fault";
    case Fault::CreateDenied: return "folder takes no new file";
    case Fault::WriteHalf: return "write fails after half the bytes";
    case Fault::DiskFull: return "disk full";
    case Fault::Sync: return "sync fails";
    case Fault::Close: return "close fails";
    case Fault::Rename: return "rename fails";
    }
    return "";
}

// The real file system, failing at one step.
class FaultyFiles : public SystemFileLayer {
public:
    explicit FaultyFiles(Fault f) : fault(f) {}
    Fault fault;
    int writes = 0;

    std::error_code createNew(const fs::path &path, std::FILE *&file) override {
        if (fault == Fault::CreateDenied) return std::make_error_code(std::errc::permission_denied);
        return SystemFileLayer::createNew(path, file);
    }
    std::error_code createPrivate(const fs::path &path, std::FILE *&file) override {
        if (fault == Fault::CreateDenied) return std::make_error_code(std::errc::permission_denied);
        return SystemFileLayer::createPrivate(path, file);
    }
    std::error_code write(std::FILE *file, const void *data, std::size_t size) override {
        ++writes;
        if (fault == Fault::DiskFull) return std::make_error_code(std::errc::no_space_on_device);
        if (fault == Fault::WriteHalf) {
            SystemFileLayer::write(file, data, size / 2);
            std::fflush(file);
            return std::make_error_code(std::errc::io_error);
        }
        return SystemFileLayer::write(file, data, size);
    }
    std::error_code sync(std::FILE *file) override {
        const auto ec = SystemFileLayer::sync(file);
        if (fault == Fault::Sync) return std::make_error_code(std::errc::io_error);
        return ec;
    }
    std::error_code close(std::FILE *file) override {
        const auto ec = SystemFileLayer::close(file);
        if (fault == Fault::Close) return std::make_error_code(std::errc::no_space_on_device);
        return ec;
    }
    std::error_code rename(const fs::path &from, const fs::path &to) override {
        if (fault == Fault::Rename) return std::make_error_code(std::errc::cross_device_link);
        return SystemFileLayer::rename(from, to);
    }
};

std::string reasonOf(Fault f) {
    switch (f) {
    case Fault::DiskFull:
    case Fault::Close: return describeError(std::make_error_code(std::errc::no_space_on_device));
    case Fault::WriteHalf:
    case Fault::Sync: return describeError(std::make_error_code(std::errc::io_error));
    case Fault::Rename: return describeError(std::make_error_code(std::errc::cross_device_link));
    default: return "";
    }
}

std::string readAll(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const fs::path &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }
std::vector<std::string> listing(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One kind of file: its name and how the program writes it; the writer's message on failure.
struct Kind {
    const char *name;
    const char *file;
    std::function<std::string(const fs::path &target, const fs::path &templ, FileLayer &files)> write;
};

std::vector<Kind> everyKind() {
    Song song;
    song.title = "Title";
    song.lines = {"@Music", "#play cde", "/i"};
    const std::vector<std::string> ripped = {"@x", "#play c", "/i"};
    auto ripper = [ripped](FileKind kind) {
        return [ripped, kind](const fs::path &target, const fs::path &templ, FileLayer &files) {
            return saveRippedProgram(kind, ripped, target, templ, files).message();
        };
    };
    return {
        {"song file", "song.cbx",
         [song](const fs::path &target, const fs::path &, FileLayer &files) {
             const auto r = writeSongFile(target, song, files);
             return r ? std::string() : r.message();
         }},
        {"text export", "song.txt",
         [](const fs::path &target, const fs::path &, FileLayer &files) {
             const Status r = writeTextFile(target, "@Music\r\n#play c\r\n", files);
             return r ? std::string() : r.message();
         }},
        {"board export", "song.brd",
         [](const fs::path &target, const fs::path &templ, FileLayer &files) {
             const auto r = writeBoardFile(templ, target, "@Music\r#play c\r", files);
             return r ? std::string() : r.message();
         }},
        {"configuration", "cantobox.cfg",
         [](const fs::path &target, const fs::path &, FileLayer &files) {
             const Status r = saveConfigFile(target, EditorState{}, files);
             return r ? std::string() : r.message();
         }},
        {"preview file", "preview.tmp",
         [](const fs::path &target, const fs::path &, FileLayer &files) {
             const Status r = writePreviewFile(target, {"@Music", "#play c"}, files);
             return r ? std::string() : r.message();
         }},
        {"MIDI export", "song.mid",
         [](const fs::path &target, const fs::path &, FileLayer &files) {
             const std::vector<MidiOutNote> notes = {{0, 96, 0, 60, 100}, {96, 48, 0, 64, 100}};
             return writeMidiFile(target, 96, 500000, "Song", notes, 144, files).message();
         }},
        {"ripped song", "game1.cbx", ripper(FileKind::Cbx)},
        {"ripped board", "game1.brd", ripper(FileKind::Brd)},
        {"ripped text", "game1.txt", ripper(FileKind::Txt)},
    };
}

// A folder for the target alone, and the board template beside it.
struct Place {
    test::TempDir dir;
    fs::path folder = dir.path() / "out";
    fs::path templ = dir.path() / "cbx.dat";
    Place() {
        fs::create_directories(folder);
        writeAll(templ, std::string(363, '\x01'));
    }
};

const std::string kOld = [] {
    std::string s;
    for (int i = 0; i < 700; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}();

} // namespace

TEST(SafeSave, EveryFileKindSurvivesEveryFault) {
    for (const Kind &kind : everyKind()) {
        for (Fault fault : {Fault::WriteHalf, Fault::DiskFull, Fault::Sync, Fault::Close, Fault::Rename}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + nameOf(fault));
            Place place;
            const fs::path target = place.folder / kind.file;
            writeAll(target, kOld);
            FaultyFiles files(fault);
            const std::string error = kind.write(target, place.templ, files);
            EXPECT_GT(files.writes, 0);
            EXPECT_EQ(readAll(target), kOld);
            EXPECT_EQ(listing(place.folder), std::vector<std::string>{kind.file});
            EXPECT_NE(error.find(reasonOf(fault)), std::string::npos) << error;

            // With no file there before, nothing is there after.
            fs::remove(target);
            FaultyFiles again(fault);
            EXPECT_FALSE(kind.write(target, place.templ, again).empty());
            EXPECT_TRUE(listing(place.folder).empty());
        }
    }
}

TEST(SafeSave, EveryFileKindSavesWithoutLeftovers) {
    for (const Kind &kind : everyKind()) {
        SCOPED_TRACE(kind.name);
        Place place;
        const fs::path target = place.folder / kind.file;
        FaultyFiles files(Fault::None);
        EXPECT_EQ(kind.write(target, place.templ, files), "");
        const std::string fresh = readAll(target);
        EXPECT_FALSE(fresh.empty());
        // Written again over an old file: the text files and boards are replaced whole, the
        // binary files are patched and keep what they do not cover.
        writeAll(target, kOld);
        EXPECT_EQ(kind.write(target, place.templ, files), "");
        const std::string over = readAll(target);
        const std::string name = kind.name;
        if (name == "song file" || name == "configuration" || name == "ripped song") {
            ASSERT_LT(fresh.size(), kOld.size());
            EXPECT_EQ(over.substr(fresh.size()), kOld.substr(fresh.size()));
            EXPECT_NE(over.substr(0, fresh.size()), kOld.substr(0, fresh.size()));
        } else {
            EXPECT_EQ(over, fresh);
        }
        EXPECT_EQ(listing(place.folder), std::vector<std::string>{kind.file});
    }
}

// A folder that takes no new file, with a writable file in it: written in place, as before.
TEST(SafeSave, FolderWithoutRoomForATemporaryFileWritesInPlace) {
    for (const Kind &kind : everyKind()) {
        SCOPED_TRACE(kind.name);
        Place place;
        const fs::path target = place.folder / kind.file;
        FaultyFiles plain(Fault::None);
        ASSERT_EQ(kind.write(target, place.templ, plain), "");
        const std::string expected = readAll(target);
        writeAll(target, std::string(5, 'z'));
        FaultyFiles denied(Fault::CreateDenied);
        EXPECT_EQ(kind.write(target, place.templ, denied), "");
        EXPECT_EQ(readAll(target), expected);
        EXPECT_EQ(listing(place.folder), std::vector<std::string>{kind.file});
        // No file to write in place: the folder's refusal is the message.
        fs::remove(target);
        const std::string error = kind.write(target, place.templ, denied);
        EXPECT_NE(error.find(describeError(std::make_error_code(std::errc::permission_denied))), std::string::npos)
            << error;
        EXPECT_TRUE(listing(place.folder).empty());
    }
    const auto w = writeFileSafely(fs::temp_directory_path() / "cbx-no-such-folder" / "x.txt", "x", WriteForm::Whole);
    EXPECT_FALSE(w);
    EXPECT_EQ(w.message(), describeError(std::make_error_code(std::errc::no_such_file_or_directory)));
}

TEST(SafeSave, KeepsPermissionsAndFollowsLinks) {
    test::TempDir dir;
    const fs::path real = dir / "real.cbx", link = dir / "link.cbx";
    writeAll(real, kOld);
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real.cbx", link);
    const auto w = writeFileSafely(link, "new", WriteForm::OverOld);
    ASSERT_TRUE(w) << w.message();
    EXPECT_EQ(*w, SaveWay::Replaced);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(real), "new" + kOld.substr(3));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"link.cbx", "real.cbx"}));

    // A folder where a file is expected is refused, untouched.
    fs::create_directory(dir / "folder.cbx");
    EXPECT_FALSE(writeFileSafely(dir / "folder.cbx", "x", WriteForm::Whole));
    EXPECT_TRUE(fs::is_directory(dir / "folder.cbx"));
}

// A sound rendered piece by piece: cut short (the writer gone before close), the former
// file stays; closed, it replaces the file whole.
TEST(SafeSave, SoundFileRenderedInPieces) {
    test::TempDir dir;
    const fs::path target = dir / "song.wav";
    writeAll(target, kOld);
    const std::vector<std::int16_t> samples(1000, 1234);
    {
        music::WavWriter w;
        const Status opened = w.open(target, 22050);
        ASSERT_TRUE(opened) << opened.message();
        w.append(samples.data(), samples.size());
    }
    EXPECT_EQ(readAll(target), kOld);
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"song.wav"});
    const Status written = music::writeWav(target, samples, 22050);
    ASSERT_TRUE(written) << written.message();
    const auto back = music::readWav(target);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back->samples, samples);
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"song.wav"});
}

#ifndef _WIN32
// The real thing where the system enforces permissions (not for root).
TEST(SafeSave, RealReadOnlyFolderAndFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    test::TempDir dir;
    const fs::path folder = dir / "ro";
    fs::create_directory(folder);
    writeAll(folder / "song.txt", kOld);
    writeAll(folder / "locked.txt", kOld);
    fs::permissions(folder / "locked.txt", fs::perms::owner_read);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto inPlace = writeFileSafely(folder / "song.txt", "new", WriteForm::Whole);
    const auto locked = writeFileSafely(folder / "locked.txt", "new", WriteForm::Whole);
    const auto fresh = writeFileSafely(folder / "fresh.txt", "new", WriteForm::Whole);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(inPlace && *inPlace == SaveWay::InPlace);
    EXPECT_EQ(readAll(folder / "song.txt"), "new");
    EXPECT_FALSE(locked);
    EXPECT_EQ(readAll(folder / "locked.txt"), kOld);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"locked.txt", "song.txt"}));
}
#endif

// A save to a name the program made up: a link planted in its place, dangling or not, is
// refused and neither it nor what it names is touched; a plain file there is replaced.
TEST(SafeSave, MadeUpNamesRefuseLinks) {
    test::TempDir dir;
    writeAll(dir / "outside.txt", kOld);
    fs::create_symlink(dir / "outside.txt", dir / "linked.txt");
    fs::create_symlink(dir / "created.txt", dir / "dangling.txt");
    MadeUpNameFiles files;
    for (WriteForm form : {WriteForm::Whole, WriteForm::OverOld}) {
        for (const char *name : {"linked.txt", "dangling.txt"}) {
            SCOPED_TRACE(name);
            const auto w = writeFileSafely(dir / name, "new", form, files);
            ASSERT_FALSE(w);
            EXPECT_EQ(w.message(), kLinkNotWritten);
            EXPECT_TRUE(fs::is_symlink(dir / name));
        }
    }
    EXPECT_EQ(readAll(dir / "outside.txt"), kOld);
    EXPECT_FALSE(fs::exists(dir / "created.txt"));
    // A file of our own name is written with the new content alone.
    writeAll(dir / "plain.cbx", kOld);
    ASSERT_TRUE(writeFileSafely(dir / "plain.cbx", "new", WriteForm::OverOld, files));
    EXPECT_EQ(readAll(dir / "plain.cbx"), "new");
    EXPECT_EQ(listing(dir.path()),
              (std::vector<std::string>{"dangling.txt", "linked.txt", "outside.txt", "plain.cbx"}));
}

#ifndef _WIN32
// A save killed between making its temporary file and the rename leaves the file behind;
// the next save into that folder removes it, whichever file it was for, but never one of a
// program still running, nor a file of another naming.
TEST(SafeSave, KilledSavesTemporaryGoesWithTheNextSave) {
    test::TempDir dir;
    const fs::path target = dir / "song.cbx";
    writeAll(target, kOld);
    // A process that has ended: its number is free (until reused, which a test cannot see).
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string stale = "." + target.filename().string() + "." + std::to_string(gone) + "-0.tmp";
    const std::string running = "." + target.filename().string() + ".1-0.tmp"; // init runs
    const std::string other = ".other.cbx." + std::to_string(gone) + "-0.tmp"; // another target's
    const std::vector<std::string> notOurs = {".cbx.1-0.tmp", "other.cbx." + std::to_string(gone) + "-0.tmp",
                                              ".other.cbx." + std::to_string(gone) + ".tmp",
                                              ".other.cbx.x" + std::to_string(gone) + "-0.tmp"};
    for (const std::string &name : {stale, running, other}) writeAll(dir / name, "half a save");
    for (const std::string &name : notOurs) writeAll(dir / name, "someone else's");
    ASSERT_TRUE(writeFileSafely(target, "new", WriteForm::Whole));
    EXPECT_EQ(readAll(target), "new");
    std::vector<std::string> left = notOurs;
    left.push_back(running);
    left.push_back("song.cbx");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(listing(dir.path()), left);

    // A folder never written again is cleaned when the program starts.
    writeAll(dir / stale, "half a save");
    removeStaleTemporariesIn(dir.path());
    EXPECT_EQ(listing(dir.path()), left);

    // The sound export cleans up after itself the same way.
    const fs::path wav = dir / "song.wav";
    const std::string staleWav = ".song.wav." + std::to_string(gone) + "-3.tmp";
    writeAll(dir / staleWav, "half a sound");
    ASSERT_TRUE(music::writeWav(wav, std::vector<std::int16_t>(10, 5), 22050));
    EXPECT_FALSE(fs::exists(dir / staleWav));
}

// The temporary file of a private file, and a new file made like one, are the owner's alone
// from the moment they exist: nobody may open them before their mode is set and read the
// content written later.
TEST(SafeSave, TemporaryOfAPrivateFileIsNeverOpenToOthers) {
    class Spy : public SystemFileLayer {
    public:
        std::vector<unsigned> modes; // of each file just made
        std::error_code createNew(const fs::path &path, std::FILE *&file) override {
            const std::error_code ec = SystemFileLayer::createNew(path, file);
            return seen(ec, file);
        }
        std::error_code createPrivate(const fs::path &path, std::FILE *&file) override {
            const std::error_code ec = SystemFileLayer::createPrivate(path, file);
            return seen(ec, file);
        }

    private:
        std::error_code seen(std::error_code ec, std::FILE *file) {
            struct stat st {};
            if (!ec && fstat(fileno(file), &st) == 0) modes.push_back(st.st_mode & 0777);
            return ec;
        }
    };
    test::TempDir dir;
    const fs::path target = dir / "private.cbx";
    writeAll(target, kOld);
    fs::permissions(target, fs::perms(0600), fs::perm_options::replace);
    Spy spy;
    ASSERT_TRUE(writeFileSafely(target, "new", WriteForm::Whole, spy));
    const auto made = writeNewFile(dir / "private.cbx.bak", "copy", target, spy);
    ASSERT_TRUE(made && *made);
    ASSERT_EQ(spy.modes.size(), 2u);
    for (unsigned mode : spy.modes) EXPECT_EQ(mode & 077, 0u) << std::oct << mode;
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(dir / "private.cbx.bak").permissions(), fs::perms(0600));
    // A file that had none gets the usual mode of a new file.
    const fs::path fresh = dir / "fresh.cbx";
    ASSERT_TRUE(writeFileSafely(fresh, "new", WriteForm::Whole, spy));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(fresh).permissions()), 0666u & ~static_cast<unsigned>(mask));
}

#ifndef _WIN32
// A lock held elsewhere is waited for, within the time given; a file replaced by a rename
// while we waited is locked under its new identity.
TEST(SafeSave, LockWaitsAndFollowsAReplacedFile) {
    test::TempDir dir;
    const fs::path target = dir / "world.zzt";
    writeAll(target, kOld);
    int held[2], go[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = lockFile(target, 1000);
        char byte = lock ? 'y' : 'n';
        if (write(held[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
        // A safe save while locked, once the parent waits: the name gets a new file.
        usleep(200000);
        const bool saved = static_cast<bool>(writeFileSafely(target, "new", WriteForm::Whole));
        _exit(saved ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    const auto refused = lockFile(target, 100);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("another program is writing it"), std::string::npos) << refused.message();
    ASSERT_EQ(write(go[1], "g", 1), 1);
    const auto lock = lockFile(target, 10000);
    ASSERT_TRUE(lock) << lock.message();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Locked is the file the name now has: a second lock on it must wait.
    EXPECT_EQ(readAll(target), "new");
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) _exit(lockFile(target, 50) ? 1 : 0);
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the new file was not the one locked";
    for (int fd : {held[0], held[1], go[0], go[1]}) close(fd);
}
#endif

// A file marked read-only is kept by every writer, even when the administrator runs them.
TEST(SafeSave, ReadOnlyFileIsRefusedByEveryWriter) {
    test::TempDir dir;
    const fs::path txt = dir / "song.txt", wav = dir / "song.wav";
    for (const fs::path &p : {txt, wav}) {
        writeAll(p, kOld);
        fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const auto text = writeFileSafely(txt, "new", WriteForm::Whole);
    const Status sound = music::writeWav(wav, std::vector<std::int16_t>(10, 5), 22050);
    const std::string denied = describeError(std::make_error_code(std::errc::permission_denied));
    for (const std::string &message : {text.message(), sound.message()}) {
        EXPECT_NE(message.find(denied), std::string::npos) << message;
        EXPECT_NE(message.find("unchanged"), std::string::npos) << message;
    }
    EXPECT_EQ(readAll(txt), kOld);
    EXPECT_EQ(readAll(wav), kOld);
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"song.txt", "song.wav"}));
}

// A folder that takes no new file on a full disk: the save goes in place, and must not cut
// the old file. (The folder's refusal is played by the file layer: root is never refused.)
TEST(SafeSave, InPlaceSaveOnAFullDiskKeepsTheOldFile) {
    SmallDisk disk("256k");
    if (!disk.mounted()) GTEST_SKIP() << "no full disk to save on: " << disk.why();
    const std::string old(8192, 'o'), longer(64 << 10, 'n'), shorter(1000, 's');
    const fs::path target = disk / "song.txt", wav = disk / "song.wav";
    writeAll(target, old);
    writeAll(wav, old);
    disk.fill();
    FaultyFiles denied(Fault::CreateDenied);
    for (WriteForm form : {WriteForm::Whole, WriteForm::OverOld}) {
        const auto w = writeFileSafely(target, longer, form, denied);
        ASSERT_FALSE(w);
        EXPECT_NE(w.message().find("not enough space"), std::string::npos) << w.message();
        EXPECT_NE(w.message().find("the old file is unchanged"), std::string::npos) << w.message();
        EXPECT_EQ(readAll(target), old);
    }
    const Status sound = music::writeWav(wav, std::vector<std::int16_t>(longer.size() / 2, 7), 22050, denied);
    ASSERT_FALSE(sound);
    EXPECT_NE(sound.message().find("not enough space"), std::string::npos) << sound.message();
    EXPECT_EQ(readAll(wav), old);
    // What fits in the room the old file holds is saved, and the rest of it cut.
    const auto fits = writeFileSafely(target, shorter, WriteForm::Whole, denied);
    ASSERT_TRUE(fits) << fits.message();
    EXPECT_EQ(*fits, SaveWay::InPlace);
    EXPECT_EQ(readAll(target), shorter);
    EXPECT_EQ(listing(disk / ""), (std::vector<std::string>{"filler", "song.txt", "song.wav"}));
}
#endif
