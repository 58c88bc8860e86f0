#pragma once
// ASCII case: A-Z and a-z only, whatever the locale (std::toupper follows the locale the
// window sets, and in a Turkish one 'i' does not become 'I'). Other bytes stay as they are.

namespace cbx {

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace cbx
