#include "HubServer.h"

#include "hub/SequenceSource.h"
#include "hub/SimulatedBus.h"
#include "hub/SimulatedDiagnostics.h"
#include "hub/TraceSource.h"
#include "link/Packages.h"
#include "platform/TextCodec.h"

#include <boost/asio/post.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace canrx::hub {

namespace {

using boost::asio::ip::tcp;

// What came due since the last tick goes out together, in one write. At the bus limit a
// tick of 50 ms fills twenty-one packages of fifty telegrams; a shorter one sends more
// packages half empty and wakes the hub and every window more often, and each wake-up
// and package costs the same, full or not. A window shows what arrived ten times a
// second, so the wait is never seen.
constexpr auto TickPeriod = std::chrono::milliseconds(50);
// Packages a flooded link keeps in flight; the socket's own backpressure does the rest.
constexpr std::size_t FloodDepth = 4;
// A window this far behind loses telegrams instead of growing the queue. Queued packages
// are the hub's memory: at 2,000 packages a window, 200 windows that never read took
// 2 GB. A quarter megabyte still covers a window that reads in bursts, since the
// socket's own buffer comes on top.
constexpr std::size_t BacklogBytes = 256 * 1024;
constexpr std::size_t BacklogLimit = BacklogBytes / LinkPackage::Size;
// Windows served at once; more are refused. Each takes a file descriptor and its backlog.
constexpr std::size_t WindowLimit = 128;
// A window sends its state as soon as it has the hub's station record, within a second
// even on a busy machine; a connection silent for this long is no window and is closed,
// so that idle connections cannot take the places of windows.
constexpr auto IdentifyWithin = std::chrono::seconds(5);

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
    : m_io(io), m_options(options), m_listener(io, [this](const std::string& line) { Log(line); }), m_timer(io),
      m_console(io, [this](const std::string& line) { Log(line); })
{
    const uint64_t now = WallClockMicros();
    const uint64_t takeLimit = options.count.value_or(UINT64_MAX);
    const std::size_t channels = !options.socketCan.empty() ? options.socketCan.size()
                               : !options.replay.empty()  ? options.replay.size()
                                                          : std::max<std::size_t>(options.channels, 1);
    for (std::size_t i = 0; i < channels; ++i) {
        std::unique_ptr<TelegramSource> source;
        StationRecord station = HubStation(i);
        if (!options.socketCan.empty()) {
            const SocketCanChannel& bus = options.socketCan[i];
            source = std::make_unique<SocketCanSource>(io, bus.descriptor, bus.receive);
            station.firstText = "SocketCAN";
            station.serialText = bus.interfaceName;
        } else if (options.sequence)
            source = std::make_unique<SequenceSource>(*options.sequence);
        else if (!options.replay.empty()) {
            const ReplayChannel& replayed = options.replay[i];
            source = std::make_unique<TraceSource>(replayed.records, options.loop, options.replayFirstMicros,
                                                   options.replayLastMicros);
            station.firstText = "Replayed log";
            if (replayed.channel != 0)
                station.serialText = "channel " + std::to_string(replayed.channel);
        }
        else if (options.diagnostics)
            source = std::make_unique<SimulatedDiagnostics>(std::make_unique<SimulatedBus>(static_cast<uint32_t>(i + 1)));
        else
            source = std::make_unique<SimulatedBus>(static_cast<uint32_t>(i + 1));
        m_channels.push_back(std::make_unique<HubChannel>(std::move(station), std::move(source), now, takeLimit));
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
    if (!m_listener.Listen(m_options.port))
        return false;
    Log("listening on 127.0.0.1:" + std::to_string(Port()) + " with " + std::to_string(m_channels.size())
        + " channel(s), " + (m_options.flood ? std::string("flood") : "rate " + RateText(m_options.rate)));
    m_listener.Start([this](tcp::socket socket) { OnAccepted(std::move(socket)); });
    if (!m_options.flood)
        Tick();
    return true;
}

uint16_t HubServer::Port() const
{
    return m_listener.Port();
}

void HubServer::OnAccepted(tcp::socket socket)
{
    boost::system::error_code ignored;
    const auto remote = socket.remote_endpoint(ignored);
    std::ostringstream from;
    from << remote;
    const std::size_t served = IdentifiedWindows();
    if (served >= WindowLimit) {
        Log("refused window from " + from.str() + ": " + std::to_string(served) + " windows served already (limit "
            + std::to_string(WindowLimit) + ")");
        socket.close(ignored);
        return;
    }
    socket.set_option(tcp::no_delay(true), ignored);
    HubSession::Owner& owner = *this;
    auto session = std::make_shared<HubSession>(owner, std::move(socket), m_nextSession++);
    m_sessions.push_back(session);
    // The first channel without a window serves it; a request naming another channel's
    // station moves it there.
    Log("window #" + std::to_string(session->Number()) + " connected from " + from.str());
    session->Start(IdentifyWithin);
    Bind(*session, FreeChannel(*session).value_or(0));
}

bool HubServer::IsFree(std::size_t channelIndex, const HubSession& session) const
{
    const auto sessions = SessionsOf(channelIndex);
    return std::all_of(sessions.begin(), sessions.end(), [&](const HubSession* s) { return s == &session; });
}

std::optional<std::size_t> HubServer::FreeChannel(const HubSession& session) const
{
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (IsFree(i, session))
            return i;
    return std::nullopt;
}

void HubServer::Route(HubSession& session, const LinkPackage& package)
{
    // A close answer carries the query's station and a broadcast is meant for every
    // window: neither says which channel the window serves.
    if (package.broadcast != 0 || static_cast<PackageType>(package.type) == PackageType::CloseAnswer
        || package.station.Matches(session.Station()))
        return;
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (package.station.Matches(m_channels[i]->Station())) {
            Bind(session, i);
            return;
        }
    // A window started by hand, or another client, names a channel of its own: it keeps
    // its record, and a channel of its own when one is free.
    std::size_t channel = session.Channel().value_or(0);
    if (!IsFree(channel, session))
        channel = FreeChannel(session).value_or(channel);
    // The texts come from the peer; a control character in them must not reach the terminal.
    Log("window #" + std::to_string(session.Number()) + " announces an unknown station ('"
        + EscapeControlCharacters(package.station.firstText) + "', '"
        + EscapeControlCharacters(package.station.serialText) + "', '"
        + EscapeControlCharacters(package.station.deviceName) + "', channel index " + std::to_string(package.station.channelIndex) + "); served under its own record");
    Bind(session, channel, package.station);
}

void HubServer::Bind(HubSession& session, std::size_t channelIndex, std::optional<StationRecord> station)
{
    const HubChannel& channel = *m_channels[channelIndex];
    session.Bind(channelIndex, station.value_or(channel.Station()));
    const StationRecord& address = session.Station();
    const std::string who = "window #" + std::to_string(session.Number());
    Log(who + " serves channel " + std::to_string(channelIndex));
    session.Send(MakeMainName(address, m_options.name));
    session.Send(MakeStationInfo(address, address));
    session.Send(MakeControllerStatusPackage(address, channel.Status()));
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

void HubServer::OnSilent(HubSession& session)
{
    Log("closing window #" + std::to_string(session.Number()) + ": it sent no station record within "
        + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(IdentifyWithin).count()) + " s");
    session.Close();
}

std::size_t HubServer::IdentifiedWindows() const
{
    return static_cast<std::size_t>(std::count_if(m_sessions.begin(), m_sessions.end(),
                                                   [](const auto& s) { return !s->Closed() && s->Identified(); }));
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
    bool statusChanged = channel.FollowController();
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
        // The fastest window sets the pace: one that reads slowly loses what it is too
        // slow for rather than hold back the others.
        const auto sessions = SessionsOf(channelIndex);
        if (std::none_of(sessions.begin(), sessions.end(),
                         [](const HubSession* session) { return session->Queued() < FloodDepth; }))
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
            if (session->Queued() < BacklogLimit) {
                TellWithheld(*session);
                if (session->Station() == package.station) {
                    session->Send(package);
                } else {
                    LinkPackage addressed = package;
                    addressed.station = session->Station();
                    session->Send(addressed);
                }
                channel.CountForwarded(frames);
            } else {
                channel.CountWithheld(frames);
                session->Withhold(frames);
            }
        }
    }
    telegrams.clear();
}

void HubServer::TellWithheld(HubSession& session)
{
    const uint64_t withheld = session.TakeWithheld();
    if (withheld == 0)
        return;
    const WireTelegram record =
        MakeWithheldRecord(static_cast<uint32_t>(std::min<uint64_t>(withheld, UINT32_MAX)), WallClockMicros());
    session.Send(MakeTelegramsPackage(session.Station(), std::span(&record, 1)));
    Log("told window #" + std::to_string(session.Number()) + " of " + std::to_string(withheld)
        + " telegrams withheld while it was too far behind");
}

void HubServer::SendStatus(std::size_t channelIndex)
{
    const HubChannel& channel = *m_channels[channelIndex];
    for (HubSession* session : SessionsOf(channelIndex))
        session->Send(MakeControllerStatusPackage(session->Station(), channel.Status()));
    Log("channel " + std::to_string(channelIndex) + " status: " + DescribeStatus(channel.Status()));
}

void HubServer::OnPackage(HubSession& session, const LinkPackage& package)
{
    const std::string who = "window #" + std::to_string(session.Number());
    // Its first package made it a window; the limit counts it from now on. No window
    // identified earlier is ever refused this way, since the count only grows here.
    if (const std::size_t identified = IdentifiedWindows(); identified > WindowLimit) {
        Log("refused " + who + ": " + std::to_string(identified - 1) + " windows served already (limit "
            + std::to_string(WindowLimit) + ")");
        session.Close();
        return;
    }
    Route(session, package);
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

void HubServer::ToEveryWindow(const char* typeName, const std::string& what,
                              const std::function<LinkPackage(const StationRecord&)>& make)
{
    std::size_t count = 0;
    for (const auto& session : m_sessions)
        if (!session->Closed() && session->Channel()) {
            session->Send(make(session->Station()));
            ++count;
        }
    Log(std::string("sent ") + typeName + " to " + std::to_string(count) + " window(s): " + what);
}

void HubServer::LogCounts() const
{
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        Log("channel " + std::to_string(i) + ": forwarded " + std::to_string(m_channels[i]->Forwarded())
            + " telegrams, withheld " + std::to_string(m_channels[i]->Withheld()) + " from windows too far behind");
}

void HubServer::ReadCommands()
{
    m_console.Start([this](const std::string& line) { return Command(line); });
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
    case HubCommand::Kind::Filter:
        for (const auto& channel : m_channels)
            channel->SetFilter(command.filter);
        ToEveryWindow("PKG_FILTER_FROM_MAIN", DescribeFilter(command.filter), [&](const StationRecord& station) {
            return MakeFilterPackage(station, PackageType::FilterFromMain, command.filter);
        });
        break;
    case HubCommand::Kind::Trigger: {
        const TriggerBlock block = command.trigger.ToBlock();
        const WireTrigger trigger = WireTrigger::FromDocument(block);
        for (const auto& channel : m_channels)
            channel->SetTrigger(trigger);
        ToEveryWindow("PKG_TRIGGER_FROM_MAIN", DescribeTrigger(trigger), [&](const StationRecord& station) {
            return MakeTriggerPackage(station, PackageType::TriggerFromMain, block);
        });
        break;
    }
    case HubCommand::Kind::Host:
        // The window takes the host from the package's station record, where it does not
        // count when the window checks whether the package is meant for it.
        ToEveryWindow("PKG_STATION_HOST", "host '" + command.text + "', value " + std::to_string(command.hostValue),
                      [&](StationRecord station) {
                          station.host = command.text;
                          return MakeStationHost(station, command.hostValue);
                      });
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
