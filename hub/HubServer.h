#pragma once
// The hub's server: listens on 127.0.0.1, serves up to 128 windows (a connection that
// sends nothing within a few seconds is closed and never counts), answers their
// requests through the channel each serves, forwards telegrams from the channels'
// sources (timed, or as fast as the fastest window of a channel takes them) and carries
// out the commands typed on standard input. A window too slow for its channel loses what
// does not fit its backlog, so it holds back neither the others nor the hub's memory;
// the window learns of it from an overrun record, ahead of the next telegrams it gets.
// Every action is logged as one line on standard output.

#include "hub/ChannelAction.h"
#include "hub/HubChannel.h"
#include "hub/HubCommand.h"
#include "hub/HubConsole.h"
#include "hub/HubListener.h"
#include "hub/HubSession.h"
#include "hub/ReplayLog.h"
#include "hub/SocketCanSource.h"
#include "link/LinkPackage.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx::hub {

struct HubOptions {
    uint16_t port = 0;          // 0: a free port, printed at start
    std::size_t channels = 1;
    double rate = 1.0;          // simulated time per real time
    bool flood = false;         // send as fast as the channel's fastest window takes it
    std::optional<uint64_t> count;  // stop each source after this many telegrams
    bool autostart = false;     // start the controller as soon as a window is served
    std::string name = "canrx-hub";
    // A log to replay instead of the simulated bus, one channel of the hub for each of
    // its channels (channels then does not count); empty: simulated bus.
    std::vector<ReplayChannel> replay;
    uint64_t replayFirstMicros = 0;  // the log's timeline, shared by its channels
    uint64_t replayLastMicros = 0;
    bool loop = false;          // replay the log again after its end
    // Telegrams per second of a counting sequence (SequenceSource) instead of the
    // simulated bus or a trace; scaled by rate like any source.
    std::optional<double> sequence;
    // CAN interfaces, one channel each, instead of every other source. Not with flood: a
    // live bus sets its own pace.
    std::vector<SocketCanChannel> socketCan;
    // The simulated bus carries diagnostic and J1939 sessions besides (SimulatedDiagnostics).
    bool diagnostics = false;
};

class HubServer : private HubSession::Owner {
public:
    HubServer(boost::asio::io_context& io, const HubOptions& options);
    ~HubServer() override;

    // Binds the listener; false (with the reason printed) when the port is taken.
    bool Listen();
    uint16_t Port() const;
    const std::vector<std::unique_ptr<HubChannel>>& Channels() const { return m_channels; }
    // Starts reading commands from standard input.
    void ReadCommands();
    // Runs one command line ("start", "theme 0x7437", ...); false for "quit".
    bool Command(const std::string& line);

private:
    void OnPackage(HubSession& session, const LinkPackage& package) override;
    void OnWritten(HubSession& session) override;
    void OnClosed(HubSession& session) override;
    void OnSilent(HubSession& session) override;
    // Windows that said who they are; only they count against the limit.
    std::size_t IdentifiedWindows() const;

    void OnAccepted(boost::asio::ip::tcp::socket socket);
    // Whether no window but this one is served on the channel.
    bool IsFree(std::size_t channelIndex, const HubSession& session) const;
    // The first channel that is free for this window.
    std::optional<std::size_t> FreeChannel(const HubSession& session) const;
    // Moves the window to the channel its request names, or serves it under the record
    // it announced when that names no channel of the hub.
    void Route(HubSession& session, const LinkPackage& package);
    void Tick();
    // Takes the source's telegrams up to the given time, or until `budget` went to the
    // window (flood).
    void Feed(std::size_t channelIndex, uint64_t untilMicros, std::size_t budget = SIZE_MAX);
    bool Execute(const HubCommand& command);
    void Flood(std::size_t channelIndex);
    void Forward(std::size_t channelIndex, std::vector<WireTelegram>& telegrams);
    // Sends the window an overrun record with the count of telegrams it was not sent
    // while its backlog was full, if there were any.
    void TellWithheld(HubSession& session);
    void SendStatus(std::size_t channelIndex);
    // Serves the window on the channel, under the channel's station or the given one.
    void Bind(HubSession& session, std::size_t channelIndex, std::optional<StationRecord> station = std::nullopt);
    std::vector<HubSession*> SessionsOf(std::size_t channelIndex) const;
    uint64_t SourceNow() const;
    void Log(const std::string& line) const;
    void LogCounts() const;
    // Applies the action to the channel and tells its windows; false when nothing changed.
    bool Apply(std::size_t channelIndex, ChannelAction action);
    void ApplyToAll(ChannelAction action);
    void Broadcast(LinkPackage package);
    // Sends every window the package made for its station, and logs it as one line.
    void ToEveryWindow(const char* typeName, const std::string& what,
                       const std::function<LinkPackage(const StationRecord&)>& make);

    boost::asio::io_context& m_io;
    HubOptions m_options;
    HubListener m_listener;
    boost::asio::steady_timer m_timer;
    HubConsole m_console;
    std::vector<std::unique_ptr<HubChannel>> m_channels;
    std::vector<std::shared_ptr<HubSession>> m_sessions;
    std::chrono::steady_clock::time_point m_started;
    int m_nextSession = 1;
};

// The stations the hub serves: channel i of a simulated interface.
StationRecord HubStation(std::size_t channelIndex);

} // namespace canrx::hub
