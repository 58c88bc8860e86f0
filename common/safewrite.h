#pragma once
// Safe saves: a file is written to a temporary file in its own folder, flushed and synced,
// then renamed over the target, so a save cut short (full disk, a killed program, a failing
// disk) leaves the former file as it was. Every step goes through a small file layer, so
// tests can make any of them fail.

#include "common/result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace cbx {

// The file operations a save needs. The system's version is systemFiles(); a test derives
// from SystemFileLayer and fails the step it wants.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Creates `path` for writing; fails when it exists already.
    virtual std::error_code createNew(const std::filesystem::path &path, std::FILE *&file) = 0;
    // Opens an existing file for writing over it; nothing of it is cut yet.
    virtual std::error_code openExisting(const std::filesystem::path &path, std::FILE *&file) = 0;
    // Makes sure the file holds room for `size` bytes, so writing them cannot run out of space.
    virtual std::error_code reserve(std::FILE *file, std::uintmax_t size) = 0;
    // Writes all of `size` bytes or fails.
    virtual std::error_code write(std::FILE *file, const void *data, std::size_t size) = 0;
    // Cuts the file to `size` bytes.
    virtual std::error_code truncate(std::FILE *file, std::uintmax_t size) = 0;
    // Pushes what was written to the disk.
    virtual std::error_code sync(std::FILE *file) = 0;
    virtual std::error_code close(std::FILE *file) = 0;
    // Replaces `to` by `from` in one step.
    virtual std::error_code rename(const std::filesystem::path &from, const std::filesystem::path &to) = 0;
    virtual std::error_code remove(const std::filesystem::path &path) = 0;
    // Why an existing file may not be written, or nothing.
    virtual std::error_code checkWritable(const std::filesystem::path &path) = 0;
    // Gives `to` the permission bits, owner and group of `from` (best effort: the owner and
    // group as far as the system lets this program give them).
    virtual void copyPermissions(const std::filesystem::path &from, const std::filesystem::path &to) = 0;
    // Makes a rename in `folder` last (best effort).
    virtual void syncFolder(const std::filesystem::path &folder) = 0;
    // Creates `path` for writing, readable and writable by its owner only; fails when it
    // exists already (a symbolic link included).
    virtual std::error_code createPrivate(const std::filesystem::path &path, std::FILE *&file);
    // Gives `from` the name `to` in one step, only if nothing (not even a dangling link)
    // has that name: then the error is file_exists.
    virtual std::error_code renameNew(const std::filesystem::path &from, const std::filesystem::path &to);
    // Whether a symbolic link at the target is followed (a user's own file) or refused (a
    // name the program made up, where a planted link would send the content elsewhere).
    virtual bool followsLinks() const { return true; }
};

class SystemFileLayer : public FileLayer {
public:
    std::error_code createNew(const std::filesystem::path &path, std::FILE *&file) override;
    std::error_code openExisting(const std::filesystem::path &path, std::FILE *&file) override;
    std::error_code reserve(std::FILE *file, std::uintmax_t size) override;
    std::error_code write(std::FILE *file, const void *data, std::size_t size) override;
    std::error_code truncate(std::FILE *file, std::uintmax_t size) override;
    std::error_code sync(std::FILE *file) override;
    std::error_code close(std::FILE *file) override;
    std::error_code rename(const std::filesystem::path &from, const std::filesystem::path &to) override;
    std::error_code remove(const std::filesystem::path &path) override;
    std::error_code checkWritable(const std::filesystem::path &path) override;
    void copyPermissions(const std::filesystem::path &from, const std::filesystem::path &to) override;
    void syncFolder(const std::filesystem::path &folder) override;
};

// The files for names the program makes up (ripped songs, their folders, the rip index):
// a symbolic link in the target's place is refused, never written through.
class MadeUpNameFiles : public SystemFileLayer {
public:
    std::error_code openExisting(const std::filesystem::path &path, std::FILE *&file) override;
    bool followsLinks() const override { return false; }
};

FileLayer &systemFiles();

// Whether `path` itself is a symbolic link (dangling or not).
bool isSymbolicLink(const std::filesystem::path &path);

// The reason given for a made-up name found to be a symbolic link.
inline constexpr const char *kLinkNotWritten = "is a symbolic link: not written";

// How the new bytes meet the former file: Whole replaces it, OverOld writes them over its
// start so that a longer former file keeps its tail (the binary files are never emptied).
enum class WriteForm { Whole, OverOld };

// How a save went: by a rename over the target, or in place because the folder could not
// take the temporary file while the file itself was writable (then a save cut short is not
// guarded against).
enum class SaveWay { Replaced, InPlace };

// Writes `bytes` as the new content of `target` (created when missing). On failure the
// former file is untouched and no temporary file is left behind; the message is the short
// reason ("no space left on device"), and says the former file is unchanged where one was
// there. A target that is a symbolic link is written where it points, unless `files`
// refuses links (then the reason is kLinkNotWritten). Temporary files that killed saves
// left in the target's folder are removed first.
Result<SaveWay> writeFileSafely(const std::filesystem::path &target, std::string_view bytes, WriteForm form,
                                FileLayer &files = systemFiles());

// Writes `bytes` as the new file `target`. Whatever has that name already, a file or a
// symbolic link (dangling or not), is neither replaced nor followed: then the answer is
// false and nothing was written. The new file has the mode, owner and group of `like` (as
// far as the system lets) from its first byte on, and appears whole or not at all.
Result<bool> writeNewFile(const std::filesystem::path &target, std::string_view bytes,
                          const std::filesystem::path &like, FileLayer &files = systemFiles());

// The name of the temporary file for `target`, with attempt number `n`: hidden, beside it
// (".NAME.PID-N.tmp").
std::filesystem::path temporaryNameFor(const std::filesystem::path &target, unsigned n);

// Removes the temporary files of our naming in `folder` whose program is no longer running
// (saves killed before their rename); those of running programs, ours included, stay.
void removeStaleTemporariesIn(const std::filesystem::path &folder);
// The same for the folder `target` is in, before it is written.
void removeStaleTemporaries(const std::filesystem::path &target);

// An advisory lock (flock) on an existing file, held while this lives: other programs that
// lock the same file wait their turn. Nothing is enforced on programs that do not lock.
class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

private:
    void release();
    friend Result<FileLock> lockFile(const std::filesystem::path &, int);
    int fd_ = -1;
};

// Locks `path` for this program alone, waiting up to `waitMs` milliseconds for another
// holder to let go. A file replaced by a rename while we waited (a safe save of another
// program) is locked again under its new identity, so what is read next is the newest.
Result<FileLock> lockFile(const std::filesystem::path &path, int waitMs);

// Writes `bytes` over the existing file `target` in place (for a folder that takes no new
// file): the room for the whole content is reserved first, so a full disk refuses it
// before anything of the former file is cut. `whole` cuts what the new content does not
// cover; otherwise the former tail stays.
Status writeInPlace(const std::filesystem::path &target, std::string_view bytes, bool whole,
                    FileLayer &files = systemFiles());

} // namespace cbx
