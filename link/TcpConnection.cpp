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
    m_packageSize = std::min<uint16_t>(packageSize, static_cast<uint16_t>(LinkPackage::Size));
    if (!m_socket.is_open())
        return;
    m_connected = true;
    boost::system::error_code error;
    const auto endPoint = m_socket.remote_endpoint(error);
    {
        std::ostringstream text;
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
    m_graceTimer.cancel();
    m_wantsRoom = false;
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
    boost::asio::post(m_socket.get_executor(), [self = shared_from_this(), slot] {
        if (!self->m_connected)
            return;
        self->m_sendQueue.push_back(slot);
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
    if (m_wantsRoom.exchange(false))
        boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->RetryHeldPackage(false); });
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
    m_readSlot.length = m_packageSize;
    boost::asio::async_read(m_socket, boost::asio::buffer(m_readSlot.bytes.data(), m_packageSize),
                            boost::asio::transfer_exactly(m_packageSize),
                            [self = shared_from_this()](const boost::system::error_code& error, std::size_t bytes) {
                                self->OnRead(error, bytes);
                            });
}

void TcpConnection::OnRead(const boost::system::error_code& error, std::size_t bytes)
{
    if (!m_connected)
        return;
    if (error) {
        SetError(error);
        Close();
        return;
    }
    if (bytes != m_packageSize) {
        StartRead();
        return;
    }
    if (!QueueReadPackage(false)) {
        HoldReadPackage();
        return;
    }
    m_callback(shared_from_this(), ConnectionEvent::Package);
    StartRead();
}

bool TcpConnection::QueueReadPackage(bool graceOver)
{
    const boost::mutex::scoped_lock guard(m_receiveLock);
    if (m_receiveQueue.size() >= ReceiveQueueLimit) {
        if (!graceOver) {
            // Set under the lock, so a package taken after this check posts a retry.
            m_wantsRoom = true;
            return false;
        }
        m_receiveQueue.pop_front();
        ++m_dropped;
    }
    m_receiveQueue.push_back(m_readSlot);
    return true;
}

void TcpConnection::HoldReadPackage()
{
    m_holding = true;
    const uint64_t hold = ++m_holdCount;
    m_graceTimer.expires_after(std::chrono::milliseconds(DropGraceMilliseconds));
    m_graceTimer.async_wait([self = shared_from_this(), hold](const boost::system::error_code& error) {
        // A grace that ended just as its package found room must not cut the next one short.
        if (!error && hold == self->m_holdCount)
            self->RetryHeldPackage(true);
    });
}

void TcpConnection::RetryHeldPackage(bool graceOver)
{
    if (!m_connected || !m_holding)
        return;
    if (!QueueReadPackage(graceOver))
        return;  // still full: the timer or the next taken package tries again
    m_holding = false;
    m_wantsRoom = false;
    m_graceTimer.cancel();
    m_callback(shared_from_this(), ConnectionEvent::Package);
    StartRead();
}

void TcpConnection::StartWrite()
{
    const PackageSlot& front = m_sendQueue.front();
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
    m_sendQueue.pop_front();
    if (!m_sendQueue.empty())
        StartWrite();
}

} // namespace canrx
