#pragma once
// Helpers for tests that drive the link against a real TCP peer on 127.0.0.1: a
// QCoreApplication for queued calls and a blocking Asio server the test controls.

#include "link/LinkPackage.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace canrx::test {

inline QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "link_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    App();
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Keeps the event loop turning for a while, for checks that something does NOT happen.
inline void Settle(int ms = 200)
{
    WaitFor([] { return false; }, ms);
}

// A port on which nobody listens (bound once by the system, then released).
inline uint16_t FreePort()
{
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

// The next whole package from a socket, or nothing when none arrives in time; the event
// loop keeps turning meanwhile.
inline std::optional<LinkPackage> ReceivePackage(boost::asio::ip::tcp::socket& socket, int timeoutMs = 3000)
{
    std::array<uint8_t, LinkPackage::Size> bytes{};
    std::size_t have = 0;
    QElapsedTimer timer;
    timer.start();
    while (have < bytes.size()) {
        pollfd fd{socket.native_handle(), POLLIN, 0};
        const int remaining = timeoutMs - static_cast<int>(timer.elapsed());
        if (remaining <= 0 || ::poll(&fd, 1, std::min(remaining, 20)) < 0)
            return std::nullopt;
        if (!(fd.revents & POLLIN)) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
            continue;
        }
        boost::system::error_code error;
        have += socket.read_some(boost::asio::buffer(bytes.data() + have, bytes.size() - have), error);
        if (error)
            return std::nullopt;
    }
    return LinkPackage::FromBytes(bytes);
}

// The main application's end of one link, driven synchronously from the test.
class TestServer {
public:
    TestServer() : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {}

    uint16_t Port() const { return m_acceptor.local_endpoint().port(); }

    // Waits for the client while the event loop keeps turning.
    bool Accept(int timeoutMs = 3000)
    {
        m_acceptor.non_blocking(true);
        return WaitFor(
            [this] {
                boost::system::error_code error;
                m_acceptor.accept(m_socket, error);
                return !error;
            },
            timeoutMs);
    }

    void Send(const LinkPackage& package)
    {
        const auto bytes = package.ToBytes();
        SendRaw(bytes.data(), bytes.size());
    }

    void SendRaw(const uint8_t* data, std::size_t size)
    {
        m_socket.non_blocking(false);
        boost::asio::write(m_socket, boost::asio::buffer(data, size));
    }

    // The next whole package, or nothing when none arrives in time.
    std::optional<LinkPackage> Receive(int timeoutMs = 3000) { return ReceivePackage(m_socket, timeoutMs); }

    // Closes with a reset instead of an orderly shutdown.
    void Reset()
    {
        boost::system::error_code ignored;
        m_socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
        m_socket.close(ignored);
    }

    void Close()
    {
        boost::system::error_code ignored;
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }

private:
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::ip::tcp::socket m_socket{m_io};
};

} // namespace canrx::test
