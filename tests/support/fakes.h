#pragma once
// Stand-ins for the platform services: they answer from what a test scripts and record
// what the code under test asked of them.

#include "platform/audiooutput.h"
#include "platform/dialogs.h"
#include "platform/randomsource.h"
#include "platform/shell.h"
#include "platform/soundplayer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cbx::test {

// Services that show nothing: no document opens, no program starts, no file is chosen,
// and every question gets the same answer (OK unless set) and is noted as "title|text".
class NoShell : public Shell {
public:
    bool open(const std::string &) override { return true; }
    bool startDetached(const std::string &, const std::vector<std::string> &, const std::string &) override {
        return true;
    }
    std::unique_ptr<Process> start(const std::string &, const std::vector<std::string> &,
                                   const std::string &) override {
        return nullptr;
    }
};

class NoDialogs : public Dialogs {
public:
    std::optional<std::string> chooseFile(const FileDialogRequest &) override { return std::nullopt; }
    int question(const std::string &title, const std::string &text) override {
        asked.push_back(title + "|" + text);
        return answer;
    }
    void message(const std::string &, const std::string &) override {}
    int answer = 1;
    std::vector<std::string> asked;
};

// A sound lasts `length` (none by default): a sound waited for holds the caller that long,
// as a real device does, and one started says so.
class FakeSound : public SoundPlayer {
public:
    std::chrono::milliseconds length{0};
    std::vector<std::string> played;                 // sounds waited for
    std::vector<std::string> started;                // sounds started and left to play
    std::function<void(const std::string &)> onPlay; // runs as a sound starts
    void playSync(const std::string &path) override {
        played.push_back(path);
        if (onPlay) onPlay(path);
        std::this_thread::sleep_for(length);
    }
    std::chrono::milliseconds playAsync(const std::string &path) override {
        started.push_back(path);
        if (onPlay) onPlay(path);
        return length;
    }
};

// A sound device whose clock the test moves: `heard` samples have been heard, never more
// than were handed over. Made with `works` false, it has no sound and says why.
class FakeAudioOutput : public AudioOutput {
public:
    explicit FakeAudioOutput(bool works = true) : works_(works) {}
    std::int64_t heard = 0, handed = 0;
    bool stopped = false;
    std::function<void()> onFirstSamples; // runs when the first samples arrive

    Status start() override { return works_ ? Status() : Status::failure("no device here"); }
    void write(const std::int16_t *, std::size_t count) override {
        if (handed == 0 && count > 0 && onFirstSamples) onFirstSamples();
        handed += static_cast<std::int64_t>(count);
    }
    std::int64_t played() const override { return std::min(heard, handed); }
    std::int64_t written() const override { return handed; }
    void stop() override { stopped = true; }

private:
    bool works_;
};

struct Message {
    std::string title, text;
};

// Answers from queues. A dialog the test did not script is answered with Cancel and
// counted, so a test can tell it was never asked anything it did not expect.
class FakeDialogs : public Dialogs {
public:
    std::deque<std::optional<std::string>> files; // answers of chooseFile (nullopt: Cancel)
    std::deque<int> answers;                      // answers of question (1 OK, 2 Cancel)
    std::deque<int> choices;                      // answers of choose (the button's index)

    std::vector<FileDialogRequest> fileRequests;
    std::vector<Message> questions, messages, choiceQuestions;
    std::vector<std::vector<std::string>> choiceButtons;
    int unscriptedFiles = 0, unscriptedQuestions = 0;
    std::function<void(const std::string &, const std::string &)> onMessage; // runs before OK

    std::optional<std::string> chooseFile(const FileDialogRequest &request) override {
        fileRequests.push_back(request);
        if (files.empty()) {
            ++unscriptedFiles;
            return std::nullopt;
        }
        auto answer = files.front();
        files.pop_front();
        return answer;
    }
    int question(const std::string &title, const std::string &text) override {
        questions.push_back({title, text});
        if (answers.empty()) {
            ++unscriptedQuestions;
            return 2;
        }
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    int choose(const std::string &title, const std::string &text, const std::vector<std::string> &buttons) override {
        choiceQuestions.push_back({title, text});
        choiceButtons.push_back(buttons);
        if (choices.empty()) {
            ++unscriptedQuestions;
            return static_cast<int>(buttons.size()) - 1;
        }
        const int a = choices.front();
        choices.pop_front();
        return a;
    }
    void message(const std::string &title, const std::string &text) override {
        messages.push_back({title, text});
        if (onMessage) onMessage(title, text);
    }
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

// Records what is opened and started. A started process plays `run` (e.g. writes a dump)
// when it finishes, after `pollsUntilDone` polls (< 0: never), with `exitCode`.
class FakeShell : public Shell {
public:
    struct Start {
        std::string program;
        std::vector<std::string> args;
        std::string workingDir;
    };
    std::vector<std::string> opened;
    std::vector<Start> detached, started;
    bool canStart = true;
    bool canOpen = true; // false: nothing on the system shows documents
    int pollsUntilDone = 0;
    int exitCode = 0;
    std::function<void()> run;

    bool open(const std::string &target) override {
        opened.push_back(target);
        return canOpen;
    }
    bool startDetached(const std::string &program, const std::vector<std::string> &args,
                       const std::string &workingDir) override {
        detached.push_back({program, args, workingDir});
        return true;
    }
    std::unique_ptr<Process> start(const std::string &program, const std::vector<std::string> &args,
                                   const std::string &workingDir) override {
        started.push_back({program, args, workingDir});
        if (!canStart) return nullptr;
        const int polls = pollsUntilDone < 0 ? 1 << 30 : pollsUntilDone + 1;
        return std::make_unique<FakeProcess>(polls, exitCode, run);
    }
};

// Draws the given values in turn (the last one again when they run out) and counts
// draws and reseeds.
class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(std::vector<float> values = {0.5f}) : values_(std::move(values)) {}
    void reseedFromTime() override { ++reseeds; }
    float next() override {
        ++draws;
        if (values_.empty()) return 0.5f;
        const float v = values_[at_];
        if (at_ + 1 < values_.size()) ++at_;
        return v;
    }
    int reseeds = 0, draws = 0;

private:
    std::vector<float> values_;
    std::size_t at_ = 0;
};

} // namespace cbx::test
