#include "common/safewrite.h"

#include "common/bytes.h"
#include "common/fileio.h"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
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

std::error_code SystemFileLayer::openExisting(const fs::path &path, bool empty, std::FILE *&file) {
    errno = 0;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
    file = std::fopen(path.string().c_str(), empty ? "wb" : "r+b");
    return file ? std::error_code() : lastError();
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
    if (access(path.string().c_str(), W_OK) == 0) return {};
#endif
    return lastError();
}

void SystemFileLayer::copyPermissions(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    const auto status = fs::status(from, ec);
    if (!ec) fs::permissions(to, status.permissions(), fs::perm_options::replace, ec);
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

fs::path temporaryNameFor(const fs::path &target, unsigned n) {
    return target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(processNumber()) + "-" + std::to_string(n) + ".tmp");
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
} // namespace

Result<SaveWay> writeFileSafely(const fs::path &requested, std::string_view bytes, WriteForm form,
                                FileLayer &files) {
    auto failed = [](const std::error_code &why) { return Status::failure(describeError(why)); };
    const fs::path target = realTarget(requested);
    std::error_code ec;
    const bool exists = fs::exists(target, ec);

    // A file that may not be written today stays so: the rename would get round it.
    if (exists) {
        if (fs::is_directory(target, ec)) return failed(std::make_error_code(std::errc::is_a_directory));
        if (const auto refused = files.checkWritable(target)) return failed(refused);
    }

    std::string content(bytes);
    if (form == WriteForm::OverOld && exists) {
        // The callers have read the former file within their format's bounds already;
        // this bound only keeps a file that grew meanwhile from taking the memory.
        constexpr std::size_t kMaxOld = std::size_t{64} << 20;
        auto old = readFile(target, kMaxOld);
        if (!old) return old.status();
        if (old->size() > content.size())
            content.append(reinterpret_cast<const char *>(old->data()) + content.size(), old->size() - content.size());
    }

    fs::path temp;
    std::FILE *file = nullptr;
    for (unsigned n = 0; n < 100; ++n) {
        temp = temporaryNameFor(target, n);
        ec = files.createNew(temp, file);
        if (ec != std::errc::file_exists) break;
    }
    if (ec) {
        if (!exists || !folderRefusesNewFiles(ec)) return failed(ec);
        // The folder takes no new file, but the file itself can be written: in place.
        if ((ec = files.openExisting(target, form == WriteForm::Whole, file))) return failed(ec);
        if ((ec = writeAll(files, file, content))) return failed(ec);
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

} // namespace cbx
