#pragma once
// The hub's server: listens on 127.0.0.1, serves any number of windows, answers their
// requests through the channel each serves, forwards telegrams from the channels'
// sources (timed, or as fast as each link takes them) and takes commands on standard
// input. Every action is logged as one line on standard output.

#include "hub/HubChannel.h"
#include "link/LinkPackage.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx::hub {

struct HubOptions {
    uint16_t port = 0;          // 0: a free port, printed at start
    std::size_t channels = 1;
    double rate = 1.0;          // simulated time per real time
    bool flood = false;         // send as fast as each link takes it
    std::optional<uint64_t> count;  // stop each source after this many telegrams
    bool autostart = false;     // start the controller as soon as a window is served
    std::string name = "canrx-hub";
    // Records of a trace file to replay instead of the simulated bus; null: simulated bus.
    std::shared_ptr<const std::vector<RxTelegram>> trace;
    bool loop = false;          // replay the trace again after its end
    // Telegrams per second of a counting sequence (SequenceSource) instead of the
    // simulated bus or a trace; scaled by rate like any source.
    std::optional<double> sequence;
};

class HubServer {
public:
    HubServer(boost::asio::io_context& io, const HubOptions& options);
    ~HubServer();

    // Binds the listener; false (with the reason printed) when the port is taken.
    bool Listen();
    uint16_t Port() const;
    const std::vector<std::unique_ptr<HubChannel>>& Channels() const { return m_channels; }
    // Starts reading commands from standard input.
    void ReadCommands();
    // Runs one command line ("start", "theme 0x7437", ...); false for "quit".
    bool Command(const std::string& line);

private:
    class Session;

    void Accept();
    void Tick();
    // Takes the source's telegrams up to the given time, or until `budget` went to the
    // window (flood).
    void Feed(std::size_t channelIndex, uint64_t untilMicros, std::size_t budget = SIZE_MAX);
    void ReadCommandLine();
    void Flood(std::size_t channelIndex);
    void Forward(std::size_t channelIndex, std::vector<WireTelegram>& telegrams);
    void SendStatus(std::size_t channelIndex);
    void OnPackage(Session& session, const LinkPackage& package);
    void Bind(Session& session, std::size_t channelIndex);
    void Remove(Session& session);
    std::vector<Session*> SessionsOf(std::size_t channelIndex) const;
    uint64_t SourceNow() const;
    uint64_t Epoch(std::size_t channelIndex) const { return m_epochMicros[channelIndex]; }
    void Log(const std::string& line) const;
    void LogCounts() const;
    void ForEachChannel(const char* what, bool (HubServer::*action)(std::size_t));
    bool StartChannel(std::size_t index);
    bool StopChannel(std::size_t index);
    bool PauseChannel(std::size_t index);
    bool ContinueChannel(std::size_t index);
    bool BusOffChannel(std::size_t index);
    bool RecoverChannel(std::size_t index);
    void Broadcast(const LinkPackage& package, const char* what);

    boost::asio::io_context& m_io;
    HubOptions m_options;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_timer;
    boost::asio::posix::stream_descriptor m_input;
    boost::asio::streambuf m_inputBuffer;
    std::vector<std::unique_ptr<HubChannel>> m_channels;
    std::vector<uint64_t> m_taken;        // source telegrams taken per channel
    std::vector<uint64_t> m_forwarded;    // frames (not events) queued for a window
    std::vector<uint64_t> m_withheld;     // frames a window too far behind did not get
    std::vector<bool> m_ended;            // source ended or count reached
    std::vector<bool> m_endReported;
    std::vector<uint64_t> m_epochMicros;  // wall-clock time of source time 0
    std::vector<std::shared_ptr<Session>> m_sessions;
    std::chrono::steady_clock::time_point m_started;
    int m_nextSession = 1;
};

// The stations the hub serves: channel i of a simulated interface.
StationRecord HubStation(std::size_t channelIndex);

} // namespace canrx::hub
