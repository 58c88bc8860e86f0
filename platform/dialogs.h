#pragma once
#include <optional>
#include <string>
#include <vector>

namespace cbx {

// A file dialog's one filter entry: its description ("Cantobox files (*.cbx) ", with the
// trailing blank) and its patterns ("*.cbx").
struct FileFilter {
    std::string description;
    std::string pattern;
};

struct FileDialogRequest {
    std::string dialogName;        // which dialog ("CommonDialog1"); each keeps its last name
    bool save = false;             // save dialog, else open dialog
    std::string title;             // e.g. "Save as Cantobox file"
    std::string filterDescription; // e.g. "Cantobox files (*.cbx) "
    std::string filterPattern;     // e.g. "*.cbx"
    std::string initialName;       // preset file name; empty: whatever the dialog last held

    FileDialogRequest &filter(const FileFilter &f) {
        filterDescription = f.description;
        filterPattern = f.pattern;
        return *this;
    }
};

// Message boxes and file dialogs. Texts are the program's single-byte strings.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen path, or nullopt on Cancel.
    virtual std::optional<std::string> chooseFile(const FileDialogRequest &request) = 0;
    // OK / Cancel question without icon: 1 for OK, 2 for Cancel or a closed box.
    virtual int question(const std::string &title, const std::string &text) = 0;
    // A question with the buttons named ("Save", "Discard", "Cancel"), the first the
    // default: the index of the one chosen; Esc or a closed box choose the last. Where a
    // stand-in has no such box, OK / Cancel give the first and the last.
    virtual int choose(const std::string &title, const std::string &text, const std::vector<std::string> &buttons) {
        const int last = static_cast<int>(buttons.size()) - 1;
        return question(title, text) == 1 ? 0 : last;
    }
    // A message with one OK button.
    virtual void message(const std::string &title, const std::string &text) = 0;
    // A message in a fixed-width font, for text laid out in columns.
    virtual void fixedWidthMessage(const std::string &title, const std::string &text) { message(title, text); }
};

} // namespace cbx
