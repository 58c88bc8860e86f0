/*
 * Reads delimited text one item at a time and writes items so that they read back whole. The
 * reader moves a single position forward through the text, and next() consumes the comma or line
 * end after each item. A consumed comma is remembered in afterComma_, since it promises one more
 * item even if nothing follows. The reader keeps only a view, so the text must outlive it.
 */
#include "tools/dumptext.h"

namespace cbx {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEndChar(char c) { return c == '\r' || c == '\n'; }
} // namespace

bool DelimitedReader::atLineEnd() const { return pos_ < text_.size() && isLineEndChar(text_[pos_]); }

// Call only when atLineEnd() holds, as the position is not checked here. CR LF is passed as one
// line end.
void DelimitedReader::skipLineEnd() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
}

void DelimitedReader::skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

// A pending comma still owes an empty item, so the text is not at its end even when no characters
// remain.
bool DelimitedReader::atEnd() const {
    if (afterComma_) return false;
    // Only blanks and line ends left: no item follows.
    for (std::size_t i = pos_; i < text_.size(); ++i)
        if (!isBlank(text_[i]) && !isLineEndChar(text_[i])) return false;
    return true;
}

// Clears the item first, so the early returns hand back an empty one. For example, "a,", a line
// end and "b" give "a", an empty item and "b": the line end settles the pending comma.
bool DelimitedReader::next(std::string &item) {
    item.clear();
    lastQuoted_ = false;
    for (;;) {
        skipBlanks();
        if (pos_ >= text_.size()) {
            if (!afterComma_) return false;
            afterComma_ = false;
            return true; // "a," at the very end: an empty last item
        }
        if (atLineEnd()) {
            skipLineEnd();
            if (afterComma_) {
                afterComma_ = false;
                return true;
            }
            continue; // an empty line gives no item
        }
        break;
    }
    afterComma_ = false;
    if (text_[pos_] == '"') {
        lastQuoted_ = true;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size()) return true; // never closed
            const char c = text_[pos_++];
            if (c != '"') {
                item += c;
            } else if (pos_ < text_.size() && text_[pos_] == '"') {
                // A doubled quote: the first was consumed above, and the second is skipped here so
                // that it does not close the item.
                item += '"';
                ++pos_;
            } else {
                break;
            }
        }
        while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEndChar(text_[pos_])) ++pos_;
    } else {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEndChar(text_[pos_])) ++pos_;
        item.assign(text_.substr(start, pos_ - start));
    }
    if (pos_ < text_.size()) {
        if (text_[pos_] == ',') {
            ++pos_;
            afterComma_ = true;
        } else {
            skipLineEnd();
        }
    }
    return true;
}

std::string quoteItem(std::string_view item, bool always) {
    std::string out;
    appendItem(out, item, always);
    return out;
}

void appendItem(std::string &out, std::string_view item, bool always) {
    // The test for empty must come before front() and back(), which need at least one character.
    bool quote = always || item.empty() || isBlank(item.front()) || isBlank(item.back());
    for (std::size_t i = 0; !quote && i < item.size(); ++i) {
        const char c = item[i];
        quote = c == ',' || c == '"' || isLineEndChar(c);
    }
    if (!quote) {
        out += item;
        return;
    }
    // For example, a"b is written as "a""b".
    out += '"';
    // Each inner quote is doubled: the text up to and including it, then the quote again.
    for (std::size_t from = 0;;) {
        const std::size_t q = item.find('"', from);
        if (q == std::string_view::npos) {
            out += item.substr(from);
            break;
        }
        out += item.substr(from, q + 1 - from);
        out += '"';
        from = q + 1;
    }
    out += '"';
}

} // namespace cbx
