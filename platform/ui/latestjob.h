#pragma once
// Background work whose result matters only until something newer is asked for (the code
// list's marks after each change): starting another cancels the one running, and only the
// newest one's result reaches the window's thread. Nothing holds the window meanwhile.

#include "common/job.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <list>
#include <memory>

class QThread;

namespace cbx {

class LatestJob : public QObject {
    Q_OBJECT
public:
    // Runs off the window's thread and gives back what to do on it with the result.
    using Work = std::function<std::function<void()>(const JobControl &)>;

    explicit LatestJob(QObject *parent = nullptr);
    // Cancels what runs and waits for it; no result is taken after.
    ~LatestJob() override;

    void start(Work work);
    bool running() const { return !runs_.empty(); }
    // Waits for the newest work and takes its result now (tests, and a caller that needs it).
    void finishNow();
    // What runs is cancelled: no result of it is taken.
    void cancel();

private:
    struct Run {
        unsigned long long id = 0;
        QThread *thread = nullptr;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::function<void()> take;
    };
    void ended(unsigned long long id);

    std::list<Run> runs_; // the newest last; the others are cancelled
    unsigned long long lastId_ = 0;
};

} // namespace cbx
