/*
 * Reads whole files under a size limit and hands writes to writeFileSafely, the two write
 * functions differing in the WriteForm they pass. Failures start as errno or an error_code, become
 * a short reason in describeError and travel in a Status; aboutFile adds the path.
 */
#include "common/fileio.h"

#include "common/ascii.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace cbx {

namespace {
// An errno of 0 would make an error_code that means success, so EIO stands in for it. Callers
// clear errno beforehand, or an older failure would be reported.
std::error_code lastError() { return std::error_code(errno ? errno : EIO, std::generic_category()); }

Status lastFailure() { return Status::failure(describeError(lastError())); }

struct Closer {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// Drops how the save was done (replaced or in place) and keeps only whether it worked and why not.
Status statusOf(const Result<SaveWay> &saved) { return saved ? Status() : saved.status(); }
} // namespace

Result<Bytes> readFile(const std::filesystem::path &path, std::size_t maxBytes) {
    errno = 0;
    File f(std::fopen(path.string().c_str(), "rb"));
    if (!f) return lastFailure();
    const Status tooLarge = Status::failure("it is larger than " + describeSize(maxBytes));
    // An ordinary file says its size: one block of exactly that (plus one byte, to see a
    // file that grew). Devices and pipes do not: blocks that double, up to the limit.
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, ec) : 0;
    if (regular && !ec && size > maxBytes) return tooLarge;
    std::size_t block = regular && !ec ? static_cast<std::size_t>(size) + 1 : std::size_t{64} << 10;
    Bytes bytes;
    try {
        for (;;) {
            // One byte beyond the limit is allowed in, as proof that the file is too long: with a
            // limit of 100, a 100-byte file ends in a short read, while the 101st byte gets it
            // refused below.
            const std::size_t want = std::min(block, maxBytes + 1 - bytes.size());
            const std::size_t at = bytes.size();
            bytes.resize(at + want);
            errno = 0;
            const std::size_t got = std::fread(bytes.data() + at, 1, want, f.get());
            bytes.resize(at + got);
            if (got < want) {
                // A short read means either the end or an error, and only ferror tells them apart.
                if (std::ferror(f.get())) return lastFailure();
                break; // the end of the file
            }
            if (bytes.size() > maxBytes) return tooLarge;
            // Without a known size the reads are 64, 64, 128, 256 KiB and so on, each as large as
            // what is already held.
            block = std::max(block, bytes.size());
        }
    } catch (const std::bad_alloc &) {
        return Status::failure("there is not enough memory to read it");
    }
    return bytes;
}

Status writeFileInPlace(const std::filesystem::path &path, const Bytes &bytes, FileLayer &files) {
    return statusOf(writeFileSafely(path, asChars(bytes), WriteForm::OverOld, files));
}

Status writeFileTruncated(const std::filesystem::path &path, std::string_view bytes, FileLayer &files) {
    return statusOf(writeFileSafely(path, bytes, WriteForm::Whole, files));
}

std::string aboutFile(const std::filesystem::path &path, const std::string &message) {
    const std::string name = path.string();
    if (!name.empty() && message.find(name) != std::string::npos) return message;
    return name + ": " + message;
}

std::string describeError(const std::error_code &error) {
    if (!error) return "unknown error";
    std::string text = error.message();
    if (!text.empty()) text[0] = asciiLower(text[0]);
    return text;
}

std::string describeSize(std::size_t bytes) {
    // Only exact multiples get the larger unit, so no figure is rounded: 65536 is "64 KiB", but
    // 1536 stays "1536 bytes".
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (std::size_t{1} << 10) && bytes % (std::size_t{1} << 10) == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace cbx
