#pragma once
// Both sides of the dump between the world dumper and the ripper: items in delimited text.
//
// Reading: items are separated by commas and line ends (CR LF, LF or a lone CR). Blanks
// (spaces, tabs) before an item are skipped. An item that begins with a double quote runs
// to its closing quote, commas and line ends included, and is taken without its quotes; two
// double quotes in a row inside it stand for one. Characters between a closing quote and the
// next comma or line end are dropped; a quote that is never closed runs to the end of the
// dump. A line that holds nothing (or only blanks) gives no item; a comma before a line end
// or the end of the dump gives an empty item. An unquoted item keeps its trailing blanks.
//
// Writing: an item is quoted when reading it unquoted would not give it back whole, or when
// the reader must take it as plain text whatever it begins with (the dumper's program lines).

#include <string>
#include <string_view>

namespace cbx {

class DelimitedReader {
public:
    explicit DelimitedReader(std::string_view text) : text_(text) {}
    // The next item; false at the end of the text.
    bool next(std::string &item);
    bool atEnd() const;
    // Whether the item `next` gave last was written quoted.
    bool lastQuoted() const { return lastQuoted_; }

private:
    bool atLineEnd() const;
    void skipLineEnd();
    void skipBlanks();

    std::string_view text_;
    std::size_t pos_ = 0;
    bool afterComma_ = false;
    bool lastQuoted_ = false;
};

// The item as the dump writes it: as it is, or quoted with its inner quotes doubled when it
// is empty, holds a comma, a double quote or a line-end character, or begins or ends with a
// blank. `always` quotes it in every case.
std::string quoteItem(std::string_view item, bool always = false);
// The same, appended to `out` (the dumper writes thousands of items).
void appendItem(std::string &out, std::string_view item, bool always = false);

} // namespace cbx
