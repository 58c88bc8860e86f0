#pragma once
// Fakes for the window tests: scripted dialogs and a shell that records what it starts.

#include "platform/dialogs.h"
#include "platform/shell.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace cbx::test {

class ScriptedDialogs : public Dialogs {
public:
    // Answers in order; an unexpected dialog is answered with Cancel and counted.
    std::deque<std::optional<std::string>> files;
    // Returned by question() unchanged, so entries must be the codes the caller expects; an empty
    // queue gives 2.
    std::deque<int> answers;

    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> questions;
    std::vector<std::pair<std::string, std::string>> messages;
    // Shared by chooseFile() and question(); message() needs no answer and leaves it alone.
    int unexpected = 0;

    std::optional<std::string> chooseFile(const FileDialogRequest &request) override {
        fileRequests.push_back(request);
        // A queued nullopt also reads as Cancel but is not counted, which separates a planned
        // cancel from a missing answer.
        if (files.empty()) {
            ++unexpected;
            return std::nullopt;
        }
        auto answer = files.front();
        files.pop_front();
        return answer;
    }
    int question(const std::string &title, const std::string &text) override {
        questions.push_back(title + ": " + text);
        if (answers.empty()) {
            ++unexpected;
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

class RecordingShell : public Shell {
public:
    struct Start {
        std::string program;
        std::vector<std::string> args;
        std::string workingDir;
    };
    std::vector<Start> starts;
    std::vector<std::string> opened;

    bool open(const std::string &what) override {
        opened.push_back(what);
        return true;
    }
    bool startDetached(const std::string &program, const std::vector<std::string> &args,
                       const std::string &workingDir) override {
        starts.push_back({program, args, workingDir});
        return true;
    }
    std::unique_ptr<Process> start(const std::string &program, const std::vector<std::string> &args,
                                   const std::string &workingDir) override {
        starts.push_back({program, args, workingDir});
        // No process exists behind the recorded start, so the caller gets null.
        return nullptr;
    }
};

} // namespace cbx::test
