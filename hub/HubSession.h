#pragma once
// One window's connection to the hub: reads whole packages and hands them to its owner,
// writes everything queued in one write at a time, and tells the owner when a write went
// out (a flooded channel sends more then) and when the connection closed. Any error
// closes it.

#include "link/LinkPackage.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace canrx::hub {

class HubSession : public std::enable_shared_from_this<HubSession> {
public:
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void OnPackage(HubSession& session, const LinkPackage& package) = 0;
        virtual void OnWritten(HubSession& session) = 0;
        virtual void OnClosed(HubSession& session) = 0;
        // The peer sent nothing within the time it had to say who it is.
        virtual void OnSilent(HubSession& session) = 0;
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
    // Packages not yet written to the socket, those of the write in flight included.
    std::size_t Queued() const { return m_writeQueue.size(); }
    // Telegrams withheld because the backlog was full, not yet told to the window; the
    // server tells it with an overrun record ahead of the next telegrams it sends.
    void Withhold(uint64_t frames) { m_withheld += frames; }
    uint64_t TakeWithheld() { return std::exchange(m_withheld, 0); }
    bool Closed() const { return m_closed; }
    // Whether the peer sent a package, and with it its station record: only then is it a
    // window. A connection that never does holds a descriptor and nothing else.
    bool Identified() const { return m_identified; }

    // Starts reading; the owner hears of a peer that sends nothing within `wait`.
    void Start(std::chrono::steady_clock::duration wait);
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
    // Packages at the front of the queue the write in flight carries.
    std::size_t m_writing = 0;
    bool m_writeQueued = false;
    static constexpr std::size_t MaxPackagesPerWrite = 64;
    bool m_closed = false;
    bool m_identified = false;
    boost::asio::steady_timer m_silence;
    uint64_t m_withheld = 0;
};

} // namespace canrx::hub
