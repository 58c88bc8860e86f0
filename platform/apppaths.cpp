#include "platform/apppaths.h"

#include <system_error>

namespace cbx {

AppPaths AppPaths::ofExecutable(const char *argv0) {
    std::error_code ec;
#ifdef __linux__
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return AppPaths(self.parent_path());
#endif
    auto p = std::filesystem::absolute(argv0 ? argv0 : ".", ec);
    return AppPaths(p.parent_path());
}

std::filesystem::path AppPaths::file(std::string_view relative) const {
    std::filesystem::path result = root_;
    std::string part;
    for (char c : relative) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) result /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) result /= part;
    return result;
}

std::filesystem::path AppPaths::program(std::string_view name) const {
    std::string file(name);
#ifdef _WIN32
    file += ".exe";
#endif
    return root_ / file;
}

} // namespace cbx
