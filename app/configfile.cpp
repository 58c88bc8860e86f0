#include "app/configfile.h"

#include <algorithm>

namespace cbx {

namespace {
bool readText(const Bytes &b, std::size_t at, std::size_t room, std::string &out) {
    if (at + 2 > b.size()) return false;
    const int count = readI16(b, at);
    if (count < 0 || static_cast<std::size_t>(count) > room) return false;
    auto text = readCountedText(b, at);
    if (!text) return false;
    out = std::move(*text);
    return true;
}

bool readFlag(const Bytes &b, std::size_t at, std::int16_t &out) {
    if (at + 2 > b.size()) return false;
    out = readI16(b, at);
    return true;
}
} // namespace

bool readConfig(const Bytes &bytes, EditorState &state, ConfigFields fields) {
    bool ok = true;
    ok &= readText(bytes, cfg::kTitle, cfg::kTitleRoom, state.songTitle);
    ok &= readText(bytes, cfg::kAuthor, cfg::kAuthorRoom, state.songAuthor);
    ok &= readFlag(bytes, cfg::kAutoRests, state.autoRests);
    ok &= readFlag(bytes, cfg::kShowSplash, state.showSplash);
    ok &= readText(bytes, cfg::kObjectName, cfg::kObjectNameRoom, state.objectName);
    if (fields == ConfigFields::All) {
        // The last field has no bound but the end of the file.
        ok &= readText(bytes, cfg::kBackground, bytes.size(), state.backgroundImage);
    }
    return ok;
}

Bytes patchConfig(Bytes old, const EditorState &state) {
    writeCountedText(old, cfg::kTitle, state.songTitle);
    writeCountedText(old, cfg::kAuthor, state.songAuthor);
    writeI16(old, cfg::kAutoRests, state.autoRests);
    writeI16(old, cfg::kShowSplash, state.showSplash);
    writeCountedText(old, cfg::kObjectName, state.objectName);
    writeCountedText(old, cfg::kBackground, state.backgroundImage);
    return old;
}

ConfigRead loadConfigFile(const std::filesystem::path &path, EditorState &state,
                          ConfigFields fields) {
    ConfigRead result;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) {
        result.missing = true;
        return result;
    }
    auto bytes = readFile(path, result.error);
    if (!bytes) {
        result.damaged = true;
        return result;
    }
    result.damaged = !readConfig(*bytes, state, fields);
    return result;
}

bool saveConfigFile(const std::filesystem::path &path, const EditorState &state,
                    std::error_code &error, FileLayer &files) {
    Bytes old;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        auto bytes = readFile(path, error);
        // Writing over a file we could not read would lose its unwritten bytes.
        if (!bytes) return false;
        old = std::move(*bytes);
    }
    return writeFileInPlace(path, patchConfig(std::move(old), state), error, files);
}

std::int16_t checkToFlag(int check, std::int16_t flag) {
    if (check == 1) return kTrue;
    if (check == 0) return kFalse;
    return flag;
}

int flagToCheck(std::int16_t flag, int check) {
    if (flag == kTrue) return 1;
    if (flag == kFalse) return 0;
    return check;
}

std::vector<std::string> listBackgrounds(const std::filesystem::path &folder) {
    return listBackgrounds(std::vector<std::filesystem::path>{folder});
}

std::vector<std::string> listBackgrounds(const std::vector<std::filesystem::path> &folders) {
    std::vector<std::string> names;
    for (const auto &folder : folders) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code fileError;
            if (!it->is_regular_file(fileError)) continue;
            const std::string name = it->path().filename().string();
            if (name.empty() || name.front() == '.') continue;
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.insert(names.begin(), kNoBackground);
    return names;
}

bool isPlainFileName(const std::string &name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace cbx
