#pragma once
// A second, deliberately plain reading of ZZT worlds for the tests: it walks the bytes
// itself (no shared code with the reader under test) and gives each object or scroll
// program with its lines.

#include "common/bytes.h"

#include <string>
#include <vector>

namespace cbx::test {

struct PlainProgram {
    int board = 0, element = 0;
    bool scroll = false;
    std::vector<std::string> lines;
    int cycle = 3;
};

struct PlainWorld {
    int boards = 0;
    std::vector<PlainProgram> programs; // own programs of objects and scrolls, in file order
    int lines() const {
        int n = 0;
        for (const auto &p : programs) n += static_cast<int>(p.lines.size());
        return n;
    }
};

// For intact worlds only.
inline PlainWorld plainReading(const Bytes &d) {
    auto u16 = [&d](std::size_t at) { return static_cast<int>(d.at(at) | (d.at(at + 1) << 8)); };
    auto i16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(u16(at))); };
    PlainWorld w;
    const int last = i16(2);
    std::size_t at = 512;
    for (int b = 0; b <= last && at + 2 <= d.size(); ++b) {
        const std::size_t size = static_cast<std::size_t>(u16(at));
        std::size_t p = at + 2 + 51;
        std::vector<int> tiles;
        while (tiles.size() < 1500) {
            int count = d.at(p) ? d.at(p) : 256;
            for (; count > 0; --count) tiles.push_back(d.at(p + 1));
            p += 3;
        }
        p += 86;
        const int elements = i16(p) + 1;
        p += 2;
        for (int e = 0; e < elements; ++e) {
            const int x = d.at(p), y = d.at(p + 1), length = i16(p + 23);
            const int tile =
                (x >= 1 && x <= 60 && y >= 1 && y <= 25) ? tiles[static_cast<std::size_t>((y - 1) * 60 + x - 1)] : -1;
            if (length > 0 && (tile == 36 || tile == 10)) {
                PlainProgram prog{b, e, tile == 10, {}, i16(p + 6)};
                std::string line;
                for (int k = 0; k < length; ++k) {
                    const char c = static_cast<char>(d.at(p + 33 + static_cast<std::size_t>(k)));
                    if (c == '\r') {
                        prog.lines.push_back(line);
                        line.clear();
                    } else {
                        line += c;
                    }
                }
                if (!line.empty()) prog.lines.push_back(line);
                w.programs.push_back(prog);
            }
            p += 33 + static_cast<std::size_t>(length > 0 ? length : 0);
        }
        ++w.boards;
        at += 2 + size;
    }
    return w;
}

} // namespace cbx::test
