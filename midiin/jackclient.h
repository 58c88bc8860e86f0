#pragma once
// The composer's JACK client, through libjack itself: one input port "Cantobox", and
// connections to other clients' outputs made by JACK (no port of ours for each). Works with
// JACK 1's library and JACK 2's alike, never starts a server, and notices a server that
// stops.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cbx::midiin {

class JackClient {
public:
    using Receive = std::function<void(std::vector<std::uint8_t>)>;

    // The client of the server JACK_DEFAULT_SERVER names (JACK's default when unset), with
    // its port; null when no server runs there. A client let go of is taken again by the
    // next open on the same server while that server lives: clients are never closed
    // while the program runs (libjack's threads and a port taken away raced), only left.
    static JackClient *open();
    // Whether a server may run under that name: its socket is where JACK 1 or JACK 2 puts
    // it. Cheap (a few file lookups), so that a machine without a server is looked at
    // often for nothing: JACK 1's library runs `jackd -l` at each open.
    static bool serverMayRun();
    // Gives the client back for the next open: it answers to nothing and drops the
    // connections made through connect().
    void leave();

    // False once the server went away; the client is then left for good.
    bool alive() const { return alive_.load(); }
    // Called on a thread of the client's own, once for each channel message, in order.
    void answerTo(Receive receive);

    // The MIDI outputs of every client (ours has none).
    std::vector<std::string> outputs() const;
    bool connect(const std::string &output);
    void disconnect(const std::string &output);
    bool connected(const std::string &output) const;
    // Messages lost because the thread handing them on fell behind.
    std::uint64_t lost() const { return lost_.load(); }

    JackClient(const JackClient &) = delete;
    JackClient &operator=(const JackClient &) = delete;

private:
    JackClient() = default;
    ~JackClient() = default; // never: see open()
    struct Jack;
    static int process(std::uint32_t frames, void *self);
    static void shutdown(void *self);
    void handOn();

    Jack *jack_ = nullptr;
    std::string server_;
    bool inUse_ = false;
    std::atomic<bool> alive_{true};
    std::atomic<std::uint64_t> lost_{0};
    std::mutex receiveLock_;
    Receive receive_;
    std::vector<std::string> made_; // connections made through connect()
};

} // namespace cbx::midiin
