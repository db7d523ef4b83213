#pragma once
// One TCP connection to the main application: the socket, the queue of received
// packages the user-interface thread drains, and the queue of packages waiting to be
// written. Everything but taking received packages runs on the client's I/O thread.
//
//   created --Start()--> connected --Close() or read/write error--> closed
//
// Every close of a connected connection fires the signal once with ConnectionEvent::Status;
// ConnectionEvent::Package says that one or more complete packages were queued.

#include "link/LinkPackage.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace canrx {

// A package in transit: its length (5466 in practice) and the bytes.
struct PackageSlot {
    uint16_t length = 0;
    std::array<uint8_t, LinkPackage::Size> bytes{};

    static PackageSlot FromPackage(const LinkPackage& package);
};

// What the callback signal reports: the connection closed, or one package arrived.
enum class ConnectionEvent { Status, Package };

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
public:
    // Received packages beyond this many make room by dropping the oldest.
    static constexpr std::size_t ReceiveQueueLimit = 101;
    // A read takes up to this many packages at once: at the bus limit the main
    // application writes several together, and each read, queueing and wake-up of the
    // user-interface thread costs the same for one package as for all of them.
    static constexpr std::size_t PackagesPerRead = 16;
    // Before dropping, the connection gives the user-interface thread this long to take
    // a package: a window that is merely descheduled for a moment loses nothing, and the
    // unread bytes hold the sender back through TCP meanwhile. The read waits on a timer,
    // never on a lock, so writes go on.
    static constexpr int DropGraceMilliseconds = 50;

    using CallbackSignal = boost::signals2::signal<void(std::shared_ptr<TcpConnection>, ConnectionEvent)>;

    explicit TcpConnection(boost::asio::io_context& io);

    boost::asio::ip::tcp::socket& Socket() { return m_socket; }
    CallbackSignal& Callback() { return m_callback; }

    // I/O thread: clears both queues and, if the socket is open, starts reading packages
    // of the given size.
    void Start(uint16_t packageSize);
    // I/O thread: shuts the socket down and fires ConnectionEvent::Status if it was connected.
    void Close();
    // Any thread: queues a copy for writing; packages leave one at a time in this order.
    void Send(const PackageSlot& slot);
    // User-interface thread: moves the oldest received package out; false when none waits.
    bool TakeReceived(PackageSlot& slot);

    bool IsConnected() const { return m_connected.load(); }
    std::string RemoteEndPointText() const;
    std::string LastErrorText() const;
    // Packages dropped because the receive queue was full (since the connection started).
    uint64_t DroppedPackages() const { return m_dropped.load(); }
    // Packages waiting to be taken.
    std::size_t ReceivedCount() const;

private:
    void StartRead();
    void OnRead(const boost::system::error_code& error, std::size_t bytes);
    // Moves the whole packages read into the receive queue and reads on. Packages that
    // find the queue full wait: queued as soon as a package was taken, or each in place of
    // the oldest when a grace of its own ran out (graceOver: the first one's has).
    void PassReadPackages(bool graceOver);
    void HoldReadPackages();
    void RetryHeldPackages(bool graceOver);
    void StartWrite();
    void OnWrite(const boost::system::error_code& error);
    void SetError(const boost::system::error_code& error);

    boost::asio::ip::tcp::socket m_socket;
    std::atomic<bool> m_connected{false};
    uint16_t m_packageSize = static_cast<uint16_t>(LinkPackage::Size);
    std::vector<uint8_t> m_readBuffer;       // I/O thread only
    std::size_t m_readFill = 0;              // I/O thread only: bytes read and not yet queued
    boost::asio::steady_timer m_graceTimer;
    bool m_holding = false;                  // I/O thread only: whole packages wait for room
    uint64_t m_holdCount = 0;                // I/O thread only: tells a stale grace timer apart
    std::atomic<bool> m_wantsRoom{false};    // a taker posts a retry while this is set
    mutable boost::mutex m_receiveLock;
    std::deque<PackageSlot> m_receiveQueue;  // guarded by m_receiveLock
    std::deque<PackageSlot> m_sendQueue;     // I/O thread only
    std::string m_remoteEndPoint;            // guarded by m_receiveLock
    std::string m_errorText;                 // guarded by m_receiveLock
    std::atomic<uint64_t> m_dropped{0};
    CallbackSignal m_callback;
};

} // namespace canrx
