#pragma once
// The TCP client that links this window to the main application on 127.0.0.1. It owns
// one connection at a time and the I/O thread that runs it, and reports connection
// changes and received packages through the callbacks it was given, on that thread.

#include "link/TcpConnection.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace canrx {

// The end point the client connects to.
struct PeerIdentity {
    std::string address;
    uint16_t port = 0;
};

// What the client reports, called on its I/O thread: the receiver must hand the work to
// its own thread and return at once.
struct TcpClientEvents {
    // The connection came up, failed or closed; IsConnected() tells which.
    std::function<void()> statusChanged;
    // Packages were queued; Connection()->TakeReceived() takes them. Told once per batch:
    // when BatchPackages wait, BatchDelay after the first of them, and before any
    // status change, so that the receiver's thread wakes a few times per refresh rather
    // than once per package.
    std::function<void()> packageReceived;
};

class TcpClient {
public:
    static constexpr const char* Host = "127.0.0.1";
    static constexpr std::size_t BatchPackages = 16;
    static constexpr std::chrono::milliseconds BatchDelay{30};

    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Closes any connection, then connects asynchronously to 127.0.0.1 at the decimal
    // port text; the outcome arrives as statusChanged.
    void Connect(const std::string& portText, TcpClientEvents events);
    // Closes the connection, ends the I/O thread and waits for it.
    void Disconnect();
    // Hands a package to the connection; dropped when not connected.
    void Send(const PackageSlot& slot);

    std::shared_ptr<TcpConnection> Connection() const;
    bool IsConnected() const;
    std::string LastErrorText() const;
    const PeerIdentity& Peer() const { return m_peer; }

private:
    void OnConnected(const std::shared_ptr<TcpConnection>& connection, uint16_t packageSize,
                     const boost::system::error_code& error);
    void OnCallback(const std::shared_ptr<TcpConnection>& connection, ConnectionEvent type);
    void ReportStatus();
    void ReportPackages();
    void SetLastError(const std::string& text);

    boost::asio::io_context m_io;
    boost::asio::steady_timer m_batchTimer{m_io};
    bool m_batchArmed = false;  // I/O thread only
    boost::thread m_thread;
    TcpClientEvents m_events;
    PeerIdentity m_peer;
    mutable boost::mutex m_lock;             // connection and error text
    std::shared_ptr<TcpConnection> m_connection;
    std::string m_lastError;
};

} // namespace canrx
