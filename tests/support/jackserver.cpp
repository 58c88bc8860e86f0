#include "jackserver.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cbx::test {

namespace {
constexpr int kPool = 8; // JACK's registry holds eight servers

// A client that opens, without a port, closes cleanly.
bool serverAnswers(const std::string &name) {
    jack_status_t status{};
    jack_client_t *probe = jack_client_open("cbxprobe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                            &status, name.c_str());
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}
} // namespace

JackServer::~JackServer() {
    stop();
    if (!logFile_.empty()) ::unlink(logFile_.c_str());
    if (nameLock_ >= 0) ::close(nameLock_);
}

bool JackServer::start(int framesPerPeriod) {
    jack_set_error_function([](const char *) {});
    jack_set_info_function([](const char *) {});
    if (!name_.empty()) return startAs(name_, framesPerPeriod);
    for (int i = 0; i < kPool; ++i) {
        const std::string name = "cbx-test-" + std::to_string(i);
        const int lock = ::open(("/tmp/cbx-jackd-" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock < 0) continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && !serverAnswers(name)) {
            nameLock_ = lock;
            if (startAs(name, framesPerPeriod)) return true;
            nameLock_ = -1;
        }
        ::close(lock); // another test's
    }
    return false;
}

bool JackServer::startAs(const std::string &name, int framesPerPeriod) {
    stop();
    if (!logFile_.empty()) ::unlink(logFile_.c_str());
    char log[] = "/tmp/cbx-jackd-XXXXXX";
    const int fd = ::mkstemp(log);
    if (fd < 0) return false;
    logFile_ = log;
    const std::string period = std::to_string(framesPerPeriod);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that crashes leaves no server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        // JACK 1 (0.126) opens its metadata store in the folder of the server this variable
        // names, not of -n: elsewhere the store fails to open, and the server dies (SIGSEGV)
        // at the next client that closes.
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        ::execlp("jackd", "jackd", "-n", name.c_str(), "--no-realtime", "-d", "dummy", "-r", "48000", "-p",
                 period.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fd);
    if (pid_ < 0) return false;
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) { // refused: the name is taken, or too many run
            pid_ = -1;
            return false;
        }
        if (serverAnswers(name)) {
            name_ = name;
            ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
            return true;
        }
    }
    stop();
    return false;
}

void JackServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string JackServer::log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace cbx::test
