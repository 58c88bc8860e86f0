#pragma once
// What a long piece of core work is handed, so that it can run on any thread: where to say
// how far it has got, and a flag that asks it to stop. Both may be absent (the command
// line passes neither). Work that sees the flag returns soon, with a result its caller
// throws away.

#include <algorithm>
#include <atomic>
#include <functional>

namespace cbx {

class JobControl {
public:
    // Takes the fraction done (0 to 1) of the whole job; it may be called from several
    // threads at once and should only store the figure.
    using Progress = std::function<void(double)>;

    JobControl() = default;
    JobControl(Progress progress, const std::atomic<bool> *cancel) : progress_(std::move(progress)), cancel_(cancel) {}

    bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
    const std::atomic<bool> *cancelFlag() const { return cancel_; }

    // `fraction` of this part of the job is done.
    void report(double fraction) const {
        if (progress_) progress_(from_ + (to_ - from_) * std::clamp(fraction, 0.0, 1.0));
    }
    // The stretch [from, to] of this part, for one step of it: a step reports its own 0 to 1.
    JobControl part(double from, double to) const {
        JobControl p = *this;
        p.from_ = from_ + (to_ - from_) * from;
        p.to_ = from_ + (to_ - from_) * to;
        return p;
    }

private:
    Progress progress_;
    const std::atomic<bool> *cancel_ = nullptr;
    double from_ = 0, to_ = 1;
};

} // namespace cbx
