#include "midiin/jackclient.h"

#include "midiin/midiinput.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <semaphore>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cbx::midiin {

namespace {
// A message as the ring holds it: its length, then up to three bytes.
constexpr std::size_t kRecord = 4;
// About a second of the fastest stream a MIDI cable carries (3,125 messages a second).
constexpr std::size_t kRingBytes = 16384;

std::string serverName() {
    const char *name = std::getenv("JACK_DEFAULT_SERVER");
    return name ? name : "";
}

// The folders JACK keeps its sockets in. JACK 2's library has its own fixed; JACK 1's asks
// `jackd -l` (the first on PATH) at each open: asked once here, as it answers the same.
const std::vector<std::string> &socketFolders() {
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> found{"/dev/shm"};
        // Only JACK 2's library has this.
        if (::dlsym(RTLD_DEFAULT, "jack_get_version_string")) return found;
        FILE *answer = ::popen("jackd -l 2>/dev/null", "r");
        if (!answer) return found;
        char line[4096] = {};
        const bool read = std::fgets(line, sizeof line, answer) != nullptr;
        ::pclose(answer);
        std::string folder = read ? line : "";
        // JACK 2's jackd says "jackdmp version 1.9.21 tmpdir /dev/shm protocol 9".
        if (const auto at = folder.find("tmpdir "); at != std::string::npos) folder = folder.substr(at + 7);
        folder = folder.substr(0, folder.find_first_of(" \n"));
        if (!folder.empty() && folder[0] == '/' && folder != found[0]) found.push_back(folder);
        return found;
    }();
    return folders;
}

bool socketThere(const std::string &path) {
    struct stat about {};
    return ::stat(path.c_str(), &about) == 0 && S_ISSOCK(about.st_mode);
}

// Every client made, kept for the program's life on purpose: never destroyed.
struct Keep {
    std::mutex lock;
    std::vector<JackClient *> clients;
};
Keep &keep() {
    static auto *clients = new Keep;
    return *clients;
}

void silenceJack() {
    // A machine without a server is no error of the user's: the status line says so.
    jack_set_error_function([](const char *) {});
    jack_set_info_function([](const char *) {});
}
} // namespace

struct JackClient::Jack {
    jack_client_t *client = nullptr;
    jack_port_t *port = nullptr;
    jack_ringbuffer_t *ring = nullptr;
    std::counting_semaphore<> ready{0}; // released by JACK's thread when the ring got messages
};

bool JackClient::serverMayRun() {
    std::vector<std::string> names{serverName()};
    if (names[0].empty()) names = {"default", ""};
    // A server of every user (JACK_PROMISCUOUS_SERVER) or of this one: both looked for.
    std::vector<std::string> users{"", std::to_string(::getuid())};
    if (::geteuid() != ::getuid()) users.push_back(std::to_string(::geteuid()));
    for (const std::string &folder : socketFolders())
        for (const std::string &name : names)
            for (const std::string &user : users) {
                // JACK 1: a folder for each server, in one for each user.
                if (socketThere(folder + (user.empty() ? "/jack" : "/jack-" + user) + "/" + name + "/jack_0"))
                    return true;
                // JACK 2: beside each other.
                if (socketThere(folder + "/jack_" + name + (user.empty() ? "" : "_" + user) + "_0")) return true;
            }
    return false;
}

JackClient *JackClient::open() {
    static std::once_flag silenced;
    std::call_once(silenced, silenceJack);
    const std::string server = serverName();
    Keep &all = keep();
    const std::lock_guard hold(all.lock);
    for (JackClient *c : all.clients)
        if (!c->inUse_ && c->alive() && c->server_ == server) {
            c->inUse_ = true;
            return c;
        }
    if (!serverMayRun()) return nullptr;
    jack_status_t status{};
    // Never a server started for a program that only listens.
    jack_client_t *client = jack_client_open(kPortName, JackNoStartServer, &status);
    if (!client) return nullptr;
    jack_port_t *port = jack_port_register(client, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port) {
        jack_client_close(client); // not yet active, no port: it closes cleanly
        return nullptr;
    }
    auto *c = new JackClient;
    c->jack_ = new Jack{client, port, jack_ringbuffer_create(kRingBytes)};
    c->server_ = server;
    c->inUse_ = true;
    jack_set_process_callback(client, &JackClient::process, c);
    jack_on_shutdown(client, &JackClient::shutdown, c);
    std::thread([c] { c->handOn(); }).detach();
    all.clients.push_back(c);
    if (jack_activate(client) != 0) shutdown(c);
    return c->alive() ? c : nullptr;
}

void JackClient::leave() {
    answerTo(nullptr);
    if (alive())
        for (const std::string &output : made_)
            jack_disconnect(jack_->client, output.c_str(), jack_port_name(jack_->port));
    made_.clear();
    const std::lock_guard hold(keep().lock);
    inUse_ = false;
}

void JackClient::answerTo(Receive receive) {
    const std::lock_guard hold(receiveLock_);
    receive_ = std::move(receive);
}

// JACK's own thread, each period: no lock, no allocation, only the ring.
int JackClient::process(std::uint32_t frames, void *self) {
    auto *c = static_cast<JackClient *>(self);
    void *buffer = jack_port_get_buffer(c->jack_->port, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    bool any = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0) continue;
        // System messages (exclusive, clock, active sensing) mean nothing here.
        if (event.size == 0 || event.size > 3 || event.buffer[0] < 0x80 || event.buffer[0] >= 0xF0) continue;
        char record[kRecord] = {static_cast<char>(event.size)};
        std::copy(event.buffer, event.buffer + event.size, record + 1);
        if (jack_ringbuffer_write_space(c->jack_->ring) < kRecord) {
            c->lost_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        jack_ringbuffer_write(c->jack_->ring, record, kRecord);
        any = true;
    }
    if (any) c->jack_->ready.release();
    return 0;
}

void JackClient::shutdown(void *self) {
    auto *c = static_cast<JackClient *>(self);
    c->alive_ = false;
    c->jack_->ready.release();
}

// The client's own thread: hands what JACK's thread put in the ring on, as long as the
// program runs.
void JackClient::handOn() {
    for (;;) {
        jack_->ready.acquire();
        char record[kRecord];
        while (jack_ringbuffer_read_space(jack_->ring) >= kRecord) {
            jack_ringbuffer_read(jack_->ring, record, kRecord);
            const auto *bytes = reinterpret_cast<const std::uint8_t *>(record);
            std::vector<std::uint8_t> message(bytes + 1, bytes + 1 + bytes[0]);
            const std::lock_guard hold(receiveLock_);
            if (receive_) receive_(std::move(message));
        }
        if (!alive()) return;
    }
}

std::vector<std::string> JackClient::outputs() const {
    std::vector<std::string> found;
    if (!alive()) return found;
    if (const char **names = jack_get_ports(jack_->client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput)) {
        for (const char **n = names; *n; ++n) found.emplace_back(*n);
        jack_free(names);
    }
    return found;
}

bool JackClient::connect(const std::string &output) {
    if (!alive()) return false;
    const int done = jack_connect(jack_->client, output.c_str(), jack_port_name(jack_->port));
    if (done != 0 && done != EEXIST) return false;
    if (std::find(made_.begin(), made_.end(), output) == made_.end()) made_.push_back(output);
    return true;
}

void JackClient::disconnect(const std::string &output) {
    if (alive()) jack_disconnect(jack_->client, output.c_str(), jack_port_name(jack_->port));
    made_.erase(std::remove(made_.begin(), made_.end(), output), made_.end());
}

bool JackClient::connected(const std::string &output) const {
    return alive() && jack_port_connected_to(jack_->port, output.c_str());
}

} // namespace cbx::midiin
