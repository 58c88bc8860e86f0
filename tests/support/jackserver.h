#pragma once
// A JACK server of a test's own: `jackd` (of either JACK, the first on PATH) with its dummy
// driver, which needs no sound card. Its name comes from a small pool: JACK keeps a few
// servers' names in a registry that only the same name frees again, so a name of its own
// for each run would fill it for every program of the machine. A name is held (a lock
// file in /tmp) from its first start to the end of the object, so that tests running at
// once never meet on one server, also while this one is stopped.

#include <string>
#include <sys/types.h>

namespace cbx::test {

class JackServer {
public:
    JackServer() = default;
    ~JackServer();
    JackServer(const JackServer &) = delete;
    JackServer &operator=(const JackServer &) = delete;

    // Starts it (again under the name it had, else the first of the pool no server has) and
    // sets JACK_DEFAULT_SERVER to it; true once a client can open on it.
    bool start(int framesPerPeriod = 512);
    // Ends it as a user would (SIGTERM), and for certain after 10 s.
    void stop();
    const std::string &name() const { return name_; }
    // What the server said at its last start.
    std::string log() const;

private:
    bool startAs(const std::string &name, int framesPerPeriod);
    std::string name_, logFile_;
    pid_t pid_ = -1;
    int nameLock_ = -1;
};

} // namespace cbx::test
