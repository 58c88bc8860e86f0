#pragma once
// Safe saves: a file is written to a temporary file in its own folder, flushed and synced,
// then renamed over the target, so a save cut short (full disk, a killed program, a failing
// disk) leaves the former file as it was. Every step goes through a small file layer, so
// tests can make any of them fail.

#include "common/result.h"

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
    // Opens an existing file for writing, emptied first when `empty` is set.
    virtual std::error_code openExisting(const std::filesystem::path &path, bool empty, std::FILE *&file) = 0;
    // Writes all of `size` bytes or fails.
    virtual std::error_code write(std::FILE *file, const void *data, std::size_t size) = 0;
    // Pushes what was written to the disk.
    virtual std::error_code sync(std::FILE *file) = 0;
    virtual std::error_code close(std::FILE *file) = 0;
    // Replaces `to` by `from` in one step.
    virtual std::error_code rename(const std::filesystem::path &from, const std::filesystem::path &to) = 0;
    virtual std::error_code remove(const std::filesystem::path &path) = 0;
    // Why an existing file may not be written, or nothing.
    virtual std::error_code checkWritable(const std::filesystem::path &path) = 0;
    // Gives `to` the permission bits of `from` (best effort).
    virtual void copyPermissions(const std::filesystem::path &from, const std::filesystem::path &to) = 0;
    // Makes a rename in `folder` last (best effort).
    virtual void syncFolder(const std::filesystem::path &folder) = 0;
};

class SystemFileLayer : public FileLayer {
public:
    std::error_code createNew(const std::filesystem::path &path, std::FILE *&file) override;
    std::error_code openExisting(const std::filesystem::path &path, bool empty, std::FILE *&file) override;
    std::error_code write(std::FILE *file, const void *data, std::size_t size) override;
    std::error_code sync(std::FILE *file) override;
    std::error_code close(std::FILE *file) override;
    std::error_code rename(const std::filesystem::path &from, const std::filesystem::path &to) override;
    std::error_code remove(const std::filesystem::path &path) override;
    std::error_code checkWritable(const std::filesystem::path &path) override;
    void copyPermissions(const std::filesystem::path &from, const std::filesystem::path &to) override;
    void syncFolder(const std::filesystem::path &folder) override;
};

FileLayer &systemFiles();

// How the new bytes meet the former file: Whole replaces it, OverOld writes them over its
// start so that a longer former file keeps its tail (the binary files are never emptied).
enum class WriteForm { Whole, OverOld };

// How a save went: by a rename over the target, or in place because the folder could not
// take the temporary file while the file itself was writable (then a save cut short is not
// guarded against).
enum class SaveWay { Replaced, InPlace };

// Writes `bytes` as the new content of `target` (created when missing). On failure the
// former file is untouched and no temporary file is left behind; the message is the short
// reason ("no space left on device"). A target that is a symbolic link is written where it
// points.
Result<SaveWay> writeFileSafely(const std::filesystem::path &target, std::string_view bytes, WriteForm form,
                                FileLayer &files = systemFiles());

// The name of the temporary file for `target`, with attempt number `n`: hidden, beside it.
std::filesystem::path temporaryNameFor(const std::filesystem::path &target, unsigned n);

} // namespace cbx
