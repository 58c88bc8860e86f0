/*
 * Loads the settings store and, while it has no file of its own, fills it from an ini file in the
 * same folder. openSettings decides whether that is due; carryOld then goes through the known
 * settings, oldValue turns each stored value into the setting's type, and checkSetting must accept
 * it before the store takes it. Whatever fails on the way becomes a sentence in the list of
 * problems, which the store is given at the end.
 */
#include "platform/ui/oldsettings.h"

#include "common/ui/qtcodec.h"

#include <QSettings>
#include <QStringList>

namespace cbx {

namespace {
// nullopt means that the value does not read as the setting's type; whether a readable one is
// allowed is left to checkSetting. A Flag takes only "true" or "false", in any case and with
// blanks around it, so "1" is refused.
std::optional<SettingValue> oldValue(const Setting &s, const QVariant &v) {
    bool ok = true;
    switch (s.type) {
    case SettingType::Flag: {
        const QString text = v.toString().trimmed().toLower();
        if (text == QLatin1String("true")) return SettingValue(true);
        if (text == QLatin1String("false")) return SettingValue(false);
        return std::nullopt;
    }
    case SettingType::Whole: {
        const long long n = v.toLongLong(&ok);
        return ok ? std::optional<SettingValue>(n) : std::nullopt;
    }
    case SettingType::Real: {
        const double x = v.toDouble(&ok);
        return ok ? std::optional<SettingValue>(x) : std::nullopt;
    }
    // Paths and command lines were kept as the system spells paths.
    case SettingType::Text: return SettingValue(fromQtPath(v.toString()).string());
    case SettingType::TextList: {
        std::vector<std::string> items;
        for (const QString &item : v.toStringList()) items.push_back(item.toStdString());
        return SettingValue(std::move(items));
    }
    }
    return std::nullopt;
}

std::vector<std::string> carryOld(SettingsStore &store, const std::filesystem::path &oldFile) {
    std::vector<std::string> problems;
    QSettings old(toQtPath(oldFile), QSettings::IniFormat);
    for (const Setting *s : setting::kAll) {
        const QString key = QString::fromLatin1(s->name.data(), static_cast<qsizetype>(s->name.size()));
        if (!old.contains(key)) continue;
        auto value = oldValue(*s, old.value(key));
        const std::string name(s->name);
        if (!value) {
            problems.push_back("The setting " + name + " of " + oldFile.string() +
                               " cannot be read: its default is used.");
            continue;
        }
        auto checked = checkSetting(*s, std::move(*value));
        if (!checked) {
            // The last character of the message is cut off so that the file's name can follow in
            // the same sentence.
            problems.push_back(checked.status().message().substr(0, checked.status().message().size() - 1) + " in " +
                               oldFile.string() + ": its default is used.");
            continue;
        }
        store.set(*s, std::move(*checked));
    }
    return problems;
}
} // namespace

SettingsStore openSettings(const std::filesystem::path &file) {
    SettingsStore store(file);
    std::vector<std::string> problems;
    if (const Status read = store.load(); !read) problems.push_back(read.message());
    const std::filesystem::path oldFile = file.parent_path() / kOldSettingsFileName;
    std::error_code ec;
    // An empty `file` would make oldFile a bare name, looked up in the working directory, so it is
    // ruled out first. The save below creates the file that turns this condition false at the next
    // start; if it fails, the old values are carried in again then.
    if (!file.empty() && !store.fileExists() && std::filesystem::exists(oldFile, ec)) {
        problems = carryOld(store, oldFile);
        if (const Status saved = store.save(); !saved) problems.push_back(saved.message());
    }
    store.noteProblems(std::move(problems));
    return store;
}

} // namespace cbx
