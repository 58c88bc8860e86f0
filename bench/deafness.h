#pragma once
// A timer that should fire every millisecond: the widest gap between its firings is the
// longest time the window's thread handled no event.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace cbx::bench {

class Deafness {
public:
    Deafness() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    qint64 longestMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

} // namespace cbx::bench
