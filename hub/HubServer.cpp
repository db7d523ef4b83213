#include "HubServer.h"

#include "hub/SequenceSource.h"
#include "hub/SimulatedBus.h"
#include "hub/TraceSource.h"
#include "link/Packages.h"
#include "link/ThemeCodes.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace canrx::hub {

namespace {

using boost::asio::ip::tcp;
using Bytes = std::array<uint8_t, LinkPackage::Size>;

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

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string RateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", rate);
    return text;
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

class HubServer::Session : public std::enable_shared_from_this<Session> {
public:
    Session(HubServer& hub, tcp::socket socket, int number) : m_hub(hub), m_socket(std::move(socket)), m_number(number)
    {
    }

    int Number() const { return m_number; }
    std::optional<std::size_t> channel;
    std::size_t Queued() const { return m_writeQueue.size(); }
    bool Closed() const { return m_closed; }

    void Start() { Read(); }

    void Send(const LinkPackage& package)
    {
        if (m_closed)
            return;
        m_writeQueue.push_back(package.ToBytes());
        if (m_writeQueue.size() == 1)
            Write();
    }

    void Close()
    {
        if (m_closed)
            return;
        m_closed = true;
        boost::system::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        m_hub.Remove(*this);
    }

private:
    void Read()
    {
        boost::asio::async_read(m_socket, boost::asio::buffer(m_readBuffer),
                                [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                    if (self->m_closed)
                                        return;
                                    if (error) {
                                        self->Close();
                                        return;
                                    }
                                    self->m_hub.OnPackage(*self, LinkPackage::FromBytes(self->m_readBuffer));
                                    self->Read();
                                });
    }

    void Write()
    {
        boost::asio::async_write(m_socket, boost::asio::buffer(m_writeQueue.front()),
                                 [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                                     if (self->m_closed)
                                         return;
                                     if (error) {
                                         self->Close();
                                         return;
                                     }
                                     self->m_writeQueue.pop_front();
                                     if (!self->m_writeQueue.empty())
                                         self->Write();
                                     if (self->channel && self->m_hub.m_options.flood)
                                         self->m_hub.Flood(*self->channel);
                                 });
    }

    HubServer& m_hub;
    tcp::socket m_socket;
    int m_number;
    Bytes m_readBuffer{};
    std::deque<Bytes> m_writeQueue;
    bool m_closed = false;
};

HubServer::HubServer(boost::asio::io_context& io, const HubOptions& options)
    : m_io(io), m_options(options), m_acceptor(io), m_timer(io), m_input(io)
{
    const uint64_t now = WallClockMicros();
    for (std::size_t i = 0; i < std::max<std::size_t>(options.channels, 1); ++i) {
        std::unique_ptr<TelegramSource> source;
        if (options.sequence)
            source = std::make_unique<SequenceSource>(*options.sequence);
        else if (options.trace)
            source = std::make_unique<TraceSource>(options.trace, options.loop);
        else
            source = std::make_unique<SimulatedBus>(static_cast<uint32_t>(i + 1));
        m_channels.push_back(std::make_unique<HubChannel>(HubStation(i), std::move(source)));
        m_taken.push_back(0);
        m_forwarded.push_back(0);
        m_withheld.push_back(0);
        m_ended.push_back(false);
        m_endReported.push_back(false);
        m_epochMicros.push_back(now);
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
        auto session = std::make_shared<Session>(*this, std::move(socket), m_nextSession++);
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

void HubServer::Bind(Session& session, std::size_t channelIndex)
{
    session.channel = channelIndex;
    const HubChannel& channel = *m_channels[channelIndex];
    const std::string who = "window #" + std::to_string(session.Number());
    Log(who + " serves channel " + std::to_string(channelIndex));
    session.Send(MakeMainName(channel.Station(), m_options.name));
    session.Send(MakeStationInfo(channel.Station(), channel.Station()));
    session.Send(MakeControllerStatusPackage(channel.Station(), channel.Status()));
    Log("sent " + who + " PKG_MAIN_NAME, PKG_STATION_INFO, PKG_CONTROLLER_STATUS " + DescribeStatus(channel.Status()));
    if (m_options.autostart)
        StartChannel(channelIndex);
}

void HubServer::Remove(Session& session)
{
    Log("window #" + std::to_string(session.Number()) + " disconnected");
    // Leave the shared pointer alive until the handler that closed it has returned.
    boost::asio::post(m_io, [this, number = session.Number()] {
        std::erase_if(m_sessions, [number](const auto& s) { return s->Number() == number; });
    });
}

std::vector<HubServer::Session*> HubServer::SessionsOf(std::size_t channelIndex) const
{
    std::vector<Session*> sessions;
    for (const auto& session : m_sessions)
        if (!session->Closed() && session->channel == channelIndex)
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
    while (!m_ended[channelIndex] && forwarded < budget) {
        const auto next = channel.Source().NextTime();
        if (!next || *next > untilMicros) {
            m_ended[channelIndex] = !next.has_value();
            break;
        }
        WireTelegram telegram = channel.Source().Take();
        telegram.timeMicros += Epoch(channelIndex);
        const std::size_t before = out.size();
        statusChanged |= channel.Process(telegram, out);
        forwarded += out.size() - before;
        if (++m_taken[channelIndex] >= m_options.count.value_or(UINT64_MAX))
            m_ended[channelIndex] = true;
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
    if (m_ended[channelIndex] && !m_endReported[channelIndex]) {
        m_endReported[channelIndex] = true;
        Log("channel " + std::to_string(channelIndex) + ": source ended after " + std::to_string(m_taken[channelIndex])
            + " telegrams");
    }
}

void HubServer::Flood(std::size_t channelIndex)
{
    HubChannel& channel = *m_channels[channelIndex];
    for (;;) {
        if (m_ended[channelIndex] || !channel.Forwarding())
            return;
        const auto sessions = SessionsOf(channelIndex);
        if (sessions.empty())
            return;
        for (const Session* session : sessions)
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
    const HubChannel& channel = *m_channels[channelIndex];
    const auto sessions = SessionsOf(channelIndex);
    for (std::size_t first = 0; first < telegrams.size(); first += WireTelegram::MaxPerPackage) {
        const std::size_t count = std::min(WireTelegram::MaxPerPackage, telegrams.size() - first);
        const auto part = std::span(telegrams.data() + first, count);
        const auto frames = static_cast<uint64_t>(
            std::count_if(part.begin(), part.end(), [](const WireTelegram& t) { return !(t.flags & WireFlags::Event); }));
        const LinkPackage package = MakeTelegramsPackage(channel.Station(), part);
        for (Session* session : sessions) {
            if (m_options.flood || session->Queued() < TimedQueueLimit) {
                session->Send(package);
                m_forwarded[channelIndex] += frames;
            } else {
                m_withheld[channelIndex] += frames;
            }
        }
    }
    telegrams.clear();
}

void HubServer::SendStatus(std::size_t channelIndex)
{
    const HubChannel& channel = *m_channels[channelIndex];
    for (Session* session : SessionsOf(channelIndex))
        session->Send(MakeControllerStatusPackage(channel.Station(), channel.Status()));
    Log("channel " + std::to_string(channelIndex) + " status: " + DescribeStatus(channel.Status()));
}

void HubServer::OnPackage(Session& session, const LinkPackage& package)
{
    const std::string who = "window #" + std::to_string(session.Number());
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (session.channel != i && package.station.Matches(m_channels[i]->Station())) {
            Bind(session, i);
            break;
        }
    const std::size_t index = session.channel.value_or(0);
    HubChannel& channel = *m_channels[index];
    const std::string received = who + " sent " + PackageTypeName(package.type);
    switch (static_cast<PackageType>(package.type)) {
    case PackageType::ClientState:
        Log(received + " " + std::to_string(PayloadU32(package)));
        break;
    case PackageType::Focused:
        Log(received);
        break;
    case PackageType::StartController:
        Log(received);
        if (!StartChannel(index))
            SendStatus(index);
        break;
    case PackageType::StopController:
        Log(received);
        if (!StopChannel(index))
            SendStatus(index);
        break;
    case PackageType::ReceivePause: {
        const bool stop = PayloadU32(package) != 0;
        Log(received + " " + (stop ? "1" : "0"));
        if (!(stop ? PauseChannel(index) : ContinueChannel(index)))
            SendStatus(index);
        break;
    }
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
}

bool HubServer::StartChannel(std::size_t index)
{
    std::vector<WireTelegram> events;
    if (!m_channels[index]->Start(WallClockMicros(), events))
        return false;
    Forward(index, events);
    SendStatus(index);
    if (m_options.flood)
        Flood(index);
    return true;
}

bool HubServer::StopChannel(std::size_t index)
{
    std::vector<WireTelegram> events;
    if (!m_channels[index]->Stop(WallClockMicros(), events))
        return false;
    Forward(index, events);
    SendStatus(index);
    return true;
}

bool HubServer::PauseChannel(std::size_t index)
{
    std::vector<WireTelegram> events;
    if (!m_channels[index]->Pause(true, WallClockMicros(), events))
        return false;
    // The pause event is the last thing the window gets until it continues.
    Forward(index, events);
    SendStatus(index);
    return true;
}

bool HubServer::ContinueChannel(std::size_t index)
{
    std::vector<WireTelegram> events;
    if (!m_channels[index]->Pause(false, WallClockMicros(), events))
        return false;
    SendStatus(index);
    Forward(index, events);
    if (m_options.flood)
        Flood(index);
    return true;
}

bool HubServer::BusOffChannel(std::size_t index)
{
    std::vector<WireTelegram> events;
    if (!m_channels[index]->BusOff(WallClockMicros(), events))
        return false;
    Forward(index, events);
    SendStatus(index);
    return true;
}

bool HubServer::RecoverChannel(std::size_t index)
{
    if (!m_channels[index]->Recover())
        return false;
    SendStatus(index);
    if (m_options.flood)
        Flood(index);
    return true;
}

void HubServer::ForEachChannel(const char* what, bool (HubServer::*action)(std::size_t))
{
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (!(this->*action)(i))
            Log(std::string(what) + ": channel " + std::to_string(i) + " unchanged ("
                + DescribeStatus(m_channels[i]->Status()) + ")");
}

void HubServer::Broadcast(const LinkPackage& package, const char* what)
{
    std::size_t count = 0;
    for (const auto& session : m_sessions)
        if (!session->Closed()) {
            session->Send(package);
            ++count;
        }
    Log(std::string("sent ") + what + " to " + std::to_string(count) + " window(s)");
}

void HubServer::LogCounts() const
{
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        Log("channel " + std::to_string(i) + ": forwarded " + std::to_string(m_forwarded[i]) + " telegrams, withheld "
            + std::to_string(m_withheld[i]) + " from windows too far behind");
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
    const std::string text = Trim(line);
    const auto space = text.find(' ');
    const std::string word = text.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : Trim(text.substr(space + 1));
    auto broadcastPackage = [](LinkPackage package) {
        package.broadcast = 1;
        return package;
    };
    const StationRecord& any = m_channels[0]->Station();
    if (word.empty())
        return true;
    if (word == "quit") {
        LogCounts();
        Log("quit");
        return false;
    }
    if (word == "start")
        ForEachChannel("start", &HubServer::StartChannel);
    else if (word == "stop")
        ForEachChannel("stop", &HubServer::StopChannel);
    else if (word == "pause")
        ForEachChannel("pause", &HubServer::PauseChannel);
    else if (word == "continue")
        ForEachChannel("continue", &HubServer::ContinueChannel);
    else if (word == "bus-off")
        ForEachChannel("bus-off", &HubServer::BusOffChannel);
    else if (word == "recover")
        ForEachChannel("recover", &HubServer::RecoverChannel);
    else if (word == "close")
        Broadcast(broadcastPackage(MakePackage(any, PackageType::Close)), "PKG_CLOSE");
    else if (word == "query-close")
        Broadcast(broadcastPackage(MakePackage(any, PackageType::CloseQuery)), "PKG_CLOSE_QUERY");
    else if (word == "front")
        Broadcast(broadcastPackage(MakePackage(any, PackageType::BringToFront)), "PKG_BRING_TO_FRONT");
    else if (word == "theme") {
        const uint32_t code = static_cast<uint32_t>(std::strtoul(argument.c_str(), nullptr, 0));
        if (ThemeName(code).empty()) {
            Log("theme: unknown code '" + argument + "' (0x7436 to 0x7448)");
            return true;
        }
        Broadcast(broadcastPackage(MakeTheme(any, code)), "PKG_THEME");
    } else if (word == "name") {
        m_options.name = argument;
        Broadcast(broadcastPackage(MakeMainName(any, argument)), "PKG_MAIN_NAME");
    } else if (word == "status") {
        for (std::size_t i = 0; i < m_channels.size(); ++i)
            Log("channel " + std::to_string(i) + " status: " + DescribeStatus(m_channels[i]->Status()) + ", windows "
                + std::to_string(SessionsOf(i).size()) + ", telegrams " + std::to_string(m_taken[i]));
        LogCounts();
    } else if (word == "help") {
        Log("commands: start, stop, pause, continue, bus-off, recover, close, query-close, front, theme CODE, "
            "name TEXT, status, quit");
    } else {
        Log("unknown command '" + word + "' (try help)");
    }
    return true;
}

} // namespace canrx::hub
