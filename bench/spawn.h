#pragma once
// Runs a program with its output thrown away, no shell between, and gives its status.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace cbx::bench {

// Runs the program with its output thrown away (its errors too, unless `keepErrors`), no
// shell between: its exit status, how long it ran and its peak memory.
struct SpawnRun {
    int status = -1;
    double seconds = 0;
    double peakMb = 0; // the child's peak resident memory
};

inline SpawnRun spawnMeasured(const std::filesystem::path &program, const std::vector<std::string> &args,
                              bool keepErrors = false) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!keepErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {};
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    SpawnRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.peakMb = static_cast<double>(use.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs the program with its output thrown away (its errors too, unless `keepErrors`), no
// shell between, and gives its exit status.
inline int spawn(const std::filesystem::path &program, const std::vector<std::string> &args, bool keepErrors = false) {
    return spawnMeasured(program, args, keepErrors).status;
}

} // namespace cbx::bench
