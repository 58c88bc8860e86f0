/*
 * Reads and writes the preferences file, whose fields sit at fixed offsets, and lists the
 * background pictures to choose from. Loading fills an EditorState field by field. Saving reads
 * the old file first and patches the known fields into it, so bytes outside them survive. A
 * missing file is no error in either direction.
 */
#include "app/configfile.h"

#include "common/fileio.h"

#include <algorithm>

namespace cbx {

namespace {
bool readText(const Bytes &b, std::size_t at, std::size_t room, std::string &out) {
    ByteReader in(b, at);
    if (!in.has(2)) return false;
    const int count = in.i16();
    if (count < 0 || static_cast<std::size_t>(count) > room) return false;
    // The count was read ahead to test it against the room: with room for 20, a count of 25 is
    // refused. countedText reads the count itself, so the reader has to go back to the start of
    // the field. `out` changes only on success.
    in.seek(at);
    auto text = in.countedText();
    if (!text) return false;
    out = std::move(*text);
    return true;
}

bool readFlag(const Bytes &b, std::size_t at, std::int16_t &out) {
    ByteReader in(b, at);
    if (!in.has(2)) return false;
    out = in.i16();
    return true;
}
} // namespace

Status readConfig(const Bytes &bytes, EditorState &state, ConfigFields fields) {
    // `&=` doesn't short-circuit, so each field is tried even after one has failed. A damaged
    // title still lets the author and flags load, and the state keeps its earlier value for the
    // damaged field.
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
    if (!ok) return Status::failure("some of its fields are damaged");
    return {};
}

Bytes patchConfig(Bytes old, const EditorState &state) {
    // The writer works on `old` itself, which is why `old` is returned.
    ByteWriter w(old, cfg::kTitle);
    w.countedText(state.songTitle);
    w.seek(cfg::kAuthor);
    w.countedText(state.songAuthor);
    w.seek(cfg::kAutoRests);
    w.i16(state.autoRests);
    w.seek(cfg::kShowSplash);
    w.i16(state.showSplash);
    w.seek(cfg::kObjectName);
    w.countedText(state.objectName);
    w.seek(cfg::kBackground);
    w.countedText(state.backgroundImage);
    return old;
}

Status loadConfigFile(const std::filesystem::path &path, EditorState &state, ConfigFields fields) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) return {}; // first run: the defaults, silently
    auto bytes = readFile(path, cfg::kMaxFileBytes);
    if (!bytes) return bytes.status();
    return readConfig(*bytes, state, fields);
}

Status saveConfigFile(const std::filesystem::path &path, const EditorState &state, FileLayer &files) {
    // Stays empty when there is no file yet, so patchConfig builds the contents from nothing.
    Bytes old;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        auto bytes = readFile(path, cfg::kMaxFileBytes);
        // Writing over a file we could not read would lose its unwritten bytes.
        if (!bytes) return bytes.status();
        old = std::move(*bytes);
    }
    return writeFileInPlace(path, patchConfig(std::move(old), state), files);
}

// A check value other than 0 or 1 leaves the flag as it was, and flagToCheck does the same the
// other way round.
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
        // A folder that can't be opened sets ec and ends its own loop; the remaining folders are
        // still listed.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fileError;
            if (!it->is_regular_file(fileError)) continue;
            const std::string name = it->path().filename().string();
            if (name.empty() || name.front() == '.') continue;
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    // unique removes only neighbours, so the sort must come first. The "none" entry goes in
    // afterwards to stay on top: b.jpg and a.jpg in one folder and a.jpg in another give
    // kNoBackground, a.jpg, b.jpg.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.insert(names.begin(), kNoBackground);
    return names;
}

bool isPlainFileName(const std::string &name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Both kinds of slash are refused on every platform, so a name can't lead into another folder.
    return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace cbx
