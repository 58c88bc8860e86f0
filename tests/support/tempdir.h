/*
 * Creates a randomly named folder under the system's temporary directory and deletes its tree when
 * the object goes out of scope.
 */
#pragma once
// A throw-away folder for one test, removed with everything in it.

#include <filesystem>
#include <random>
#include <string>

namespace cbx::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ =
            std::filesystem::temp_directory_path() / ("cbx-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // Passing `ec` keeps a failed removal from throwing, which in a destructor would end the
        // test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace cbx::test
