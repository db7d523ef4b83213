/*
 * One TCP connection: reads fill a buffer that holds up to 16 packages, whole packages are moved
 * under m_receiveLock into a receive queue, and each time some are queued the signal reports a
 * Package event. When the queue holds 101 packages, reading stops and the waiting packages are
 * held. Either a taker posts a retry, or a 50 ms grace timer lets one package replace the oldest.
 * Sends are posted to the I/O thread and written one at a time. Close fires the Status event once,
 * because the connected flag is exchanged atomically.
 */
#include "TcpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <sstream>

namespace canrx {

PackageSlot PackageSlot::FromPackage(const LinkPackage& package)
{
    PackageSlot slot;
    // A package made here always has the full size.
    slot.length = static_cast<uint16_t>(LinkPackage::Size);
    slot.bytes = package.ToBytes();
    return slot;
}

TcpConnection::TcpConnection(boost::asio::io_context& io) : m_socket(io), m_graceTimer(io)
{
}

void TcpConnection::Start(uint16_t packageSize)
{
    {
        const boost::mutex::scoped_lock guard(m_receiveLock);
        m_receiveQueue.clear();
    }
    m_sendQueue.clear();
    // The cap keeps copy_n into slot.bytes in bounds; the read buffer then holds 16 packages of
    // that size.
    m_packageSize = std::min<uint16_t>(packageSize, static_cast<uint16_t>(LinkPackage::Size));
    m_readBuffer.assign(PackagesPerRead * m_packageSize, 0);
    m_readFill = 0;
    // A socket that is already closed leaves the connection unconnected and reading unstarted.
    if (!m_socket.is_open())
        return;
    m_connected = true;
    boost::system::error_code error;
    const auto endPoint = m_socket.remote_endpoint(error);
    {
        std::ostringstream text;
        // The end-point text stays empty if the remote address cannot be read.
        if (!error)
            text << endPoint;
        const boost::mutex::scoped_lock guard(m_receiveLock);
        m_remoteEndPoint = text.str();
    }
    StartRead();
}

void TcpConnection::Close()
{
    boost::system::error_code ignored;
    // Cancelling the timer ends a held grace, and clearing m_wantsRoom stops takers from posting
    // retries.
    m_graceTimer.cancel();
    m_wantsRoom = false;
    // Only the caller that flips the flag from true fires Status; a later Close just closes a
    // socket that is still open.
    if (m_connected.exchange(false)) {
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        m_callback(shared_from_this(), ConnectionEvent::Status);
    } else if (m_socket.is_open()) {
        m_socket.close(ignored);
    }
}

void TcpConnection::Send(const PackageSlot& slot)
{
    if (!m_connected)
        return;
    // The slot is copied into the handler, and the send queue is touched only on the I/O thread;
    // the check is repeated there because a close can come between the post and the run.
    boost::asio::post(m_socket.get_executor(), [self = shared_from_this(), slot] {
        if (!self->m_connected)
            return;
        self->m_sendQueue.push_back(slot);
        // A size of 1 means no write is in flight; otherwise OnWrite chains to this package.
        if (self->m_sendQueue.size() == 1)
            self->StartWrite();
    });
}

bool TcpConnection::TakeReceived(PackageSlot& slot)
{
    const boost::mutex::scoped_lock guard(m_receiveLock);
    if (m_receiveQueue.empty())
        return false;
    slot = m_receiveQueue.front();
    m_receiveQueue.pop_front();
    // The exchange lets only one taker per hold post a retry. The retry passes false, so it only
    // fills the room the take made and drops nothing.
    if (m_wantsRoom.exchange(false))
        boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->RetryHeldPackages(false); });
    return true;
}

std::size_t TcpConnection::ReceivedCount() const
{
    const boost::mutex::scoped_lock guard(m_receiveLock);
    return m_receiveQueue.size();
}

std::string TcpConnection::RemoteEndPointText() const
{
    const boost::mutex::scoped_lock guard(m_receiveLock);
    return m_remoteEndPoint;
}

std::string TcpConnection::LastErrorText() const
{
    const boost::mutex::scoped_lock guard(m_receiveLock);
    return m_errorText;
}

void TcpConnection::SetError(const boost::system::error_code& error)
{
    const boost::mutex::scoped_lock guard(m_receiveLock);
    m_errorText = error.message();
}

void TcpConnection::StartRead()
{
    // Reads into the space after the partial package kept at the front.
    m_socket.async_read_some(boost::asio::buffer(m_readBuffer.data() + m_readFill, m_readBuffer.size() - m_readFill),
                             [self = shared_from_this()](const boost::system::error_code& error, std::size_t bytes) {
                                 self->OnRead(error, bytes);
                             });
}

void TcpConnection::OnRead(const boost::system::error_code& error, std::size_t bytes)
{
    // Completions that arrive after Close, such as an aborted read, end here and record no error.
    if (!m_connected)
        return;
    if (error) {
        SetError(error);
        Close();
        return;
    }
    m_readFill += bytes;
    PassReadPackages(false);
}

void TcpConnection::PassReadPackages(bool graceOver)
{
    const bool graceGiven = graceOver;
    std::size_t taken = 0;
    bool full = false;
    {
        const boost::mutex::scoped_lock guard(m_receiveLock);
        // Example with package size P, 2.5P bytes read and 100 queued: the first package is
        // queued, and the second finds 101 and waits unless graceOver is set. One P is taken, 1.5P
        // is kept, and Package is signalled.
        while (m_readFill - taken >= m_packageSize) {
            if (m_receiveQueue.size() >= ReceiveQueueLimit) {
                if (!graceOver) {
                    // Set under the lock, so a package taken after this check posts a retry.
                    m_wantsRoom = true;
                    full = true;
                    break;
                }
                m_receiveQueue.pop_front();
                ++m_dropped;
                graceOver = false;  // the next waiting package has a grace of its own
            }
            PackageSlot& slot = m_receiveQueue.emplace_back();
            slot.length = m_packageSize;
            std::copy_n(m_readBuffer.data() + taken, m_packageSize, slot.bytes.data());
            taken += m_packageSize;
        }
    }
    if (taken > 0) {
        // Moves the leftover partial bytes to the front of the buffer.
        std::copy(m_readBuffer.data() + taken, m_readBuffer.data() + m_readFill, m_readBuffer.data());
        m_readFill -= taken;
        m_callback(shared_from_this(), ConnectionEvent::Package);
    }
    if (full) {
        // Each package that waits has its grace in full: a retry that let none in leaves
        // the running one alone.
        if (!m_holding || graceGiven || taken > 0)
            HoldReadPackages();
        return;
    }
    // Every whole package is now queued: the hold ends and its timer is cancelled before reading
    // resumes.
    if (m_holding) {
        m_holding = false;
        m_wantsRoom = false;
        m_graceTimer.cancel();
    }
    // Reading resumes only when nothing is held, so unread bytes make TCP hold the sender back.
    StartRead();
}

void TcpConnection::HoldReadPackages()
{
    m_holding = true;
    // expires_after aborts an earlier wait, and the count also rejects a handler that had already
    // completed.
    const uint64_t hold = ++m_holdCount;
    m_graceTimer.expires_after(std::chrono::milliseconds(DropGraceMilliseconds));
    m_graceTimer.async_wait([self = shared_from_this(), hold](const boost::system::error_code& error) {
        // A grace that ended just as its package found room must not cut the next one short.
        if (!error && hold == self->m_holdCount)
            self->RetryHeldPackages(true);
    });
}

void TcpConnection::RetryHeldPackages(bool graceOver)
{
    // A retry or grace that arrives after Close, or after the hold ended, does nothing.
    if (!m_connected || !m_holding)
        return;
    PassReadPackages(graceOver);
}

void TcpConnection::StartWrite()
{
    const PackageSlot& front = m_sendQueue.front();
    // Never writes past the slot's array, whatever the length says.
    const std::size_t length = std::min<std::size_t>(front.length, front.bytes.size());
    boost::asio::async_write(m_socket, boost::asio::buffer(front.bytes.data(), length),
                             [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                 self->OnWrite(error);
                             });
}

void TcpConnection::OnWrite(const boost::system::error_code& error)
{
    if (!m_connected)
        return;
    if (error) {
        SetError(error);
        Close();
        return;
    }
    // The package is removed only once its write is done, so the buffer stays valid during
    // async_write; pushing onto a deque keeps references to existing elements valid.
    m_sendQueue.pop_front();
    if (!m_sendQueue.empty())
        StartWrite();
}

} // namespace canrx
