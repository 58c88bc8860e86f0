#pragma once
#include "platform/dialogfolders.h"
#include "platform/dialogs.h"

#include <filesystem>
#include <memory>

class QWidget;

namespace cbx {

class SettingsStore;

// Qt's own file dialog and message boxes, parented to the active window.
class QtDialogs : public Dialogs {
public:
    QtDialogs();
    // Remembers the folder last used from one run to the next in this settings file.
    explicit QtDialogs(const std::filesystem::path &settingsFile);
    ~QtDialogs() override;

    std::optional<std::string> chooseFile(const FileDialogRequest &request) override;
    int question(const std::string &title, const std::string &text) override;
    int choose(const std::string &title, const std::string &text, const std::vector<std::string> &buttons) override;
    void message(const std::string &title, const std::string &text) override;
    void fixedWidthMessage(const std::string &title, const std::string &text) override;
    // The folder the dialogs last opened (empty before the first).
    const std::filesystem::path &lastFolder() const { return folders_.lastFolder(); }

private:
    void saveFolder();
    DialogFolders folders_;
    std::unique_ptr<SettingsStore> settings_;
};

} // namespace cbx
