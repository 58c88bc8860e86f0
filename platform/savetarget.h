#pragma once
// Choosing the file a save writes, as desktop programs do: the extension is added when the
// typed name has none, and an existing file is replaced only when the user says so.

#include "platform/dialogs.h"

#include <optional>
#include <string>

namespace cbx {

// `path` with `extension` (".cbx") added when its file name has no extension at all.
std::string withDefaultExtension(const std::string &path, const std::string &extension);

// The save dialog of `request`, then the extension, then (for a file that exists) the
// question "... already exists. Replace it?". Nothing on Cancel in either.
std::optional<std::string> chooseSaveTarget(Dialogs &dialogs, const FileDialogRequest &request,
                                            const std::string &extension);

std::string replaceQuestionText(const std::string &path);

} // namespace cbx
