#pragma once
// For window tests: the window's own job runner, but each job waits at a gate until the test
// opens it, so that a test sees the window while the job runs. The first `passing` jobs go
// through without waiting.

#include "platform/ui/qtjobrunner.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

namespace cbx::test {

class GatedJobs : public JobRunner {
public:
    QtJobRunner real;
    int passing = 0;

    bool start(const std::string &title, Work work, Finished finished) override {
        const bool waits = passing-- <= 0;
        return real.start(
            title,
            [this, waits, work = std::move(work)](const JobControl &c) {
                std::unique_lock<std::mutex> lock(mutex_);
                if (waits) opened_.wait(lock, [this] { return open_; });
                lock.unlock();
                work(c);
            },
            std::move(finished));
    }
    bool busy() const override { return real.busy(); }
    void cancelAndWait() override {
        open();
        real.cancelAndWait();
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace cbx::test
