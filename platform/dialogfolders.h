#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace cbx {

// Where a file dialog opens: the folder last used by any of them, shared by all dialogs.
// Each dialog also keeps the last file chosen in it.
class DialogFolders {
public:
    struct Start {
        std::filesystem::path folder;    // empty: leave the dialog in its own default folder
        std::filesystem::path selection; // the name preset in the dialog; empty: none
    };

    explicit DialogFolders(std::filesystem::path lastFolder = {}) : lastFolder_(std::move(lastFolder)) {}

    // `initialName` is the caller's preset ("untitled.cbx", a full path); empty for whatever
    // the dialog held last.
    Start start(const std::string &dialogName, const std::string &initialName) const;
    // The user chose `file` in the dialog. True when the last folder changed.
    bool chosen(const std::string &dialogName, const std::filesystem::path &file);
    const std::filesystem::path &lastFolder() const { return lastFolder_; }

private:
    bool useFolder(const std::filesystem::path &folder);
    std::map<std::string, std::filesystem::path> lastNames_;
    std::filesystem::path lastFolder_;
};

} // namespace cbx
