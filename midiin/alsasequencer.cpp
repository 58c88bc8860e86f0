/*
 * Receives MIDI at one port of an ALSA sequencer client and turns the events into short byte
 * messages. open() makes the client, port, decoder and wake pipe, then starts a thread that waits
 * in poll(), decodes and calls the receiver. The caller's thread lists other clients' ports and
 * subscribes to them, which is what brings their events here. Destruction wakes the thread through
 * the pipe and joins it before releasing what it uses.
 */
#include "midiin/alsasequencer.h"

#include "midiin/midiinput.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace cbx::midiin {

namespace {

void sayNothing(const char *, int, const char *, int, const char *, ...) {}

// The sequencer through libasound. Its reading thread and the caller's share the client, as
// ALSA allows: the one only takes events in, the other only asks and subscribes.
class LibasoundSequencer final : public AlsaSequencer {
public:
    static std::unique_ptr<AlsaSequencer> open(Receive receive) {
        static std::once_flag silenced;
        // A machine without a sequencer is no error of the user's: the status line says so.
        std::call_once(silenced, [] { snd_lib_error_set_handler(sayNothing); });
        snd_seq_t *seq = nullptr;
        // Non-blocking, so that snd_seq_event_input() in read() returns -EAGAIN on an empty queue
        // instead of waiting where the pipe cannot wake it.
        if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return nullptr;
        // From here s owns seq: a failure below returns nullptr, and the destructor releases
        // whatever was made so far.
        std::unique_ptr<LibasoundSequencer> s(new LibasoundSequencer(seq, std::move(receive)));
        snd_seq_set_client_name(seq, kPortName);
        s->port_ = snd_seq_create_simple_port(seq, kPortName, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (s->port_ < 0 || snd_midi_event_new(16, &s->decoder_) < 0 || ::pipe2(s->wake_, O_CLOEXEC) != 0)
            return nullptr;
        // Otherwise a repeated status byte may be left out: a second 90 3C 40 would come as 3C 40,
        // and read() would drop it for starting below 0x80.
        snd_midi_event_no_status(s->decoder_, 1); // each message with its status byte
        s->self_ = snd_seq_client_id(seq);
        // Started last, as read() uses the decoder and the pipe. The bare pointer holds because
        // the destructor joins the thread.
        s->reader_ = std::thread([p = s.get()] { p->read(); });
        return s;
    }

    ~LibasoundSequencer() override {
        // Not joinable when open() gave up before starting the thread.
        if (reader_.joinable()) {
            const char stop = 0;
            (void)!::write(wake_[1], &stop, 1);
            // Waits for a receiver call still running, so the receiver must not destroy this
            // object itself: the thread would be joining itself.
            reader_.join();
        }
        for (const int fd : wake_)
            if (fd >= 0) ::close(fd);
        if (decoder_) snd_midi_event_free(decoder_);
        snd_seq_close(seq_);
    }

    std::vector<SequencerPort> outputs() override {
        std::vector<SequencerPort> found;
        snd_seq_client_info_t *client;
        snd_seq_port_info_t *port;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // -1 starts before the first client; each query moves on to the next one until none is
        // left. Ports are walked the same way, anew for each client.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq_, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            if (id == SND_SEQ_CLIENT_SYSTEM || id == self_) continue; // its timer and announcements; ours
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq_, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                // Capabilities are named from the other side: READ means that others may read from
                // the port, so it is an output. Both bits are required.
                const unsigned sends = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
                if ((caps & sends) != sends || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
                if (!(snd_seq_port_info_get_type(port) &
                      (SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_APPLICATION)))
                    continue;
                found.push_back({id, snd_seq_port_info_get_port(port), snd_seq_client_info_get_name(client),
                                 snd_seq_port_info_get_name(port)});
            }
        }
        return found;
    }

    bool subscribe(int client, int port) override {
        const int done = snd_seq_connect_from(seq_, port_, client, port);
        return done == 0 || done == -EBUSY; // -EBUSY: subscribed already
    }
    void unsubscribe(int client, int port) override { snd_seq_disconnect_from(seq_, port_, client, port); }

private:
    LibasoundSequencer(snd_seq_t *seq, Receive receive) : seq_(seq), receive_(std::move(receive)) {}

    void read() {
        const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
        // One entry more than ALSA needs; the pipe takes the last, which is why fds.back() tells
        // of a stop.
        std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
        snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(count), POLLIN);
        fds[static_cast<std::size_t>(count)] = {wake_[0], POLLIN, 0};
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
            // Looked at before the events, so what is still queued at a stop is not handed on.
            if (fds.back().revents) return;
            // Takes events until none is left: libasound may have read several into its own
            // buffer, which poll() does not see.
            for (;;) {
                snd_seq_event_t *event = nullptr;
                const int got = snd_seq_event_input(seq_, &event);
                if (got == -ENOSPC) continue; // the kernel's queue overflowed: what is left comes next
                if (got < 0 || !event) break; // -EAGAIN: all taken
                unsigned char bytes[16];
                // A note-on such as 90 3C 40 gives size 3 and passes the test below; an event with
                // no MIDI form gives a negative size and fails it.
                const long size = snd_midi_event_decode(decoder_, bytes, sizeof bytes, event);
                // Channel messages only: system ones (exclusive, clock, sensing) mean nothing here,
                // nor do the sequencer's own (a subscription made).
                if (size >= 1 && size <= 3 && bytes[0] >= 0x80 && bytes[0] < 0xF0)
                    receive_(std::vector<std::uint8_t>(bytes, bytes + size));
            }
        }
    }

    snd_seq_t *seq_;
    // Runs on the reader thread, so what it shares with other threads needs its own guarding.
    Receive receive_;
    int port_ = -1, self_ = -1;
    snd_midi_event_t *decoder_ = nullptr;
    // Read end, then write end; -1 until made, so that the destructor closes only what exists.
    int wake_[2] = {-1, -1};
    std::thread reader_;
};

} // namespace

std::unique_ptr<AlsaSequencer> openAlsaSequencer(AlsaSequencer::Receive receive) {
    return LibasoundSequencer::open(std::move(receive));
}

} // namespace cbx::midiin
