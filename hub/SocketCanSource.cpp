/*
 * Reads a CAN socket on Boost.Asio in bursts. Wait arms a readiness wait, and its handler calls
 * ReadAvailable, which drains messages until the socket has none left or the queue is full,
 * decoding each into telegrams. Take hands queued telegrams out and re-arms the wait once the
 * queue falls below half the limit. m_waiting keeps at most one wait armed, and m_alive lets
 * handlers that outlive the source return without touching it.
 */
#include "hub/SocketCanSource.h"

#include <linux/can.h>

#include <cerrno>
#include <chrono>

namespace canrx::hub {

namespace {

// Telegrams read ahead of the channel. Beyond this the socket is left unread until the
// channel catches up, so the kernel counts what is lost and the window sees an overrun.
constexpr std::size_t QueueLimit = 65536;

uint64_t WallClockMicros()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

SocketCanSource::SocketCanSource(boost::asio::io_context& io, int descriptor, Receive receive)
    : m_socket(io, descriptor), m_receive(std::move(receive))
{
    if (!m_receive)
        m_receive = [](int fd, msghdr& message, int flags) { return ::recvmsg(fd, &message, flags); };
    boost::system::error_code ignored;
    // A failure here is ignored; every read also passes MSG_DONTWAIT.
    m_socket.non_blocking(true, ignored);
    Wait();
}

// Handlers queued on the I/O context find either this flag false or their weak pointer expired.
SocketCanSource::~SocketCanSource()
{
    *m_alive = false;
}

std::optional<uint64_t> SocketCanSource::NextTime() const
{
    // Queued telegrams are due at once, so 0 puts them ahead of any time; with an empty queue an
    // ended source reports nothing and a running one NotYet.
    if (!m_queue.empty())
        return 0;
    if (m_ended)
        return std::nullopt;
    return NotYet;
}

WireTelegram SocketCanSource::Take()
{
    WireTelegram telegram = m_queue.front();
    m_queue.pop_front();
    // Re-arming only below half the limit gives slack: a full queue of 65,536 starts reading again
    // once it is down to 32,767.
    if (!m_waiting && !m_ended && m_queue.size() < QueueLimit / 2)
        Wait();
    return telegram;
}

void SocketCanSource::Wait()
{
    m_waiting = true;
    m_socket.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                        [this, alive = std::weak_ptr<bool>(m_alive)](const boost::system::error_code& error) {
                            const auto living = alive.lock();
                            if (!living || !*living)
                                return;
                            m_waiting = false;
                            // Any error, cancellation included, ends the source for good.
                            if (error) {
                                m_ended = true;
                                return;
                            }
                            ReadAvailable();
                        });
}

void SocketCanSource::ReadAvailable()
{
    alignas(canfd_frame) uint8_t frame[CANFD_MTU];
    // Room for a timestamp and a drop counter, plus 64 spare bytes.
    alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(timespec)) + CMSG_SPACE(sizeof(uint32_t)) + 64];
    while (m_queue.size() < QueueLimit) {
        iovec buffer{frame, sizeof frame};
        msghdr message{};
        message.msg_iov = &buffer;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = m_receive(m_socket.native_handle(), message, MSG_DONTWAIT);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            // A CAN interface taken down reports ENETDOWN once; it may come up again.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENETDOWN)
                m_ended = true;
            break;
        }
        // Only a zero-length read without MSG_TRUNC ends the source; with MSG_TRUNC the message
        // still goes to the decoder.
        if (length == 0 && !(message.msg_flags & MSG_TRUNC)) {
            m_ended = true;  // the peer of a socket pair closed
            break;
        }
        // Reused across messages; clearing it first keeps the previous message's telegrams from
        // being queued again.
        m_decoded.clear();
        m_decoder.Decode(ReadSocketCanMessage(message, static_cast<std::size_t>(length)), WallClockMicros(),
                         m_decoded);
        m_queue.insert(m_queue.end(), m_decoded.begin(), m_decoded.end());
    }
    // With a full queue no wait is armed, and Take re-arms it.
    if (!m_ended && m_queue.size() < QueueLimit)
        Wait();
}

} // namespace canrx::hub
