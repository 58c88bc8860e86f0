#pragma once
// A small disk of its own for a test of a full disk: a tmpfs mounted in a throw-away
// folder (root only; elsewhere mounted() is false and why() says so).

#include "tempdir.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace cbx::test {

#ifndef _WIN32
// A small disk of its own: a tmpfs mounted in a throw-away folder, for as long as the test.
class SmallDisk {
public:
    explicit SmallDisk(const char *size) {
        if (geteuid() != 0) {
            why_ = "only root may mount the small disk";
            return;
        }
        const std::string options = std::string("size=") + size;
        if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string &why() const { return why_; }
    std::filesystem::path operator/(const std::string &name) const { return dir_ / name; }
    // Takes every free byte.
    void fill() const {
        std::FILE *f = std::fopen((dir_ / "filler").string().c_str(), "wb");
        const std::string block(4096, 'f');
        while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {}
        std::string byte(1, 'f');
        while (f && std::fwrite(byte.data(), 1, 1, f) == 1 && std::fflush(f) == 0) {}
        if (f) std::fclose(f);
    }
    // Takes every free byte but about `bytes` (the disk counts in whole pages).
    void leaveFree(std::uintmax_t bytes) const {
        fill();
        const std::filesystem::path filler = dir_ / "filler";
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(filler, ec);
        if (!ec) std::filesystem::resize_file(filler, size > bytes ? size - bytes : 0, ec);
    }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};
#endif

} // namespace cbx::test
