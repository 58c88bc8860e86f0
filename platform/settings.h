#pragma once
// The program's settings beyond the configuration file's fixed fields (whose layout older
// copies read): every one is a row of the table below, with its name, type, default and
// bounds, kept in one text file beside the configuration file, one "name = value" a line,
// so that a user can read and mend it by hand. The windows ask the store, never the file.

#include "common/result.h"
#include "common/safewrite.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cbx {

// Beside cantobox.cfg.
inline constexpr const char *kSettingsFileName = "cantobox.settings";
// Where the settings were kept before, read once into the store when it has no file yet.
inline constexpr const char *kOldSettingsFileName = "cantobox.ini";

enum class SettingType { Flag, Whole, Real, Text, TextList };

struct Setting {
    std::string_view name;
    SettingType type;
    // Flag (0 or 1), Whole and Real: the default and the bounds, both included.
    double byDefault = 0, least = 0, most = 0;
    // Text and TextList: the longest text in bytes; TextList: the most items.
    std::size_t longest = 0, items = 0;
};

namespace setting {
inline constexpr Setting quickEntry{"composer/quickEntry", SettingType::Flag, 1, 0, 1};
inline constexpr Setting rollHeight{"roll/height", SettingType::Whole, 230, 90, 900};
inline constexpr Setting rollShown{"roll/shown", SettingType::Flag, 1, 0, 1};
inline constexpr Setting rollZoom{"roll/zoom", SettingType::Real, 4, 0.25, 32};
inline constexpr Setting codeFrameExtra{"window/codeFrameExtra", SettingType::Whole, 0, 0, 2000};
inline constexpr Setting widthExtra{"window/widthExtra", SettingType::Whole, 0, 0, 6000};
inline constexpr Setting maximized{"window/maximized", SettingType::Flag, 0, 0, 1};
// MIDI ports by name: those the user checked and unchecked (a new port is checked).
inline constexpr Setting midiChecked{"midi/checked", SettingType::TextList, 0, 0, 0, 1024, 256};
inline constexpr Setting midiUnchecked{"midi/unchecked", SettingType::TextList, 0, 0, 0, 1024, 256};
inline constexpr Setting zztExe{"zzt/exe", SettingType::Text, 0, 0, 0, 4096};
inline constexpr Setting emulator{"zzt/emulator", SettingType::Text, 0, 0, 0, 4096};
// The folder the file dialogs open in.
inline constexpr Setting lastFolder{"dialogs/lastFolder", SettingType::Text, 0, 0, 0, 4096};

inline constexpr const Setting *kAll[] = {&quickEntry,     &rollHeight, &rollShown, &rollZoom,
                                          &codeFrameExtra, &widthExtra, &maximized, &midiChecked,
                                          &midiUnchecked,  &zztExe,     &emulator,  &lastFolder};
} // namespace setting

// The table's row of that name, or null.
const Setting *findSetting(std::string_view name);

using SettingValue = std::variant<bool, long long, double, std::string, std::vector<std::string>>;

// Checks a value against its row: the value as the setting takes it, or why not (a whole
// sentence naming the setting).
Result<SettingValue> checkSetting(const Setting &s, SettingValue value);

// The file's text for `values` (by name), rows in the table's order, then `unknown` lines
// as they were; and back. A value that cannot be read or lies out of its bounds is left
// out of `values` (so its default holds) with a sentence naming it in `problems`; a line
// of no known setting is kept in `unknown` (a later copy's, or a note of the user's).
struct SettingsText {
    std::map<std::string, SettingValue, std::less<>> values;
    std::vector<std::string> unknown;
    std::vector<std::string> problems;
};
SettingsText parseSettings(std::string_view text);
std::string formatSettings(const SettingsText &settings);

class SettingsStore {
public:
    // Kept in `file`; an empty path keeps them in memory only.
    explicit SettingsStore(std::filesystem::path file = {});

    // Reads the file. No file is the defaults and no failure; a file that cannot be read
    // fails (the defaults hold). A damaged value takes its default and is named in
    // problems().
    Status load();
    // Sentences naming each setting whose kept value could not be used, of the last load.
    const std::vector<std::string> &problems() const { return problems_; }
    void noteProblems(std::vector<std::string> more) { problems_.insert(problems_.end(), more.begin(), more.end()); }
    const std::filesystem::path &file() const { return file_; }
    bool fileExists() const;

    bool flag(const Setting &s) const;
    int whole(const Setting &s) const;
    double real(const Setting &s) const;
    std::string text(const Setting &s) const;
    std::vector<std::string> texts(const Setting &s) const;

    // Sets the value in the store (brought within its bounds; a text too long, or holding a
    // NUL, is refused and the setting keeps its value). True when it changed.
    bool set(const Setting &s, SettingValue value);
    // Writes the file safely, the settings set here over what it holds now: another window
    // or another copy of the program that wrote other settings in between keeps them.
    // Makes the folder (private to the user) when missing. The message is whole.
    Status save(FileLayer &files = systemFiles());
    // set() and save() when it changed.
    Status keep(const Setting &s, SettingValue value, FileLayer &files = systemFiles());
    bool unsaved() const { return !changed_.empty(); }

private:
    const SettingValue *value(const Setting &s) const;

    std::filesystem::path file_;
    SettingsText kept_;
    std::set<std::string, std::less<>> changed_;
    std::vector<std::string> problems_;
};

} // namespace cbx
