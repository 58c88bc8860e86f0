/*
 * Turns settings between text lines and typed values, and keeps them in a store that shares its
 * file with other running copies. Reading takes each line through findSetting, readValue and
 * checkSetting; writing goes back through writeValue. The store holds only values that were read
 * or set, and its getters fall back on the table's defaults for the rest. set() notes the changed
 * names, and save() rereads the file, lays just those over it and adopts the result. Call load()
 * before set(), since loading drops unsaved changes.
 */
#include "platform/settings.h"

#include "common/fileio.h"
#include "platform/apppaths.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace cbx {

namespace {
// Far more than every setting at its longest.
constexpr std::size_t kMostFileBytes = 4 << 20;

// parseSettings skips this line by comparing it whole. After a change of wording, the heading in
// existing files would be kept as a user's note and written again below the settings.
constexpr std::string_view kHeading =
    "# Cantobox's settings, one \"name = value\" a line (a value it cannot use is taken at its default)";

// The result points into the caller's text and lives no longer than it. Stripping \r lets files
// with Windows line ends read the same.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Control characters are escaped because parseSettings splits at newlines before it looks at
// quotes: a raw newline in a text would break its line in two. Bytes from 0x80 up pass unchanged,
// so UTF-8 stays readable in the file.
std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes of UTF-8 letters are negative and would pass the test below
        // 0x20; the cast prevents that.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                // Room for the backslash, the x, two digits and the closing NUL.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One quoted text from the start of `in`, which it leaves after the closing quote.
std::optional<std::string> readQuoted(std::string_view &in) {
    // On failure `in` is left as it was; only a complete text moves it.
    if (in.empty() || in.front() != '"') return std::nullopt;
    std::string out;
    std::size_t i = 1;
    for (; i < in.size() && in[i] != '"'; ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // Stepping past the backslash here keeps an escaped quote from being seen by the loop's
        // condition as the end of the text.
        if (++i == in.size()) return std::nullopt;
        switch (in[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Both digits must be present. In "\x41" i stands at 2 on the x, the digits 4 and 1
            // give 65, and i moves to 4 so that the loop's step lands on the closing quote.
            if (i + 2 >= in.size()) return std::nullopt;
            const int high = hexDigit(in[i + 1]), low = hexDigit(in[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    if (i == in.size()) return std::nullopt; // no closing quote
    in.remove_prefix(i + 1);
    return out;
}

// A text as written ("quoted"), or as a user may type it: the bare rest of the line.
std::optional<std::string> readText(std::string_view in) {
    // Bare text is taken literally, backslashes included, so a typed C:\Games needs no escapes.
    // Nothing after the equals sign is an empty text.
    if (in.empty() || in.front() != '"') return std::string(in);
    auto text = readQuoted(in);
    // Anything but blanks after the closing quote makes the whole value unreadable, rather than
    // dropping the rest unnoticed.
    if (!text || !trimmed(in).empty()) return std::nullopt;
    return text;
}

// Items must be quoted, unlike a single text, as a bare name could hold a comma. An empty line
// part is a list of no items, while "" is one empty item.
std::optional<std::vector<std::string>> readTexts(std::string_view in) {
    std::vector<std::string> items;
    in = trimmed(in);
    while (!in.empty()) {
        auto item = readQuoted(in);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
        in = trimmed(in);
        if (in.empty()) break;
        if (in.front() != ',') return std::nullopt;
        in = trimmed(in.substr(1));
        if (in.empty()) return std::nullopt; // a trailing comma
    }
    return items;
}

// Judges only whether the text has the form of the setting's type; bounds and lengths are left to
// checkSetting.
std::optional<SettingValue> readValue(const Setting &s, std::string_view in) {
    switch (s.type) {
    case SettingType::Flag:
        if (in == "true") return SettingValue(true);
        if (in == "false") return SettingValue(false);
        return std::nullopt;
    case SettingType::Whole: {
        long long n = 0;
        // The number must fill the whole text, so 12px and 3.5 are refused, as is one too large
        // for long long.
        const auto [end, error] = std::from_chars(in.data(), in.data() + in.size(), n);
        if (error != std::errc() || end != in.data() + in.size()) return std::nullopt;
        return SettingValue(n);
    }
    case SettingType::Real: {
        double x = 0;
        // This also reads inf and nan, which checkSetting then refuses. It ignores the locale, so
        // the decimal sign is a point on every system.
        const auto [end, error] = std::from_chars(in.data(), in.data() + in.size(), x);
        if (error != std::errc() || end != in.data() + in.size()) return std::nullopt;
        return SettingValue(x);
    }
    case SettingType::Text:
        if (auto text = readText(in)) return SettingValue(std::move(*text));
        return std::nullopt;
    case SettingType::TextList:
        if (auto items = readTexts(in)) return SettingValue(std::move(*items));
        return std::nullopt;
    }
    return std::nullopt;
}

// The form follows the type the variant holds, and must stay readable by readValue for the same
// type.
std::string writeValue(const SettingValue &value) {
    struct Writer {
        std::string operator()(bool on) const { return on ? "true" : "false"; }
        std::string operator()(long long n) const { return std::to_string(n); }
        std::string operator()(double x) const {
            char buffer[32];
            // Gives the shortest digits that read back as the same double, such as 0.25 or 4. No
            // NUL is written, so the end comes from result.ptr.
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
            return std::string(buffer, result.ptr);
        }
        std::string operator()(const std::string &text) const { return quoted(text); }
        std::string operator()(const std::vector<std::string> &items) const {
            std::string out;
            // A quoted item has at least its two quotes, so `out` is empty only before the first
            // one, even when that item is an empty text.
            for (const std::string &item : items) out += (out.empty() ? "" : ", ") + quoted(item);
            return out;
        }
    };
    return std::visit(Writer{}, value);
}

std::string boundsText(const Setting &s) {
    auto number = [](double x) { return writeValue(SettingValue(x)); };
    return number(s.least) + " to " + number(s.most);
}

// Must agree with what the typed getters return for a missing value, because set() uses it to
// decide whether anything changed.
SettingValue defaultOf(const Setting &s) {
    switch (s.type) {
    case SettingType::Flag: return s.byDefault != 0;
    case SettingType::Whole: return static_cast<long long>(s.byDefault);
    case SettingType::Real: return s.byDefault;
    case SettingType::Text: return std::string();
    case SettingType::TextList: return std::vector<std::string>();
    }
    return false;
}

bool holdsNul(const std::string &text) { return text.find('\0') != std::string::npos; }
} // namespace

const Setting *findSetting(std::string_view name) {
    for (const Setting *s : setting::kAll)
        if (s->name == name) return s;
    return nullptr;
}

// Values reach the store only through this check, so each one has the type of its row and the
// getters' std::get finds what it expects. A wrong type leaves the switch for the failure at the
// end.
Result<SettingValue> checkSetting(const Setting &s, SettingValue value) {
    const std::string name(s.name);
    switch (s.type) {
    case SettingType::Flag:
        if (std::holds_alternative<bool>(value)) return value;
        break;
    case SettingType::Whole:
        if (const auto *n = std::get_if<long long>(&value)) {
            if (*n < s.least || *n > s.most)
                return Status::failure("The setting " + name + " is " + std::to_string(*n) + ", outside " +
                                       boundsText(s) + ".");
            return value;
        }
        break;
    case SettingType::Real:
        if (const auto *x = std::get_if<double>(&value)) {
            // NaN compares false with both bounds and would slip through without the isfinite
            // test.
            if (!std::isfinite(*x) || *x < s.least || *x > s.most)
                return Status::failure("The setting " + name + " is " + writeValue(value) + ", outside " +
                                       boundsText(s) + ".");
            return value;
        }
        break;
    case SettingType::Text:
        if (const auto *text = std::get_if<std::string>(&value)) {
            if (text->size() > s.longest || holdsNul(*text))
                return Status::failure("The setting " + name + " holds a text longer than " +
                                       std::to_string(s.longest) + " bytes, or a NUL.");
            return value;
        }
        break;
    case SettingType::TextList:
        if (const auto *items = std::get_if<std::vector<std::string>>(&value)) {
            if (items->size() > s.items)
                return Status::failure("The setting " + name + " holds more than " + std::to_string(s.items) +
                                       " names.");
            for (const std::string &item : *items)
                if (item.size() > s.longest || holdsNul(item))
                    return Status::failure("The setting " + name + " holds a name longer than " +
                                           std::to_string(s.longest) + " bytes, or a NUL.");
            return value;
        }
        break;
    }
    return Status::failure("The setting " + name + " has a value of the wrong kind.");
}

// When a name occurs more than once, its last line decides.
SettingsText parseSettings(std::string_view text) {
    SettingsText out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank lines are not kept, so they are gone after the next save.
        const std::string_view line = trimmed(raw);
        // Our own heading comes back with every write.
        if (line.empty() || line == kHeading) continue;
        // Tested before looking for an equals sign, so a setting commented out with # stays a
        // note.
        if (line.front() == '#') {
            out.unknown.emplace_back(raw);
            continue;
        }
        const auto equals = line.find('=');
        // Only the first equals sign splits the line; a value may hold more of them.
        const Setting *s = equals == std::string_view::npos ? nullptr : findSetting(trimmed(line.substr(0, equals)));
        if (!s) {
            out.unknown.emplace_back(raw);
            continue;
        }
        const std::string name(s->name);
        const std::string_view written = trimmed(line.substr(equals + 1));
        auto value = readValue(*s, written);
        if (!value) {
            out.problems.push_back("The setting " + name + " cannot be read (\"" + std::string(written) +
                                   "\"): its default is used.");
            // Removes what an earlier line of the same name gave, so that the default holds as the
            // message says. The unusable line is not kept either, and the next save drops it.
            out.values.erase(name);
            continue;
        }
        auto checked = checkSetting(*s, std::move(*value));
        if (!checked) {
            // Cuts the message's full stop to carry the sentence on: "... is 50, outside 90 to
            // 900." becomes "... 90 to 900: its default is used." Messages of checkSetting must
            // therefore end in one character of punctuation.
            out.problems.push_back(checked.status().message().substr(0, checked.status().message().size() - 1) +
                                   ": its default is used.");
            out.values.erase(name);
            continue;
        }
        out.values[name] = std::move(*checked);
    }
    return out;
}

// Settings without a value are left out, so they follow the table if a default changes there.
// Unknown lines end up below the settings, in their old order.
std::string formatSettings(const SettingsText &settings) {
    std::string out = std::string(kHeading) + "\n";
    for (const Setting *s : setting::kAll)
        if (auto it = settings.values.find(s->name); it != settings.values.end())
            out += std::string(s->name) + " = " + writeValue(it->second) + "\n";
    for (const std::string &line : settings.unknown) out += line + "\n";
    return out;
}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

bool SettingsStore::fileExists() const {
    std::error_code ec;
    return !file_.empty() && std::filesystem::exists(file_, ec);
}

Status SettingsStore::load() {
    // Everything is cleared before reading, so after a failure the getters give defaults, not
    // values of an earlier load.
    problems_.clear();
    changed_.clear();
    kept_ = {};
    std::error_code ec;
    // Only a file known to be missing counts as success; if its existence cannot be determined,
    // reading goes ahead and reports the error.
    if (file_.empty() || (!std::filesystem::exists(file_, ec) && !ec)) return {};
    auto bytes = readFile(file_, kMostFileBytes);
    if (!bytes) return Status::failure(aboutFile(file_, bytes.status().message()));
    kept_ = parseSettings(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
    // Kept apart from kept_, which save() replaces, so the problems found at loading outlast a
    // save.
    problems_ = std::move(kept_.problems);
    kept_.problems.clear();
    return {};
}

// Null means no value is stored and the default applies. The pointer is good only until the next
// load or save replaces the map.
const SettingValue *SettingsStore::value(const Setting &s) const {
    const auto it = kept_.values.find(s.name);
    return it == kept_.values.end() ? nullptr : &it->second;
}

bool SettingsStore::flag(const Setting &s) const {
    const SettingValue *v = value(s);
    // The caller must use the getter that fits the row's type: std::get throws on another one.
    return v ? std::get<bool>(*v) : s.byDefault != 0;
}

int SettingsStore::whole(const Setting &s) const {
    const SettingValue *v = value(s);
    return static_cast<int>(v ? std::get<long long>(*v) : static_cast<long long>(s.byDefault));
}

double SettingsStore::real(const Setting &s) const {
    const SettingValue *v = value(s);
    return v ? std::get<double>(*v) : s.byDefault;
}

std::string SettingsStore::text(const Setting &s) const {
    const SettingValue *v = value(s);
    return v ? std::get<std::string>(*v) : std::string();
}

std::vector<std::string> SettingsStore::texts(const Setting &s) const {
    const SettingValue *v = value(s);
    return v ? std::get<std::vector<std::string>>(*v) : std::vector<std::string>();
}

bool SettingsStore::set(const Setting &s, SettingValue wanted) {
    // Numbers are brought within their bounds; texts are never cut.
    if (auto *n = std::get_if<long long>(&wanted))
        *n = std::clamp(*n, static_cast<long long>(s.least), static_cast<long long>(s.most));
    // Clamping cannot bring NaN within bounds, so it becomes the default, and so does infinity,
    // rather than the nearest bound.
    if (auto *x = std::get_if<double>(&wanted)) *x = std::isfinite(*x) ? std::clamp(*x, s.least, s.most) : s.byDefault;
    auto checked = checkSetting(s, std::move(wanted));
    if (!checked) return false;
    const SettingValue *now = value(s);
    // With no stored value the comparison is with the default: setting roll/height to 230 in a
    // fresh store changes nothing and leaves nothing to save.
    if (now ? *now == *checked : defaultOf(s) == *checked) return false;
    kept_.values[std::string(s.name)] = std::move(*checked);
    changed_.insert(std::string(s.name));
    return true;
}

Status SettingsStore::save(FileLayer &files) {
    // A store in memory has nowhere to write; its values stay and merely stop counting as unsaved.
    if (file_.empty()) {
        changed_.clear();
        return {};
    }
    std::error_code ec;
    if (!AppPaths::makeFolder(file_.parent_path(), ec))
        return Status::failure("The settings could not be saved in " + file_.string() + ": " + describeError(ec) + ".");
    // What the file holds now, with ours over it. Another copy of the program saving at the
    // same time waits, then reads what this one wrote (a lock that cannot be had, say on a
    // file system without locks, does not hold the save).
    SettingsText merged;
    // Declared outside the block so that it lives until the function returns, past the write as
    // well as the read.
    FileLock lock;
    if (std::filesystem::exists(file_, ec)) {
        if (auto locked = lockFile(file_, 2000)) lock = std::move(*locked);
        auto bytes = readFile(file_, kMostFileBytes);
        // Writing on without the file's contents would lose the other settings in it. Failing here
        // leaves changed_ filled, so a later save tries again.
        if (!bytes)
            return Status::failure("The settings could not be saved in " + file_.string() + ": " +
                                   bytes.status().message() + ".");
        merged = parseSettings(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
        merged.problems.clear();
    }
    // If another copy wrote roll/zoom = 8 while roll/height was set to 300 here, both survive.
    // at() finds every name, as set() stores the value before noting its name.
    for (const std::string &name : changed_) merged.values[name] = kept_.values.at(name);
    const Result<SaveWay> written = writeFileSafely(file_, formatSettings(merged), WriteForm::Whole, files);
    if (!written)
        return Status::failure("The settings could not be saved in " + file_.string() + ": " +
                               written.status().message() + ".");
    // Done only after a successful write. From here the getters also return what other copies had
    // saved.
    kept_ = std::move(merged);
    changed_.clear();
    return {};
}

Status SettingsStore::keep(const Setting &s, SettingValue wanted, FileLayer &files) {
    // An unchanged value still leads to a save when earlier changes are pending, which retries one
    // that failed.
    if (!set(s, std::move(wanted)) && !unsaved()) return {};
    return save(files);
}

} // namespace cbx
