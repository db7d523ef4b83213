#pragma once
// One window's connection to the hub: reads whole packages and hands them to its owner,
// writes queued packages one at a time, and tells the owner when a write went out (a
// flooded channel sends more then) and when the connection closed. Any error closes it.

#include "link/LinkPackage.h"

#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

namespace canrx::hub {

class HubSession : public std::enable_shared_from_this<HubSession> {
public:
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void OnPackage(HubSession& session, const LinkPackage& package) = 0;
        virtual void OnWritten(HubSession& session) = 0;
        virtual void OnClosed(HubSession& session) = 0;
    };

    HubSession(Owner& owner, boost::asio::ip::tcp::socket socket, int number);

    // The window's number in the hub's log.
    int Number() const { return m_number; }
    // The channel that serves the window; none until the server binds it.
    std::optional<std::size_t> Channel() const { return m_channel; }
    // The record packages to the window are addressed with: the channel's own, or the
    // window's when it announced one the hub does not know.
    const StationRecord& Station() const { return m_station; }
    void Bind(std::size_t channelIndex, const StationRecord& station)
    {
        m_channel = channelIndex;
        m_station = station;
    }
    // Packages not yet written to the socket, the one being written included.
    std::size_t Queued() const { return m_writeQueue.size(); }
    bool Closed() const { return m_closed; }

    void Start() { Read(); }
    void Send(const LinkPackage& package);
    void Close();

private:
    using Bytes = std::array<uint8_t, LinkPackage::Size>;

    void Read();
    void Write();
    // Whether a completion handler must stop: the session was closed meanwhile, or the
    // error closes it now.
    bool Ended(const boost::system::error_code& error);

    Owner& m_owner;
    boost::asio::ip::tcp::socket m_socket;
    int m_number;
    std::optional<std::size_t> m_channel;
    StationRecord m_station;
    Bytes m_readBuffer{};
    std::deque<Bytes> m_writeQueue;
    bool m_closed = false;
};

} // namespace canrx::hub
