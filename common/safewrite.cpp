#include "common/safewrite.h"

#include "common/bytes.h"
#include "common/fileio.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cbx {

namespace fs = std::filesystem;

namespace {
std::error_code lastError() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

int processNumber() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}
} // namespace

std::error_code SystemFileLayer::createNew(const fs::path &path, std::FILE *&file) {
    errno = 0;
    // "x": fails when the file exists, so two saves never share a temporary file.
    file = std::fopen(path.string().c_str(), "wbx");
    return file ? std::error_code() : lastError();
}

std::error_code SystemFileLayer::openExisting(const fs::path &path, std::FILE *&file) {
    errno = 0;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
    file = std::fopen(path.string().c_str(), "r+b");
    return file ? std::error_code() : lastError();
}

std::error_code MadeUpNameFiles::openExisting(const fs::path &path, std::FILE *&file) {
#ifdef _WIN32
    if (isSymbolicLink(path)) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return SystemFileLayer::openExisting(path, file);
#else
    errno = 0;
    const int fd = ::open(path.string().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return lastError();
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::make_error_code(std::errc::invalid_argument);
    }
    file = fdopen(fd, "r+b");
    if (!file) {
        const std::error_code ec = lastError();
        ::close(fd);
        return ec;
    }
    return {};
#endif
}

std::error_code SystemFileLayer::reserve(std::FILE *file, std::uintmax_t size) {
#ifdef _WIN32
    (void)file;
    (void)size;
    return {};
#else
    if (size == 0) return {};
    if (std::fflush(file) != 0) return lastError();
    const int error = posix_fallocate(fileno(file), 0, static_cast<off_t>(size));
    // A file system that cannot reserve (EINVAL, EOPNOTSUPP) still gets the save: the
    // reservation is a guard, not a step the content needs.
    if (error == 0 || error == EINVAL || error == EOPNOTSUPP) return {};
    return std::error_code(error, std::generic_category());
#endif
}

std::error_code SystemFileLayer::truncate(std::FILE *file, std::uintmax_t size) {
    errno = 0;
    if (std::fflush(file) != 0) return lastError();
#ifdef _WIN32
    if (_chsize_s(_fileno(file), static_cast<__int64>(size)) != 0) return lastError();
#else
    if (ftruncate(fileno(file), static_cast<off_t>(size)) != 0) return lastError();
#endif
    return {};
}

std::error_code SystemFileLayer::write(std::FILE *file, const void *data, std::size_t size) {
    errno = 0;
    if (size == 0 || std::fwrite(data, 1, size, file) == size) return {};
    return lastError();
}

std::error_code SystemFileLayer::sync(std::FILE *file) {
    errno = 0;
    if (std::fflush(file) != 0) return lastError();
#ifdef _WIN32
    if (_commit(_fileno(file)) != 0) return lastError();
#else
    if (fsync(fileno(file)) != 0) return lastError();
#endif
    return {};
}

std::error_code SystemFileLayer::close(std::FILE *file) {
    errno = 0;
    return std::fclose(file) == 0 ? std::error_code() : lastError();
}

std::error_code SystemFileLayer::rename(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}

std::error_code SystemFileLayer::remove(const fs::path &path) {
    std::error_code ec;
    fs::remove(path, ec);
    return ec;
}

std::error_code SystemFileLayer::checkWritable(const fs::path &path) {
#ifdef _WIN32
    if (_access(path.string().c_str(), 2) == 0) return {};
#else
    errno = 0;
    if (access(path.string().c_str(), W_OK) != 0) return lastError();
    // The administrator may write anything; a file marked read-only for everybody is
    // still kept as its owner meant it.
    struct stat st {};
    if (geteuid() == 0 && stat(path.string().c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return std::make_error_code(std::errc::permission_denied);
    return {};
#endif
    return lastError();
}

void SystemFileLayer::copyPermissions(const fs::path &from, const fs::path &to) {
#ifndef _WIN32
    // The owner first: a change of owner may clear mode bits.
    struct stat st {};
    if (stat(from.string().c_str(), &st) == 0) {
        const std::string name = to.string();
        const char *path = name.c_str();
        // Only the administrator gives a file away; anyone may give it a group of their own.
        if (chown(path, st.st_uid, st.st_gid) != 0 && chown(path, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Kept as this program's own: the mode below still applies.
        }
    }
#endif
    std::error_code ec;
    const auto status = fs::status(from, ec);
    if (!ec) fs::permissions(to, status.permissions(), fs::perm_options::replace, ec);
}

std::error_code FileLayer::createPrivate(const fs::path &path, std::FILE *&file) {
#ifdef _WIN32
    return createNew(path, file);
#else
    errno = 0;
    const int fd = ::open(path.string().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return lastError();
    file = fdopen(fd, "wb");
    if (!file) {
        const std::error_code ec = lastError();
        ::close(fd);
        (void)::unlink(path.string().c_str());
        return ec;
    }
    return {};
#endif
}

std::error_code FileLayer::renameNew(const fs::path &from, const fs::path &to) {
    errno = 0;
#ifdef _WIN32
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return std::make_error_code(std::errc::file_exists);
    return rename(from, to);
#else
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.string().c_str(), AT_FDCWD, to.string().c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return lastError();
#endif
    // A file system without the no-replace rename: a hard link fails on any name taken too.
    errno = 0;
    if (::link(from.string().c_str(), to.string().c_str()) == 0) {
        (void)::unlink(from.string().c_str());
        return {};
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return lastError();
    // Nor hard links (a FAT stick): a look first, then the rename; only a program that
    // makes the name in between is not kept from it.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return std::make_error_code(std::errc::file_exists);
    return rename(from, to);
#endif
}

void SystemFileLayer::syncFolder(const fs::path &folder) {
#ifndef _WIN32
    const int fd = ::open(folder.empty() ? "." : folder.string().c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    (void)fsync(fd);
    ::close(fd);
#else
    (void)folder;
#endif
}

FileLayer &systemFiles() {
    static SystemFileLayer layer;
    return layer;
}

bool isSymbolicLink(const fs::path &path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

fs::path temporaryNameFor(const fs::path &target, unsigned n) {
    return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(processNumber()) + "-" +
                                   std::to_string(n) + ".tmp");
}

namespace {
// The process number in the name of one of our temporary files (".NAME.PID-N.tmp"), or 0
// when the name is not one.
long temporaryOwner(const std::string &name) {
    const std::string suffix = ".tmp";
    if (name.size() <= 1 + suffix.size() || name[0] != '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const std::size_t dot = stem.rfind('.');
    // A name of at least one character between the leading dot and ".PID-N".
    if (dot == std::string::npos || dot < 2) return 0;
    const std::string middle = stem.substr(dot + 1);
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == middle.size()) return 0;
    for (std::size_t i = 0; i < middle.size(); ++i)
        if (i != dash && (middle[i] < '0' || middle[i] > '9')) return 0;
    return std::stol(middle.substr(0, dash));
}

bool processRuns(long pid) {
#ifdef _WIN32
    (void)pid;
    return true; // not known here: keep the file
#else
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}
} // namespace

void removeStaleTemporaries(const fs::path &target) {
    removeStaleTemporariesIn(target.parent_path().empty() ? fs::path(".") : target.parent_path());
}

void removeStaleTemporariesIn(const fs::path &folder) {
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = temporaryOwner(it->path().filename().string());
        if (pid <= 0 || pid == processNumber()) continue;
        std::error_code typeError;
        if (!fs::is_regular_file(it->symlink_status(typeError)) || processRuns(pid)) continue;
        stale.push_back(it->path());
    }
    for (const fs::path &p : stale) fs::remove(p, ec);
}

namespace {
// Where a save must really go: through a symbolic link to the file it names, since a rename
// over the link would replace the link itself.
fs::path realTarget(const fs::path &target) {
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    const fs::path real = fs::canonical(target, ec);
    if (!ec) return real;
    // A dangling link: the file it names is created.
    const fs::path to = fs::read_symlink(target, ec);
    if (ec) return target;
    return to.is_absolute() ? to : target.parent_path() / to;
}

// Permission problems of the folder itself, where the file may still be writable.
bool folderRefusesNewFiles(const std::error_code &ec) {
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

// Writes the whole content to an open file and closes it; the file is closed in every case.
std::error_code writeAll(FileLayer &files, std::FILE *file, std::string_view bytes) {
    std::error_code ec = files.write(file, bytes.data(), bytes.size());
    if (!ec) ec = files.sync(file);
    const std::error_code closed = files.close(file);
    return ec ? ec : closed;
}

bool outOfSpace(const std::error_code &ec) {
    return ec == std::errc::no_space_on_device || ec == std::errc::file_too_large;
}

constexpr const char *kOldUnchanged = "; the old file is unchanged";
} // namespace

Status writeInPlace(const fs::path &target, std::string_view bytes, bool whole, FileLayer &files) {
    std::error_code ec;
    const std::uintmax_t oldSize = fs::file_size(target, ec);
    if (ec) return Status::failure(describeError(ec));
    std::FILE *file = nullptr;
    if ((ec = files.openExisting(target, file))) return Status::failure(describeError(ec) + kOldUnchanged);
    // The room first: a full disk refuses the save before a byte of the old file goes.
    if ((ec = files.reserve(file, std::max<std::uintmax_t>(oldSize, bytes.size())))) {
        (void)files.close(file);
        // The reservation may have grown the file with zeros past its old end.
        if (std::FILE *again = nullptr; !files.openExisting(target, again)) {
            (void)files.truncate(again, oldSize);
            (void)files.close(again);
        }
        return Status::failure((outOfSpace(ec) ? std::string("not enough space") : describeError(ec)) + kOldUnchanged);
    }
    ec = files.write(file, bytes.data(), bytes.size());
    if (!ec && whole && oldSize > bytes.size()) ec = files.truncate(file, bytes.size());
    if (!ec) ec = files.sync(file);
    const std::error_code closed = files.close(file);
    if (!ec) ec = closed;
    if (ec) return Status::failure(describeError(ec) + "; the old file was partly overwritten");
    return {};
}

Result<SaveWay> writeFileSafely(const fs::path &requested, std::string_view bytes, WriteForm form, FileLayer &files) {
    // A link where the program made up the name is never followed: it may lead anywhere.
    if (!files.followsLinks() && isSymbolicLink(requested)) return Status::failure(kLinkNotWritten);
    const fs::path target = files.followsLinks() ? realTarget(requested) : requested;
    std::error_code ec;
    const bool exists = fs::exists(target, ec);
    auto failed = [exists](const std::error_code &why) {
        return Status::failure(describeError(why) + (exists ? kOldUnchanged : ""));
    };

    // A file that may not be written today stays so: the rename would get round it.
    if (exists) {
        if (fs::is_directory(target, ec))
            return Status::failure(describeError(std::make_error_code(std::errc::is_a_directory)));
        if (const auto refused = files.checkWritable(target)) return failed(refused);
    }

    std::string content(bytes);
    // A made-up name gets a file of its own content only: whatever was there is not ours to keep.
    if (form == WriteForm::OverOld && exists && files.followsLinks()) {
        // The callers have read the former file within their format's bounds already;
        // this bound only keeps a file that grew meanwhile from taking the memory.
        constexpr std::size_t kMaxOld = std::size_t{64} << 20;
        auto old = readFile(target, kMaxOld);
        if (!old) return old.status();
        if (old->size() > content.size())
            content.append(reinterpret_cast<const char *>(old->data()) + content.size(), old->size() - content.size());
    }

    removeStaleTemporaries(target);
    fs::path temp;
    std::FILE *file = nullptr;
    for (unsigned n = 0; n < 100; ++n) {
        temp = temporaryNameFor(target, n);
        // The former file's content may be private: its successor is the owner's alone until
        // it has the former mode, so that nobody opens it in between and reads on later.
        ec = exists ? files.createPrivate(temp, file) : files.createNew(temp, file);
        if (ec != std::errc::file_exists) break;
    }
    if (ec) {
        if (!exists || !folderRefusesNewFiles(ec)) return failed(ec);
        // The folder takes no new file, but the file itself can be written: in place.
        if (Status written = writeInPlace(target, content, form == WriteForm::Whole, files); !written) return written;
        return SaveWay::InPlace;
    }

    if (exists) files.copyPermissions(target, temp);
    ec = writeAll(files, file, content);
    if (!ec) ec = files.rename(temp, target);
    if (ec) {
        files.remove(temp);
        return failed(ec);
    }
    files.syncFolder(target.parent_path());
    return SaveWay::Replaced;
}

Result<bool> writeNewFile(const fs::path &target, std::string_view bytes, const fs::path &like, FileLayer &files) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) return false;
    removeStaleTemporaries(target);
    fs::path temp;
    std::FILE *file = nullptr;
    for (unsigned n = 0; n < 100; ++n) {
        temp = temporaryNameFor(target, n);
        ec = files.createPrivate(temp, file);
        if (ec != std::errc::file_exists) break;
    }
    if (ec) return Status::failure(describeError(ec));
    // Owner and mode before the first byte: nobody else may open the file in between.
    files.copyPermissions(like, temp);
    ec = writeAll(files, file, bytes);
    if (!ec) ec = files.renameNew(temp, target);
    if (ec) {
        files.remove(temp);
        if (ec == std::errc::file_exists) return false;
        return Status::failure(describeError(ec));
    }
    files.syncFolder(target.parent_path());
    return true;
}

FileLock &FileLock::operator=(FileLock &&other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_); // closing lets go of the lock
#endif
    fd_ = -1;
}

Result<FileLock> lockFile(const fs::path &path, int waitMs) {
    FileLock lock;
#ifndef _WIN32
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        errno = 0;
        const int fd = ::open(path.string().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Status::failure(describeError(lastError()));
        lock.fd_ = fd; // closed by the lock in every case
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                // A file system without locks: nothing to wait for.
                if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return lock;
                return Status::failure(describeError(lastError()));
            }
            if (std::chrono::steady_clock::now() >= until)
                return Status::failure("another program is writing it (it stayed locked for " +
                                       std::to_string((waitMs + 999) / 1000) + " s)");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Still the file of that name? A save by rename meanwhile put a new one there.
        struct stat held {
        }, named{};
        if (fstat(fd, &held) == 0 && stat(path.string().c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return lock;
        lock = FileLock();
    }
#else
    (void)path;
    (void)waitMs;
    return lock;
#endif
}

} // namespace cbx
