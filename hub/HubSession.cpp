#include "HubSession.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace canrx::hub {

using boost::asio::ip::tcp;

HubSession::HubSession(Owner& owner, tcp::socket socket, int number)
    : m_owner(owner), m_socket(std::move(socket)), m_number(number), m_silence(m_socket.get_executor())
{
}

void HubSession::Start(std::chrono::steady_clock::duration wait)
{
    m_silence.expires_after(wait);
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
    if (m_writeQueue.size() == 1)
        Write();
}

void HubSession::Close()
{
    if (m_closed)
        return;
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
    boost::asio::async_write(m_socket, boost::asio::buffer(m_writeQueue.front()),
                             [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                 if (self->Ended(error))
                                     return;
                                 self->m_writeQueue.pop_front();
                                 if (!self->m_writeQueue.empty())
                                     self->Write();
                                 self->m_owner.OnWritten(*self);
                             });
}

} // namespace canrx::hub
