#pragma once
// Stand-ins for the platform services in window tests.

#include "platform/dialogs.h"
#include "platform/randomsource.h"
#include "platform/shell.h"
#include "platform/soundplayer.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace cbx::test {

class FakeSound : public SoundPlayer {
public:
    std::vector<std::string> played;
    std::function<void(const std::string &)> onPlay;  // runs while the "sound" plays
    void playSync(const std::string &path) override {
        played.push_back(path);
        if (onPlay) onPlay(path);
    }
};

class FakeDialogs : public Dialogs {
public:
    struct Asked { std::string title, text; };
    std::deque<std::optional<std::string>> files;  // answers of chooseFile, in order
    std::deque<int> answers;                       // answers of question (default OK)
    std::vector<FileDialogRequest> fileRequests;
    std::vector<Asked> questions, messages;

    std::optional<std::string> chooseFile(const FileDialogRequest &r) override {
        fileRequests.push_back(r);
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    int question(const std::string &title, const std::string &text) override {
        questions.push_back({title, text});
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(const std::string &title, const std::string &text) override {
        messages.push_back({title, text});
    }
};

class FakeShell : public Shell {
public:
    struct Started { std::string program; std::vector<std::string> args; std::string dir; };
    std::vector<std::string> opened;
    std::vector<Started> detached, started;
    bool open(const std::string &target) override {
        opened.push_back(target);
        return true;
    }
    bool startDetached(const std::string &p, const std::vector<std::string> &a,
                       const std::string &d) override {
        detached.push_back({p, a, d});
        return true;
    }
    std::unique_ptr<Process> start(const std::string &p, const std::vector<std::string> &a,
                                   const std::string &d) override {
        started.push_back({p, a, d});
        return nullptr;
    }
};

class FixedRandom : public RandomSource {
public:
    std::deque<float> values;
    int reseeds = 0;
    void reseedFromTime() override { ++reseeds; }
    float next() override {
        if (values.empty()) return 0.5f;
        const float v = values.front();
        values.pop_front();
        return v;
    }
};

} // namespace cbx::test
