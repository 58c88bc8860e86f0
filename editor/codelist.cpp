/*
 * Edits the code lines while keeping the selection on the same text. When a journal is set, an
 * edit is first written there, while the old lines are still in place to copy; then the lines
 * change and the observer is told. Insert and remove adjust the selection last and send a second
 * notice if it moved.
 */
#include "editor/codelist.h"

#include <stdexcept>

namespace cbx {

void CodeList::append(std::string text) {
    // count() is read before the push, so the journal holds the index the new line is about to
    // take.
    if (journal_) journal_->push_back({ListEdit::Kind::Insert, count(), text, {}, {}, {}});
    lines_.push_back(std::move(text));
    notify(Change::Inserted, count() - 1);
}

void CodeList::insert(int index, std::string text) {
    if (index < 0 || index > count()) throw std::out_of_range("CodeList::insert");
    if (journal_) journal_->push_back({ListEdit::Kind::Insert, index, text, {}, {}, {}});
    lines_.insert(lines_.begin() + index, std::move(text));
    notify(Change::Inserted, index);
    if (selected_ >= index) {
        ++selected_;
        notify(Change::Selection, selected_);
    }
}

void CodeList::remove(int index) {
    if (index < 0 || index >= count()) throw std::out_of_range("CodeList::remove");
    if (journal_) journal_->push_back({ListEdit::Kind::Remove, index, {}, line(index), {}, {}});
    lines_.erase(lines_.begin() + index);
    notify(Change::Removed, index);
    if (selected_ == index) {
        selected_ = -1;
        notify(Change::Selection, -1);
    } else if (selected_ > index) {
        --selected_;
        notify(Change::Selection, selected_);
    }
}

void CodeList::replace(int index, std::string text) {
    if (index < 0 || index >= count()) throw std::out_of_range("CodeList::replace");
    if (journal_) journal_->push_back({ListEdit::Kind::Replace, index, text, line(index), {}, {}});
    lines_[static_cast<std::size_t>(index)] = std::move(text);
    notify(Change::Replaced, index);
}

void CodeList::clear() { assign({}); }

void CodeList::assign(std::vector<std::string> lines) {
    if (journal_) journal_->push_back({ListEdit::Kind::Assign, -1, {}, {}, lines_, lines});
    lines_ = std::move(lines);
    selected_ = -1;
    notify(Change::Reset, -1);
}

void CodeList::select(int index) {
    const int next = (index >= 0 && index < count()) ? index : -1;
    if (next == selected_) return;
    selected_ = next;
    notify(Change::Selection, selected_);
}

} // namespace cbx
