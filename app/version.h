/*
 * Holds the program's title and three-part version number as compile-time constants.
 */
#pragma once

namespace cbx {

inline constexpr const char *kAppTitle = "CANTOBOX";
inline constexpr int kVersionMajor = 1, kVersionMinor = 1, kVersionRevision = 1;

} // namespace cbx
