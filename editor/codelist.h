#pragma once
// The committed ZZT-OOP lines shown in the code list, with one selected line or none.

#include <functional>
#include <string>
#include <vector>

namespace cbx {

// One change to the list's lines, with what it replaced, so that it can be taken back.
struct ListEdit {
    enum class Kind { Insert, Remove, Replace, Assign };
    Kind kind = Kind::Insert;
    int index = -1;
    std::string text;                            // Insert, Replace: the new line
    std::string old;                             // Remove, Replace: the line that was there
    std::vector<std::string> oldLines, newLines; // Assign
};

class CodeList {
public:
    enum class Change { Inserted, Removed, Replaced, Reset, Selection };
    // Told after every change: the kind and the line's index (-1 for Reset; the new
    // selection, possibly -1, for Selection).
    using Observer = std::function<void(Change, int index)>;

    int count() const { return static_cast<int>(lines_.size()); }
    const std::string &line(int index) const { return lines_.at(static_cast<std::size_t>(index)); }
    const std::vector<std::string> &lines() const { return lines_; }

    void append(std::string text);
    // Inserts before `index` (0..count). A selected line at or after it moves down with it.
    void insert(int index, std::string text);
    // Removes a line; when it was the selected line nothing is selected afterwards.
    void remove(int index);
    void replace(int index, std::string text);
    void clear();
    void assign(std::vector<std::string> lines);

    int selected() const { return selected_; } // -1 when no line is selected
    void select(int index);                    // out of range selects nothing
    void clearSelection() { select(-1); }

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // While a journal is set every change of the lines is also written into it.
    void setJournal(std::vector<ListEdit> *journal) { journal_ = journal; }
    std::vector<ListEdit> *journal() const { return journal_; }

private:
    void notify(Change change, int index) {
        if (observer_) observer_(change, index);
    }
    std::vector<std::string> lines_;
    int selected_ = -1;
    Observer observer_;
    std::vector<ListEdit> *journal_ = nullptr;
};

} // namespace cbx
