/*
 * Listens on the loopback address and accepts connections one at a time: Listen must succeed
 * before Start, after which each accepted socket goes to the handler and another accept is queued.
 * A failed accept arms the retry timer instead, and the next accept starts only when the timer
 * fires; m_failures links the two paths, so only the first failure and the recovery are logged.
 */
#include "HubListener.h"

#include <chrono>
#include <cstdio>

namespace canrx::hub {

namespace {

using boost::asio::ip::tcp;

// Long enough that a process out of file descriptors does not spin on the pending
// connection, short enough that a window gets in soon after one went away.
constexpr auto AcceptRetryPause = std::chrono::milliseconds(50);

} // namespace

HubListener::HubListener(boost::asio::io_context& io, Logger log)
    : m_acceptor(io), m_retryTimer(io), m_log(std::move(log))
{
}

bool HubListener::Listen(uint16_t port)
{
    boost::system::error_code error;
    // Port 0 lets the system pick a free port, which Port reads back afterwards.
    const tcp::endpoint endPoint(boost::asio::ip::make_address("127.0.0.1"), port);
    m_acceptor.open(endPoint.protocol(), error);
    if (!error)
        m_acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        m_acceptor.bind(endPoint, error);
    if (!error)
        m_acceptor.listen(tcp::acceptor::max_listen_connections, error);
    if (error) {
        std::fprintf(stderr, "canrx-hub: cannot listen on 127.0.0.1:%u: %s\n", port, error.message().c_str());
        return false;
    }
    return true;
}

uint16_t HubListener::Port() const
{
    boost::system::error_code error;
    const auto endPoint = m_acceptor.local_endpoint(error);
    return error ? 0 : endPoint.port();
}

void HubListener::Start(Handler handler)
{
    m_handler = std::move(handler);
    Accept();
}

void HubListener::Accept()
{
    m_acceptor.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        // Cancellation or a closed acceptor ends the accept loop without a retry.
        if (error == boost::asio::error::operation_aborted || !m_acceptor.is_open())
            return;
        if (error) {
            OnFailed(error);
            return;
        }
        if (m_failures > 0) {
            m_log("accepting again after " + std::to_string(m_failures) + " failed accept(s)");
            m_failures = 0;
        }
        m_handler(std::move(socket));
        Accept();
    });
}

void HubListener::OnFailed(const boost::system::error_code& error)
{
    // The post-increment means only the failure that takes the count from 0 to 1 is logged.
    if (m_failures++ == 0)
        m_log("accept failed: " + error.message() + "; retrying every "
              + std::to_string(AcceptRetryPause.count()) + " ms");
    m_retryTimer.expires_after(AcceptRetryPause);
    m_retryTimer.async_wait([this](const boost::system::error_code& timerError) {
        // A cancelled wait leaves accepting stopped.
        if (!timerError)
            Accept();
    });
}

} // namespace canrx::hub
