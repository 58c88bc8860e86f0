#pragma once
// Reading back what the tools wrote: the items of a dump and whole files.

#include "tools/dumptext.h"
#include "tools/ripscanner.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace cbx::test {

// Every item of a dump, the way the ripper reads them.
inline std::vector<std::string> items(std::string_view text) {
    DelimitedReader reader(text);
    std::vector<std::string> out;
    std::string item;
    while (reader.next(item)) out.push_back(item);
    return out;
}

// Every program with music the ripper finds in a dump, read as the ripper reads it.
inline std::vector<std::vector<std::string>> rippedPrograms(std::string_view text, bool *leftOpen = nullptr) {
    DelimitedReader reader(text);
    RipScanner scanner;
    std::vector<std::vector<std::string>> out;
    std::string item;
    while (reader.next(item))
        if (auto p = scanner.feed(item, reader.lastQuoted())) out.push_back(*p);
    if (leftOpen) *leftOpen = scanner.inProgram();
    return out;
}

// A whole file as it is on disk; empty when it cannot be read.
inline std::string readText(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace cbx::test
