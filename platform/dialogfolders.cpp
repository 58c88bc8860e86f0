#include "platform/dialogfolders.h"

namespace cbx {

DialogFolders::Start DialogFolders::start(const std::string &dialogName, const std::string &initialName) const {
    // A dialog's own last file is offered only while it lies in the folder last used: a
    // folder chosen since in another dialog, or named by a command, goes first.
    std::filesystem::path preset(initialName);
    if (preset.empty()) {
        const auto own = lastNames_.find(dialogName);
        if (own != lastNames_.end() && (lastFolder_.empty() || own->second.parent_path() == lastFolder_))
            preset = own->second;
    }
    // A preset with a folder of its own opens there; one that names none ("untitled.cbx")
    // opens in the folder last used.
    Start s;
    if (!preset.has_parent_path()) s.folder = lastFolder_;
    s.selection = preset;
    return s;
}

bool DialogFolders::chosen(const std::string &dialogName, const std::filesystem::path &file) {
    lastNames_[dialogName] = file;
    return useFolder(file.parent_path());
}

bool DialogFolders::useFolder(const std::filesystem::path &folder) {
    if (folder == lastFolder_) return false;
    lastFolder_ = folder;
    return true;
}

} // namespace cbx
