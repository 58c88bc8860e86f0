/*
 * Turns 16-bit samples into mono PCM WAV files and reads PCM WAV files back. A writer is used in
 * the order open, append as often as needed, close: open puts down a header with zero sizes,
 * append adds samples and counts their bytes, and close fills in the sizes. The bytes normally go
 * to a temporary file that close renames over the target; where the folder refuses new files but
 * the target exists, they gather in memory until close. A failed append is remembered in failed_
 * and makes close fail.
 */
#include "zzt/music/wav.h"

#include "common/bytes.h"
#include "common/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace cbx::music {

namespace {

// The RIFF size counts what follows its own first 8 bytes: 36 more header bytes and the samples.
// For 1,000 samples dataBytes is 2,000 and the field holds 2,036. The header is 44 bytes long
// whatever the sizes, which lets close() write the final one exactly over the first.
Bytes header(int sampleRate, std::uint32_t dataBytes) {
    Bytes h;
    ByteWriter w(h);
    w.text("RIFF");
    w.u32(36 + dataBytes);
    w.text("WAVEfmt ");
    w.u32(16);
    w.u16(1); // PCM
    w.u16(1); // mono
    w.u32(static_cast<std::uint32_t>(sampleRate));
    w.u32(static_cast<std::uint32_t>(sampleRate) * 2);
    w.u16(2);
    w.u16(16);
    w.text("data");
    w.u32(dataBytes);
    return h;
}

} // namespace

// A temporary name still set here means close() did not finish, so the partial file is removed. It
// is closed first, since some platforms refuse to delete an open file.
WavWriter::~WavWriter() {
    if (file_) std::fclose(file_);
    if (!temporary_.empty()) files_->remove(temporary_);
}

Status WavWriter::open(const std::filesystem::path &path, int sampleRate, FileLayer &files) {
    files_ = &files;
    std::error_code ec;
    // Through a symbolic link to the file it names: a rename over the link would replace it.
    target_ = path;
    if (std::filesystem::is_symlink(path, ec)) {
        const auto real = std::filesystem::canonical(path, ec);
        if (!ec) target_ = real;
    }
    const bool exists = std::filesystem::is_regular_file(target_, ec);
    // A file that may not be written stays so: the rename would get round it.
    if (exists) {
        if (const auto refused = files.checkWritable(target_))
            return Status::failure("Cannot write " + path.string() + ": " + describeError(refused) +
                                   "; the old file is unchanged");
    }
    removeStaleTemporaries(target_);
    inPlace_ = false;
    whole_.clear();
    for (unsigned n = 0; n < 100; ++n) {
        temporary_ = temporaryNameFor(target_, n);
        ec = files.createNew(temporary_, file_);
        if (ec != std::errc::file_exists) break;
    }
    if (ec) {
        temporary_.clear();
        file_ = nullptr;
        // A folder that takes no new file: the sound is kept until close(), which writes it
        // over the file in place once the room for it is reserved.
        if (ec != std::errc::permission_denied || !exists)
            return Status::failure("Cannot create " + path.string() + ": " + describeError(ec));
        inPlace_ = true;
    }
    const Bytes h = header(sampleRate, 0);
    failed_ = !put(h.data(), h.size());
    dataBytes_ = 0;
    sampleRate_ = sampleRate;
    if (failed_) return Status::failure("Cannot write the sound file: " + std::string(std::strerror(errno)));
    return {};
}

bool WavWriter::put(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return true;
    if (inPlace_) {
        try {
            whole_.insert(whole_.end(), data, data + size);
        } catch (const std::bad_alloc &) {
            errno = ENOMEM;
            return false;
        }
        return true;
    }
    return std::fwrite(data, 1, size, file_) == size;
}

bool WavWriter::append(const std::int16_t *samples, std::size_t count) {
    if ((!file_ && !inPlace_) || failed_) return false;
    buffer_.clear();
    ByteWriter w(buffer_);
    w.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) w.i16(samples[i]);
    if (!put(buffer_.data(), buffer_.size())) failed_ = true;
    dataBytes_ += static_cast<std::uint32_t>(buffer_.size());
    return !failed_;
}

Status WavWriter::close() {
    if (inPlace_) {
        inPlace_ = false;
        if (failed_) return Status::failure("Cannot write the sound file: " + std::string(std::strerror(errno)));
        const Bytes h = header(sampleRate_, dataBytes_);
        std::copy(h.begin(), h.end(), whole_.begin());
        const Status written = writeInPlace(target_, asChars(whole_), true, *files_);
        whole_ = Bytes();
        if (!written) return Status::failure("Cannot write the sound file: " + written.message());
        return {};
    }
    if (!file_) return Status::failure("Cannot write the sound file: it is not open");
    const Bytes h = header(sampleRate_, dataBytes_);
    if (!failed_ && (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size()))
        failed_ = true;
    FileLayer &files = *files_;
    // The rename below happens only if the sync and the close both succeeded, so a sound that
    // failed to reach the disk does not replace the old file.
    std::error_code ec = failed_ ? std::error_code(errno ? errno : EIO, std::generic_category()) : files.sync(file_);
    const std::error_code closed = files.close(file_);
    file_ = nullptr;
    if (!ec) ec = closed;
    if (!ec && !temporary_.empty()) {
        // The rename brings the temporary file's own permissions with it, so those of the old file
        // are copied over beforehand.
        if (std::filesystem::exists(target_)) files.copyPermissions(target_, temporary_);
        ec = files.rename(temporary_, target_);
    }
    if (!temporary_.empty()) {
        if (ec) files.remove(temporary_);
        temporary_.clear();
    }
    failed_ = failed_ || ec;
    if (failed_) return Status::failure("Cannot write the sound file: " + describeError(ec));
    return {};
}

Status writeWav(const std::filesystem::path &path, const std::vector<std::int16_t> &samples, int sampleRate,
                FileLayer &files) {
    WavWriter w;
    if (Status opened = w.open(path, sampleRate, files); !opened) return opened;
    w.append(samples.data(), samples.size());
    return w.close();
}

Result<WavData> readWav(const std::filesystem::path &path) {
    auto bytes = readFile(path, kMaxWavBytes);
    if (!bytes) return Status::failure("Cannot read " + path.string() + ": " + bytes.message());
    const Bytes &b = *bytes;
    ByteReader r(b);
    const std::string riff = r.text(4);
    r.skip(4);
    if (b.size() < 12 || riff != "RIFF" || r.text(4) != "WAVE")
        return Status::failure(path.string() + " is not a WAV file");
    WavData wav;
    bool haveFormat = false;
    while (r.has(8)) {
        const std::string id = r.text(4);
        const std::uint32_t size = r.u32();
        const std::size_t body = r.pos();
        // A chunk that claims more bytes than remain ends the search, so a data chunk cut short is
        // refused, not read in part.
        if (size > r.left()) break;
        if (id == "fmt " && size >= 16) {
            if (r.u16() != 1) return Status::failure(path.string() + " is not plain PCM");
            wav.channels = r.u16();
            wav.sampleRate = static_cast<int>(r.u32());
            // Passes over the byte rate (4) and the block size (2); with the 8 bytes read before
            // and the 2 after, that makes the 16 checked for above.
            r.skip(6);
            wav.bitsPerSample = r.u16();
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            if (wav.bitsPerSample == 16) {
                wav.samples.reserve(size / 2);
                // Channels stay interleaved as in the file. An odd last byte is dropped: a size of
                // 5 gives 2 samples.
                for (std::size_t i = 0; i + 1 < size; i += 2) wav.samples.push_back(r.i16());
            }
            return wav;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6. Counting from body also
        // passes whatever was left unread, such as the rest of a longer format chunk.
        r.seek(body + size + (size & 1));
    }
    return Status::failure(path.string() + " has no sound data");
}

} // namespace cbx::music
