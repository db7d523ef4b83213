#pragma once
// The hub's listening socket on 127.0.0.1: hands every accepted connection to its owner
// and keeps accepting whatever happens. A failed accept (out of file descriptors, say)
// pauses accepting briefly instead of ending it, since the cause usually clears once
// windows go away.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace canrx::hub {

class HubListener {
public:
    using Handler = std::function<void(boost::asio::ip::tcp::socket)>;
    using Logger = std::function<void(const std::string&)>;

    HubListener(boost::asio::io_context& io, Logger log);

    // Binds to the port (0: a free one); false with the reason printed on standard error.
    bool Listen(uint16_t port);
    uint16_t Port() const;
    // Starts accepting; every connection goes to `handler`.
    void Start(Handler handler);

private:
    void Accept();
    void OnFailed(const boost::system::error_code& error);

    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_retryTimer;
    Logger m_log;
    Handler m_handler;
    // Failed accepts since the last one that worked: the first is logged, the rest are
    // summed up when accepting works again, so a long shortage does not flood the log.
    uint64_t m_failures = 0;
};

} // namespace canrx::hub
