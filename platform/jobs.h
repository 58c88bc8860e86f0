#pragma once
// Long core work (an import, fitting) run away from the window's thread, so that the window
// keeps painting and answering while it runs; tests stand in one that runs it at once.
//
// One job runs at a time. Its work gets a JobControl (how far it got, whether to stop);
// when it has ended, `finished` runs on the window's thread and says how: only then may
// the window's state change.

#include "common/job.h"

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace cbx {

struct JobEnd {
    enum How { Done, Cancelled, Failed } how = Done;
    std::string failure; // for Failed: what went wrong ("out of memory")
};

// What a window says when a job is asked for while another one runs.
inline constexpr const char *kJobBusyText = "Other work is still under way: try again when it has ended.";

class JobRunner {
public:
    using Work = std::function<void(const JobControl &)>;
    using Finished = std::function<void(const JobEnd &)>;

    virtual ~JobRunner() = default;
    // Starts `work`; `title` names it where its progress shows ("Import MIDI"). Refused
    // (false, nothing runs) while another job runs.
    virtual bool start(const std::string &title, Work work, Finished finished) = 0;
    virtual bool busy() const = 0;
    // Asks the running job to stop and waits until it has; its `finished` has run (as
    // Cancelled, unless it had just done) when this returns. Nothing when none runs.
    virtual void cancelAndWait() = 0;
};

// Runs `work` and says how it ended: a Failed end for an exception.
inline JobEnd runWork(const JobRunner::Work &work, const JobControl &control) {
    try {
        work(control);
    } catch (const std::bad_alloc &) {
        return {JobEnd::Failed, "out of memory"};
    } catch (const std::exception &e) {
        return {JobEnd::Failed, e.what()};
    }
    return {control.cancelled() ? JobEnd::Cancelled : JobEnd::Done, {}};
}

// Runs each job at once on the caller's thread (the tests, a program without windows).
class InlineJobRunner : public JobRunner {
public:
    bool start(const std::string &, Work work, Finished finished) override {
        if (running_) return false;
        running_ = true;
        const JobEnd end = runWork(work, JobControl({}, &cancelNext));
        running_ = false;
        cancelNext = false;
        if (finished) finished(end);
        return true;
    }
    bool busy() const override { return running_; }
    void cancelAndWait() override { cancelNext = running_; }
    // Set, the next job sees itself cancelled from the start (to test what Cancel leaves).
    std::atomic<bool> cancelNext{false};

private:
    bool running_ = false;
};

// A job with a result: `work` makes a T off the window's thread; `done` takes it on the
// window's thread when the job ran to its end; `ended` (when given) is told of any other end.
template <class T>
bool runJob(JobRunner &runner, const std::string &title, std::function<T(const JobControl &)> work,
            std::function<void(T)> done, std::function<void(const JobEnd &)> ended = {}) {
    auto result = std::make_shared<std::optional<T>>();
    return runner.start(
        title, [result, work = std::move(work)](const JobControl &c) { result->emplace(work(c)); },
        [result, done = std::move(done), ended = std::move(ended)](const JobEnd &end) {
            if (end.how == JobEnd::Done && result->has_value())
                done(std::move(**result));
            else if (ended)
                ended(end);
        });
}

} // namespace cbx
