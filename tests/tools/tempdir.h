/*
 * Makes a randomly named folder under the system's temporary directory and removes it with
 * everything in it on destruction; copying is deleted so that two objects never own the same
 * folder.
 */
#pragma once
// A throw-away folder for one test.

#include <filesystem>
#include <random>
#include <string>

namespace cbx::fakes {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("cbx-tools-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace cbx::fakes
