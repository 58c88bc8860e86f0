#pragma once
// The one place where core byte strings meet QString. Latin-1 maps bytes 0-255 to the
// first 256 code points and back, so every byte shows as one character and survives.

#include <QString>

#include <filesystem>
#include <string>

namespace cbx {

QString toQt(const std::string &bytes);
// Characters outside Latin-1 cannot be stored in a single byte; they become '?'.
std::string fromQt(const QString &text);

// File-system paths, and names typed for them, are in the system's own encoding (UTF-8 on
// Linux), not in the single-byte texts above. The one conversion between the two sides.
QString toQtPath(const std::filesystem::path &path);
std::filesystem::path fromQtPath(const QString &path);

} // namespace cbx
