/*
 * Turns quit signals into bytes on a non-blocking pipe, which take() drains from ordinary code.
 * The handler can reach only file-scope state, so the write end and the former handlers are shared
 * by the whole process.
 */
#include "platform/quitsignals.h"

#ifdef __unix__
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cbx {

#ifdef __unix__
namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t writeEnd = -1;
struct sigaction former[sizeof kSignals / sizeof kSignals[0]];

void onSignal(int number) {
    const int saved = errno; // write() may change it under the interrupted code
    const unsigned char byte = static_cast<unsigned char>(number);
    // Only write() is used here, as it may be called inside a signal handler.
    if (writeEnd >= 0 && ::write(writeEnd, &byte, 1) < 0) {
        // a full pipe already holds a quit
    }
    errno = saved;
}
} // namespace

QuitSignals::QuitSignals() {
    int ends[2];
    // Without a pipe read_ stays -1, the signals keep their handling and the destructor has
    // nothing to undo.
    if (::pipe(ends) != 0) return;
    for (int end : ends) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC); // not handed to the programs we start
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    read_ = ends[0];
    write_ = ends[1];
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    writeEnd = write_;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &action, &former[i]);
}

QuitSignals::~QuitSignals() {
    if (read_ < 0) return;
    // Handlers go back before the pipe closes; otherwise a late signal could write to a closed or
    // reused descriptor.
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &former[i], nullptr);
    writeEnd = -1;
    ::close(read_);
    ::close(write_);
}

int QuitSignals::take() {
    int last = 0;
    unsigned char byte;
    while (read_ >= 0 && ::read(read_, &byte, 1) == 1) last = byte;
    return last;
}
#else
QuitSignals::QuitSignals() = default;
QuitSignals::~QuitSignals() = default;
int QuitSignals::take() { return 0; }
#endif

} // namespace cbx
