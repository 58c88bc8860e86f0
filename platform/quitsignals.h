#pragma once

namespace cbx {

// While one lives, SIGTERM, SIGINT and SIGHUP do nothing but write a byte to a pipe, so the
// program's event loop can end it as a quit does (its folders removed, its files closed)
// instead of dying on the spot. The former handlers come back when it goes. One at a time.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // The pipe's end to watch for reading; -1 where there is none (no POSIX signals).
    int fd() const { return read_; }
    // Empties the pipe; the last signal that came, or 0.
    int take();

private:
    int read_ = -1, write_ = -1;
};

} // namespace cbx
