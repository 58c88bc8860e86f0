/*
 * Runs each piece of work on a thread of its own and brings its result back through a queued
 * signal. start() flags all earlier runs as cancelled. ended(), reached from that signal or from
 * finishNow(), joins the thread, removes the run and calls the result only if the run is the
 * newest and not cancelled.
 */
#include "platform/ui/latestjob.h"

#include <QThread>

#include <algorithm>

namespace cbx {

LatestJob::LatestJob(QObject *parent) : QObject(parent) {}

LatestJob::~LatestJob() {
    for (Run &run : runs_) *run.cancel = true;
    for (Run &run : runs_) {
        run.thread->wait();
        delete run.thread;
    }
}

void LatestJob::start(Work work) {
    for (Run &run : runs_) *run.cancel = true;
    Run &run = runs_.emplace_back();
    run.id = ++lastId_;
    run.cancel = std::make_shared<std::atomic<bool>>(false);
    Run *at = &run; // a list keeps its elements in place
    run.thread = QThread::create([at, work = std::move(work), cancel = run.cancel] {
        std::function<void()> take = work(JobControl({}, cancel.get()));
        // Needs no lock: ended() reads this only after waiting for the thread.
        if (!*cancel) at->take = std::move(take);
    });
    connect(
        run.thread, &QThread::finished, this, [this, id = run.id] { ended(id); }, Qt::QueuedConnection);
    run.thread->start();
}

void LatestJob::ended(unsigned long long id) {
    auto it = std::find_if(runs_.begin(), runs_.end(), [id](const Run &r) { return r.id == id; });
    if (it == runs_.end()) return; // taken by finishNow
    it->thread->wait();
    const bool newest = std::next(it) == runs_.end();
    std::function<void()> take = newest && !*it->cancel ? std::move(it->take) : nullptr;
    delete it->thread;
    runs_.erase(it);
    // Called last, with the run already erased, so the result may itself call start().
    if (take) take();
}

void LatestJob::cancel() {
    for (Run &run : runs_) *run.cancel = true;
}

void LatestJob::finishNow() {
    while (!runs_.empty()) ended(runs_.front().id);
}

} // namespace cbx
