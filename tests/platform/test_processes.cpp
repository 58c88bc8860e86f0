// Whether the program that kept a recovery copy still runs.
#include "platform/processes.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace cbx {

TEST(Processes, RunningAndEnded) {
    EXPECT_TRUE(processRunning(currentProcessId()));
    EXPECT_FALSE(processRunning(0));
    EXPECT_FALSE(processRunning(-5));
}

#ifndef _WIN32
// A program killed while its parent has not yet waited for it lingers as a zombie.
TEST(Processes, EndedButNotYetReapedCountsAsEnded) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = !processRunning(child);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#ifdef __linux__
    EXPECT_TRUE(ended);
#endif
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(processRunning(child));
}
#endif

} // namespace cbx
