#pragma once
// The settings store of a run, with what an older copy kept in cantobox.ini carried in.

#include "platform/settings.h"

#include <filesystem>

namespace cbx {

// The store kept in `file`, loaded. While it has no file yet, the old settings file beside
// it (kOldSettingsFileName, written by Qt's settings class) is read into it and the store
// is saved at once, so this happens once. The old file is left as it was: an older copy
// still in use goes on reading it, and nothing here reads it again. A value of either file
// that cannot be used is named in problems() and takes its default.
SettingsStore openSettings(const std::filesystem::path &file);

} // namespace cbx
