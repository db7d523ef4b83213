#pragma once
// A live CAN bus as the hub's telegram source: reads a raw CAN socket (or any descriptor
// that delivers can_frame and canfd_frame records one per read) on the hub's I/O context
// whenever the kernel has something, never blocking it, and queues what the decoder makes
// of each message until the channel takes it. The socket is read while the controller is
// stopped or receiving is paused too, and the channel drops what it does not forward: left
// unread, the kernel's queue would overflow and hand the window a stale burst behind an
// overrun once it resumes. The source ends only when the descriptor fails or closes.

#include "hub/SocketCanDecoder.h"
#include "hub/TelegramSource.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include <sys/socket.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace canrx::hub {

class SocketCanSource final : public TelegramSource {
public:
    // Reads one message the way recvmsg does. Tests put the ancillary data in that a unix
    // socket cannot carry (the kernel's drop counter).
    using Receive = std::function<ssize_t(int descriptor, msghdr& message, int flags)>;

    // Takes the descriptor over; it must be non-blocking or is made so.
    SocketCanSource(boost::asio::io_context& io, int descriptor, Receive receive = {});
    ~SocketCanSource() override;

    std::optional<uint64_t> NextTime() const override;
    WireTelegram Take() override;
    bool Live() const override { return true; }
    std::optional<bool> BusWarning() const override { return m_decoder.BusWarning(); }

private:
    void Wait();
    void ReadAvailable();

    boost::asio::posix::stream_descriptor m_socket;
    Receive m_receive;
    SocketCanDecoder m_decoder;
    std::deque<WireTelegram> m_queue;
    std::vector<WireTelegram> m_decoded;
    bool m_waiting = false;
    bool m_ended = false;
    // Handlers still queued on the I/O context when the source goes find it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A channel of the hub on a CAN interface: the interface's name for its station, the
// socket opened on it (OpenCanSocket), and how it is read (tests only).
struct SocketCanChannel {
    std::string interfaceName;
    int descriptor = -1;
    SocketCanSource::Receive receive;
};

} // namespace canrx::hub
