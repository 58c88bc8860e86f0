#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace cbx {

// The application folder and the fixed names inside it. Names are written as the program
// writes them ("\sound\", "\help\help.html", "/preview.tmp"); either slash works.
class AppPaths {
public:
    explicit AppPaths(std::filesystem::path root) : root_(std::move(root)) {}
    // The folder of the running executable.
    static AppPaths ofExecutable(const char *argv0);

    const std::filesystem::path &root() const { return root_; }
    std::filesystem::path file(std::string_view relative) const;
    // A companion program of the folder: "preview" becomes "preview.exe" on Windows.
    std::filesystem::path program(std::string_view name) const;

    std::filesystem::path soundFile(const std::string &soundName) const {
        return file("\\sound\\" + soundName + ".wav");
    }

private:
    std::filesystem::path root_;
};

} // namespace cbx
