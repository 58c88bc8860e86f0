#pragma once
// One field of a tab-separated table (--list, index.tsv): a name from a world or a MIDI
// file may hold any byte, so the ones that would break the table's rows and columns are
// written as escapes, and a backslash as two, which keeps the field readable back.

#include <string>
#include <string_view>

namespace cbx {

inline std::string tableField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace cbx
