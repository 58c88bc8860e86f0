/*
 * Stands in for the dialogs and the shell so that window tests run without a user or other
 * programs. A test fills answers beforehand, lets the window code ask and open things, and then
 * reads what was recorded.
 */
#pragma once
// Recording fakes for the window tests: scripted dialogs and a shell that only notes.

#include "platform/dialogs.h"
#include "platform/shell.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace cbx::test {

class FakeDialogs : public Dialogs {
public:
    std::deque<int> answers;  // for question(); an unscripted question fails the test
    std::vector<std::pair<std::string, std::string>> questions, messages;
    bool unscripted = false;

    std::optional<std::string> chooseFile(const FileDialogRequest &) override { return std::nullopt; }
    int question(const std::string &title, const std::string &text) override {
        questions.emplace_back(title, text);
        // With no answer left the call still returns, so the window code can go on; unscripted
        // stays set for the test to check afterwards.
        if (answers.empty()) {
            unscripted = true;
            return 2;
        }
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(const std::string &title, const std::string &text) override {
        messages.emplace_back(title, text);
    }
};

class FakeShell : public Shell {
public:
    std::vector<std::string> opened;
    bool open(const std::string &what) override {
        opened.push_back(what);
        return true;
    }
    bool startDetached(const std::string &, const std::vector<std::string> &,
                       const std::string &) override {
        return true;
    }
    std::unique_ptr<Process> start(const std::string &, const std::vector<std::string> &,
                                   const std::string &) override {
        // No process is made, so code under test gets a null pointer here.
        return nullptr;
    }
};

} // namespace cbx::test
