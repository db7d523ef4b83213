#include "HubServer.h"

#include "hub/SequenceSource.h"
#include "hub/SimulatedBus.h"
#include "hub/TraceSource.h"
#include "link/Packages.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace canrx::hub {

namespace {

using boost::asio::ip::tcp;

constexpr auto TickPeriod = std::chrono::milliseconds(5);
// Packages a flooded link keeps in flight; the socket's own backpressure does the rest.
constexpr std::size_t FloodDepth = 4;
// A window this far behind in timed mode loses telegrams instead of growing the queue.
constexpr std::size_t TimedQueueLimit = 2000;

uint64_t WallClockMicros()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

std::string RateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", rate);
    return text;
}

// What a window's request package asks of its channel's controller, if anything.
std::optional<ChannelAction> RequestedAction(const LinkPackage& package)
{
    switch (static_cast<PackageType>(package.type)) {
    case PackageType::StartController: return ChannelAction::Start;
    case PackageType::StopController: return ChannelAction::Stop;
    case PackageType::ReceivePause: return PayloadU32(package) != 0 ? ChannelAction::Pause : ChannelAction::Continue;
    default: return std::nullopt;
    }
}

} // namespace

StationRecord HubStation(std::size_t channelIndex)
{
    StationRecord station;
    station.interfaceKind = 1;
    station.firstText = "Simulated vehicle bus";
    station.serialText = "HUB-0001";
    station.deviceName = "canrx-hub";
    station.channelIndex = static_cast<uint16_t>(channelIndex);
    station.canFd = 1;
    return station;
}

HubServer::HubServer(boost::asio::io_context& io, const HubOptions& options)
    : m_io(io), m_options(options), m_acceptor(io), m_timer(io), m_input(io)
{
    const uint64_t now = WallClockMicros();
    const uint64_t takeLimit = options.count.value_or(UINT64_MAX);
    for (std::size_t i = 0; i < std::max<std::size_t>(options.channels, 1); ++i) {
        std::unique_ptr<TelegramSource> source;
        if (options.sequence)
            source = std::make_unique<SequenceSource>(*options.sequence);
        else if (options.trace)
            source = std::make_unique<TraceSource>(options.trace, options.loop);
        else
            source = std::make_unique<SimulatedBus>(static_cast<uint32_t>(i + 1));
        m_channels.push_back(std::make_unique<HubChannel>(HubStation(i), std::move(source), now, takeLimit));
    }
    m_started = std::chrono::steady_clock::now();
}

HubServer::~HubServer() = default;

void HubServer::Log(const std::string& line) const
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool HubServer::Listen()
{
    boost::system::error_code error;
    const tcp::endpoint endPoint(boost::asio::ip::make_address("127.0.0.1"), m_options.port);
    m_acceptor.open(endPoint.protocol(), error);
    if (!error)
        m_acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        m_acceptor.bind(endPoint, error);
    if (!error)
        m_acceptor.listen(tcp::acceptor::max_listen_connections, error);
    if (error) {
        std::fprintf(stderr, "canrx-hub: cannot listen on 127.0.0.1:%u: %s\n", m_options.port, error.message().c_str());
        return false;
    }
    Log("listening on 127.0.0.1:" + std::to_string(Port()) + " with " + std::to_string(m_channels.size())
        + " channel(s), " + (m_options.flood ? std::string("flood") : "rate " + RateText(m_options.rate)));
    Accept();
    if (!m_options.flood)
        Tick();
    return true;
}

uint16_t HubServer::Port() const
{
    boost::system::error_code error;
    const auto endPoint = m_acceptor.local_endpoint(error);
    return error ? 0 : endPoint.port();
}

void HubServer::Accept()
{
    m_acceptor.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
        if (error)
            return;
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        const auto remote = socket.remote_endpoint(ignored);
        HubSession::Owner& owner = *this;
        auto session = std::make_shared<HubSession>(owner, std::move(socket), m_nextSession++);
        m_sessions.push_back(session);
        std::ostringstream from;
        from << remote;
        // The first channel without a window serves it; a package naming another
        // channel's station moves it there.
        std::size_t channel = 0;
        for (std::size_t i = 0; i < m_channels.size(); ++i)
            if (SessionsOf(i).empty()) {
                channel = i;
                break;
            }
        Log("window #" + std::to_string(session->Number()) + " connected from " + from.str());
        session->Start();
        Bind(*session, channel);
        Accept();
    });
}

void HubServer::Bind(HubSession& session, std::size_t channelIndex)
{
    session.SetChannel(channelIndex);
    const HubChannel& channel = *m_channels[channelIndex];
    const std::string who = "window #" + std::to_string(session.Number());
    Log(who + " serves channel " + std::to_string(channelIndex));
    session.Send(MakeMainName(channel.Station(), m_options.name));
    session.Send(MakeStationInfo(channel.Station(), channel.Station()));
    session.Send(MakeControllerStatusPackage(channel.Station(), channel.Status()));
    Log("sent " + who + " PKG_MAIN_NAME, PKG_STATION_INFO, PKG_CONTROLLER_STATUS " + DescribeStatus(channel.Status()));
    if (m_options.autostart)
        Apply(channelIndex, ChannelAction::Start);
}

void HubServer::OnClosed(HubSession& session)
{
    Log("window #" + std::to_string(session.Number()) + " disconnected");
    // Leave the shared pointer alive until the handler that closed it has returned.
    boost::asio::post(m_io, [this, number = session.Number()] {
        std::erase_if(m_sessions, [number](const auto& s) { return s->Number() == number; });
    });
}

void HubServer::OnWritten(HubSession& session)
{
    if (session.Channel() && m_options.flood)
        Flood(*session.Channel());
}

std::vector<HubSession*> HubServer::SessionsOf(std::size_t channelIndex) const
{
    std::vector<HubSession*> sessions;
    for (const auto& session : m_sessions)
        if (!session->Closed() && session->Channel() == channelIndex)
            sessions.push_back(session.get());
    return sessions;
}

uint64_t HubServer::SourceNow() const
{
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    return static_cast<uint64_t>(elapsed * m_options.rate * 1e6);
}

void HubServer::Tick()
{
    const uint64_t now = SourceNow();
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        Feed(i, now);
    m_timer.expires_after(TickPeriod);
    m_timer.async_wait([this](const boost::system::error_code& error) {
        if (!error)
            Tick();
    });
}

void HubServer::Feed(std::size_t channelIndex, uint64_t untilMicros, std::size_t budget)
{
    HubChannel& channel = *m_channels[channelIndex];
    std::vector<WireTelegram> out;
    std::size_t forwarded = 0;
    std::size_t taken = 0;
    bool statusChanged = false;
    while (forwarded < budget) {
        const auto telegram = channel.TakeDue(untilMicros);
        if (!telegram)
            break;
        const std::size_t before = out.size();
        statusChanged |= channel.Process(*telegram, out);
        forwarded += out.size() - before;
        if (out.size() >= WireTelegram::MaxPerPackage)
            Forward(channelIndex, out);
        // A flood package stops with the trigger's behaviour, and a filter that blocks
        // nearly everything must not hold the loop for long.
        if (budget != SIZE_MAX && (!channel.Forwarding() || ++taken >= budget * 64))
            break;
    }
    Forward(channelIndex, out);
    if (const std::string note = channel.TakeNote(); !note.empty())
        Log("channel " + std::to_string(channelIndex) + ": " + note);
    if (statusChanged)
        SendStatus(channelIndex);
    if (channel.TakeEndReport())
        Log("channel " + std::to_string(channelIndex) + ": source ended after " + std::to_string(channel.Taken())
            + " telegrams");
}

void HubServer::Flood(std::size_t channelIndex)
{
    HubChannel& channel = *m_channels[channelIndex];
    for (;;) {
        if (channel.SourceEnded() || !channel.Forwarding())
            return;
        const auto sessions = SessionsOf(channelIndex);
        if (sessions.empty())
            return;
        for (const HubSession* session : sessions)
            if (session->Queued() >= FloodDepth)
                return;
        // Source time runs ahead of the wall clock: one package's worth at a time.
        Feed(channelIndex, UINT64_MAX, WireTelegram::MaxPerPackage);
    }
}

void HubServer::Forward(std::size_t channelIndex, std::vector<WireTelegram>& telegrams)
{
    if (telegrams.empty())
        return;
    HubChannel& channel = *m_channels[channelIndex];
    const auto sessions = SessionsOf(channelIndex);
    for (std::size_t first = 0; first < telegrams.size(); first += WireTelegram::MaxPerPackage) {
        const std::size_t count = std::min(WireTelegram::MaxPerPackage, telegrams.size() - first);
        const auto part = std::span(telegrams.data() + first, count);
        const auto frames = static_cast<uint64_t>(
            std::count_if(part.begin(), part.end(), [](const WireTelegram& t) { return !(t.flags & WireFlags::Event); }));
        const LinkPackage package = MakeTelegramsPackage(channel.Station(), part);
        for (HubSession* session : sessions) {
            if (m_options.flood || session->Queued() < TimedQueueLimit) {
                session->Send(package);
                channel.CountForwarded(frames);
            } else {
                channel.CountWithheld(frames);
            }
        }
    }
    telegrams.clear();
}

void HubServer::SendStatus(std::size_t channelIndex)
{
    const HubChannel& channel = *m_channels[channelIndex];
    for (HubSession* session : SessionsOf(channelIndex))
        session->Send(MakeControllerStatusPackage(channel.Station(), channel.Status()));
    Log("channel " + std::to_string(channelIndex) + " status: " + DescribeStatus(channel.Status()));
}

void HubServer::OnPackage(HubSession& session, const LinkPackage& package)
{
    const std::string who = "window #" + std::to_string(session.Number());
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (session.Channel() != i && package.station.Matches(m_channels[i]->Station())) {
            Bind(session, i);
            break;
        }
    const std::size_t index = session.Channel().value_or(0);
    HubChannel& channel = *m_channels[index];
    const std::string received = who + " sent " + PackageTypeName(package.type);
    switch (static_cast<PackageType>(package.type)) {
    case PackageType::ClientState:
        Log(received + " " + std::to_string(PayloadU32(package)));
        break;
    case PackageType::Focused:
    case PackageType::StartController:
    case PackageType::StopController:
        Log(received);
        break;
    case PackageType::ReceivePause:
        Log(received + " " + (PayloadU32(package) != 0 ? "1" : "0"));
        break;
    case PackageType::FilterToMain:
        channel.SetFilter(FilterFromPackage(package));
        Log(received + ": " + DescribeFilter(channel.Filter()));
        break;
    case PackageType::TriggerToMain:
        channel.SetTrigger(WireTrigger::FromBytes(
            std::span<const uint8_t, WireTrigger::Size>(package.payload.data(), WireTrigger::Size)));
        Log(received + ": " + DescribeTrigger(channel.Trigger()));
        break;
    case PackageType::CloseAnswer:
        Log(who + " close answer: " + std::to_string(PayloadU32(package)));
        break;
    default:
        Log(received + " (ignored)");
        break;
    }
    // A request that changes nothing still gets the status back, so the window's view of
    // the controller settles either way.
    if (const auto action = RequestedAction(package); action && !Apply(index, *action))
        SendStatus(index);
}

bool HubServer::Apply(std::size_t channelIndex, ChannelAction action)
{
    std::vector<WireTelegram> events;
    if (!m_channels[channelIndex]->Apply(action, WallClockMicros(), events))
        return false;
    if (action == ChannelAction::Continue) {
        // The window learns that receiving runs again before the continue event arrives.
        SendStatus(channelIndex);
        Forward(channelIndex, events);
    } else {
        // A pause or stop event is the last thing the window gets before the status.
        Forward(channelIndex, events);
        SendStatus(channelIndex);
    }
    // Flooding does nothing while the channel does not forward, so only the actions that
    // resume forwarding set it going again.
    if (m_options.flood)
        Flood(channelIndex);
    return true;
}

void HubServer::ApplyToAll(ChannelAction action)
{
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (!Apply(i, action))
            Log(std::string(ChannelActionName(action)) + ": channel " + std::to_string(i) + " unchanged ("
                + DescribeStatus(m_channels[i]->Status()) + ")");
}

void HubServer::Broadcast(LinkPackage package)
{
    package.broadcast = 1;
    std::size_t count = 0;
    for (const auto& session : m_sessions)
        if (!session->Closed()) {
            session->Send(package);
            ++count;
        }
    Log(std::string("sent ") + PackageTypeName(package.type) + " to " + std::to_string(count) + " window(s)");
}

void HubServer::LogCounts() const
{
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        Log("channel " + std::to_string(i) + ": forwarded " + std::to_string(m_channels[i]->Forwarded())
            + " telegrams, withheld " + std::to_string(m_channels[i]->Withheld()) + " from windows too far behind");
}

void HubServer::ReadCommands()
{
    boost::system::error_code error;
    m_input.assign(::dup(STDIN_FILENO), error);
    if (error) {
        Log("commands on standard input unavailable: " + error.message());
        return;
    }
    ReadCommandLine();
}

void HubServer::ReadCommandLine()
{
    boost::asio::async_read_until(m_input, m_inputBuffer, '\n',
                                  [this](const boost::system::error_code& error, std::size_t) {
                                      if (error)
                                          return;  // end of input: keep serving
                                      std::istream stream(&m_inputBuffer);
                                      std::string line;
                                      std::getline(stream, line);
                                      if (!Command(line)) {
                                          m_io.stop();
                                          return;
                                      }
                                      ReadCommandLine();
                                  });
}

bool HubServer::Command(const std::string& line)
{
    return Execute(HubCommand::Parse(line));
}

bool HubServer::Execute(const HubCommand& command)
{
    const StationRecord& any = m_channels[0]->Station();
    switch (command.kind) {
    case HubCommand::Kind::Nothing:
        break;
    case HubCommand::Kind::Quit:
        LogCounts();
        Log("quit");
        return false;
    case HubCommand::Kind::Channel:
        ApplyToAll(command.action);
        break;
    case HubCommand::Kind::Broadcast:
        Broadcast(MakePackage(any, command.package));
        break;
    case HubCommand::Kind::Theme:
        Broadcast(MakeTheme(any, command.themeCode));
        break;
    case HubCommand::Kind::Name:
        m_options.name = command.text;
        Broadcast(MakeMainName(any, command.text));
        break;
    case HubCommand::Kind::Status:
        for (std::size_t i = 0; i < m_channels.size(); ++i)
            Log("channel " + std::to_string(i) + " status: " + DescribeStatus(m_channels[i]->Status()) + ", windows "
                + std::to_string(SessionsOf(i).size()) + ", telegrams " + std::to_string(m_channels[i]->Taken()));
        LogCounts();
        break;
    case HubCommand::Kind::Help:
        Log(std::string(HubCommand::Help()));
        break;
    case HubCommand::Kind::Invalid:
        Log(command.text);
        break;
    }
    return true;
}

} // namespace canrx::hub
