/*
 * Settles a save's final path before anything is written: dialog, then extension, then the replace
 * question.
 */
#include "platform/savetarget.h"

#include <filesystem>

namespace cbx {

std::string withDefaultExtension(const std::string &path, const std::string &extension) {
    const std::filesystem::path p(path);
    // "song" becomes "song.cbx"; "song.txt" and a path ending in a slash stay as they are.
    if (!p.has_filename() || p.has_extension()) return path;
    return path + extension;
}

std::string replaceQuestionText(const std::string &path) {
    return "\"" + path + "\" already exists.\nDo you want to replace it?";
}

std::optional<std::string> chooseSaveTarget(Dialogs &dialogs, const FileDialogRequest &request,
                                            const std::string &extension) {
    auto chosen = dialogs.chooseFile(request);
    if (!chosen) return std::nullopt;
    std::string path = withDefaultExtension(*chosen, extension);
    std::error_code ec;
    // Checks the completed path: typing "song" must ask about an existing "song.cbx".
    if (std::filesystem::exists(path, ec) && dialogs.question(request.title, replaceQuestionText(path)) != 1)
        return std::nullopt;
    return path;
}

} // namespace cbx
