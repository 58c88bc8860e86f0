// Makes the help page from its hand-written text: the marks @DRUMS@ and @LONGEST_SONG@ become
// the MIDI import's own drum table and the longest song the previewer follows, @ROLL_KEYS@
// and @ROLL_LEGEND@ the piano roll's keys and colours, so the help cannot drift from what
// the program does.
//
//   makehelp help.html OUT

#include "convert/midiimport.h"
#include "roll/rollhelp.h"
#include "zzt/music/analysis.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {
// Puts a comma before a digit when the digits left, that one included, are a multiple of three: in
// 1234567 that is before the 2 (six left) and the 5 (three left), giving 1,234,567. Meant for n of
// zero or more, as a minus sign would count as a digit.
std::string withThousands(long long n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Gathers the MIDI drums under the ZZT drum they become; the map puts the rows in order of drum
// number.
std::string drumTableHtml() {
    std::map<int, std::string> keys; // by ZZT drum
    for (const cbx::DrumKey &d : cbx::drumTable()) {
        // A drum met for the first time gets an empty row here, which is how the next line knows
        // to leave out the comma.
        std::string &row = keys[d.drum];
        row += (row.empty() ? "" : ", ") + std::string(d.name) + " (" + std::to_string(d.key) + ")";
    }
    std::string html = "<table>\n<tr><th>ZZT drum</th><th>MIDI drums (key)</th></tr>\n";
    // Key -1 stands for a key the table does not name, so the drum it gives is the one whose row
    // gets the closing words.
    for (const auto &[drum, row] : keys)
        html += "<tr><td>" + std::to_string(drum) + " " + cbx::zztDrumName(drum) + "</td><td>" + row +
                (drum == cbx::zztDrumOf(-1) ? ", and every drum not named here" : "") + "</td></tr>\n";
    return html + "</table>\n";
}

std::string longestSong() {
    const double minutes = cbx::music::kMaxSongTicks / cbx::music::kTicksPerSecond / 60.0;
    return withThousands(cbx::music::kMaxSongTicks) + " ticks of ZZT's clock (about " +
           std::to_string(std::lround(minutes)) + " minutes)";
}

// Works on one character at a time, so the "&" of an entity just written is not escaped again:
// "a<b" becomes "a&lt;b". Quotes stay as they are, so the result belongs between tags and not
// inside an attribute.
std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}

// The bindings' lines are a key column, blanks, then what it does; a line that starts with
// blanks goes on with the row before.
std::string rollKeysHtml() {
    std::string html = "<table>\n<tr><th>Keys and mouse</th><th>What they do</th></tr>\n";
    std::string keys, what;
    // Writes the row gathered so far. It runs when the next key column turns up, since only then
    // is the row known to be complete; before the first row `keys` is empty and nothing is
    // written.
    auto flush = [&] {
        if (!keys.empty()) html += "<tr><td><kbd>" + escaped(keys) + "</kbd></td><td>" + escaped(what) + "</td></tr>\n";
    };
    for (const std::string &line : cbx::roll::rollKeyBindings()) {
        // The key column is 26 characters wide; a line no longer than that has no description.
        const std::string key = line.substr(0, 26), rest = line.size() > 26 ? line.substr(26) : "";
        // For a column of blanks find_last_not_of gives npos, and adding 1 wraps it to 0, so
        // `trimmed` comes out empty.
        const std::string trimmed = key.substr(0, key.find_last_not_of(' ') + 1);
        if (trimmed.empty()) {
            what += " " + rest;
            continue;
        }
        flush();
        keys = trimmed;
        what = rest;
    }
    // No further key follows the last row, so it is written here.
    flush();
    return html + "</table>\n";
}

std::string rollLegendHtml() {
    std::string html = "<table>\n<tr><th>Colour</th><th>What it shows</th></tr>\n";
    for (const cbx::roll::LegendEntry &e : cbx::roll::rollLegend()) {
        char colour[8];
        // The mask keeps the value to six hex digits, which with the closing zero fit the buffer;
        // 0xff is padded to 0000ff.
        std::snprintf(colour, sizeof colour, "%06x", e.colour & 0xffffffu);
        html += std::string("<tr><td><span style=\"background-color:#") + colour +
                "\">&nbsp;&nbsp;&nbsp;&nbsp;</span> " + e.name + "</td><td>" + escaped(e.meaning) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

// The search goes on after the inserted text, so a replacement that contains the mark cannot loop
// for ever. The mark must not be empty, because an empty one is found at every position.
void replaceAll(std::string &text, const std::string &mark, const std::string &with) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
        text.replace(at, mark.size(), with);
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: makehelp help.html OUT\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A failed open leaves `in` in a failed state, so the test still sees it after the copy.
    if (!in) {
        std::fprintf(stderr, "makehelp: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string page = text.str();
    // A mark the page does not contain is passed over without a message.
    replaceAll(page, "@DRUMS@", drumTableHtml());
    replaceAll(page, "@LONGEST_SONG@", longestSong());
    replaceAll(page, "@ROLL_KEYS@", rollKeysHtml());
    replaceAll(page, "@ROLL_LEGEND@", rollLegendHtml());
    std::ofstream out(argv[2], std::ios::binary);
    out << page;
    // Flushing here brings out a write error while it can still be reported; a failed open shows
    // up here too.
    if (!out.flush()) {
        std::fprintf(stderr, "makehelp: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
