#pragma once
// Stand-ins for the platform services in the tools' tests.

#include "platform/dialogs.h"
#include "platform/randomsource.h"
#include "platform/shell.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#include <functional>
#include <string>
#include <vector>

namespace cbx::fakes {

// Draws the given values in turn (the last one again when they run out) and counts reseeds.
class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(std::vector<float> values = {0.5f}) : values_(std::move(values)) {}
    void reseedFromTime() override { ++reseeds; }
    float next() override {
        ++draws;
        const float v = values_[at_];
        if (at_ + 1 < values_.size()) ++at_;
        return v;
    }
    int reseeds = 0, draws = 0;

private:
    std::vector<float> values_;
    std::size_t at_ = 0;
};

struct Message {
    std::string title, text;
};

// Records messages; answers file dialogs from a queue (nullopt: Cancel).
class FakeDialogs : public Dialogs {
public:
    std::optional<std::string> chooseFile(const FileDialogRequest &request) override {
        requests.push_back(request);
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    int question(const std::string &, const std::string &) override { return 1; }
    void message(const std::string &title, const std::string &text) override {
        messages.push_back({title, text});
        if (onMessage) onMessage(title, text);
    }
    std::deque<std::optional<std::string>> files;
    std::vector<FileDialogRequest> requests;
    std::vector<Message> messages;
    std::function<void(const std::string &, const std::string &)> onMessage;
};

// A process that ends after a given number of polls, with a given exit code.
class FakeProcess : public Process {
public:
    FakeProcess(int pollsUntilDone, int code, std::function<void()> onFinish)
        : polls_(pollsUntilDone), code_(code), onFinish_(std::move(onFinish)) {}
    bool waitForFinished(int msecs) override {
        if (polls_ > 0 && --polls_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(msecs, 5)));
            return false;
        }
        if (onFinish_) {
            onFinish_();
            onFinish_ = nullptr;
        }
        polls_ = 0;
        return true;
    }
    int exitCode() const override { return polls_ == 0 ? code_ : -1; }

private:
    int polls_;
    int code_;
    std::function<void()> onFinish_;
};

// Records what is started. `run` plays the started program (e.g. writes a dump) when the
// process finishes; `pollsUntilDone` < 0 never finishes.
class FakeShell : public Shell {
public:
    bool open(const std::string &target) override {
        opened.push_back(target);
        return true;
    }
    bool startDetached(const std::string &, const std::vector<std::string> &, const std::string &) override {
        return true;
    }
    std::unique_ptr<Process> start(const std::string &program, const std::vector<std::string> &args,
                                   const std::string &workingDir) override {
        started.push_back({program, args, workingDir});
        if (!canStart) return nullptr;
        const int polls = pollsUntilDone < 0 ? 1 << 30 : pollsUntilDone + 1;
        return std::make_unique<FakeProcess>(polls, exitCode, run);
    }
    struct Start {
        std::string program;
        std::vector<std::string> args;
        std::string workingDir;
    };
    std::vector<Start> started;
    std::vector<std::string> opened;
    bool canStart = true;
    int pollsUntilDone = 0;
    int exitCode = 0;
    std::function<void()> run;
};

} // namespace cbx::fakes
