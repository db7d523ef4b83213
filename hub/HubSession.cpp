/*
 * Drives one window's socket on its executor. Start arms a silence timer and begins a read loop
 * that hands each complete package to the owner. Send queues encoded packages and posts one
 * batched write. Every completion handler stops through Ended once the session is closed or an
 * error closes it. Each pending handler holds a shared pointer to the session, so the session
 * outlives its removal from the owner until its last operation completes.
 */
#include "HubSession.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <vector>

namespace canrx::hub {

using boost::asio::ip::tcp;

HubSession::HubSession(Owner& owner, tcp::socket socket, int number)
    : m_owner(owner), m_socket(std::move(socket)), m_number(number), m_silence(m_socket.get_executor())
{
}

void HubSession::Start(std::chrono::steady_clock::duration wait)
{
    m_silence.expires_after(wait);
    // A first package or Close cancels the timer, and a cancelled wait reports an error, so
    // OnSilent is never raised for a window that has identified itself.
    m_silence.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
        if (!error && !self->m_closed && !self->m_identified)
            self->m_owner.OnSilent(*self);
    });
    Read();
}

void HubSession::Send(const LinkPackage& package)
{
    if (m_closed)
        return;
    m_writeQueue.push_back(package.ToBytes());
    if (m_writing || m_writeQueued)
        return;
    // The packages of one tick go out together: the write starts once the tick is done.
    m_writeQueued = true;
    boost::asio::post(m_socket.get_executor(), [self = shared_from_this()] {
        self->m_writeQueued = false;
        // If a write started meanwhile, or the session closed, the posted step does nothing; the
        // running write's completion picks up the queue.
        if (!self->m_closed && !self->m_writing && !self->m_writeQueue.empty())
            self->Write();
    });
}

void HubSession::Close()
{
    if (m_closed)
        return;
    // The session is marked closed before the owner is told, so a Send or Close made from OnClosed
    // returns at once and the owner hears of each session only once.
    m_closed = true;
    m_silence.cancel();
    boost::system::error_code ignored;
    m_socket.shutdown(tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
    m_owner.OnClosed(*this);
}

bool HubSession::Ended(const boost::system::error_code& error)
{
    if (!m_closed && error)
        Close();
    return m_closed;
}

void HubSession::Read()
{
    boost::asio::async_read(m_socket, boost::asio::buffer(m_readBuffer),
                            [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                if (self->Ended(error))
                                    return;
                                if (!self->m_identified) {
                                    self->m_identified = true;
                                    self->m_silence.cancel();
                                }
                                self->m_owner.OnPackage(*self, LinkPackage::FromBytes(self->m_readBuffer));
                                self->Read();
                            });
}

void HubSession::Write()
{
    // Everything waiting in one write: a window at the bus limit gets a few packages a
    // tick, and a system call for each cost the hub more than making them.
    m_writing = std::min(m_writeQueue.size(), MaxPackagesPerWrite);
    std::vector<boost::asio::const_buffer> buffers;
    buffers.reserve(m_writing);
    for (std::size_t i = 0; i < m_writing; ++i)
        buffers.push_back(boost::asio::buffer(m_writeQueue[i]));
    boost::asio::async_write(m_socket, buffers,
                             [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                 if (self->Ended(error))
                                     return;
                                 self->m_writeQueue.erase(self->m_writeQueue.begin(),
                                                          self->m_writeQueue.begin() + std::ptrdiff_t(self->m_writing));
                                 self->m_writing = 0;
                                 // The next batch starts before the owner hears of this one, so
                                 // anything sent from OnWritten queues behind a write that is
                                 // already running.
                                 if (!self->m_writeQueue.empty())
                                     self->Write();
                                 self->m_owner.OnWritten(*self);
                             });
}

} // namespace canrx::hub
