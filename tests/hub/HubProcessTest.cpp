// canrx-hub as a separate process, talked to over TCP the way a receive window does.

#include "link/Packages.h"
#include "tests/link/LinkTestSupport.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace canrx {
namespace {

class HubProcess {
public:
    explicit HubProcess(const QStringList& arguments)
    {
        test::App();
        m_process.start(QStringLiteral(CANRX_HUB_PATH), arguments);
        m_process.waitForStarted(5000);
    }

    ~HubProcess()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    // The port the hub printed when it started listening; 0 when it did not.
    uint16_t Port()
    {
        const QString line = WaitForLine("listening on 127.0.0.1:");
        const auto at = line.indexOf(':');
        return static_cast<uint16_t>(line.mid(at + 1).section(' ', 0, 0).toUInt());
    }

    // The first line since the last match that contains the text; empty on time-out.
    QString WaitForLine(const QString& text, int timeoutMs = 3000)
    {
        QString found;
        test::WaitFor(
            [&] {
                m_process.waitForReadyRead(5);
                while (m_process.canReadLine())
                    m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
                for (; m_next < m_lines.size(); ++m_next)
                    if (m_lines[m_next].contains(text)) {
                        found = m_lines[m_next++];
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }

    void Command(const char* line)
    {
        m_process.write(line);
        m_process.write("\n");
        m_process.waitForBytesWritten(1000);
    }

    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    QStringList m_lines;
    qsizetype m_next = 0;
};

// The window's end of the link.
class WindowPeer {
public:
    bool Connect(uint16_t port)
    {
        boost::system::error_code error;
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), port}, error);
        return !error;
    }

    void Send(const LinkPackage& package)
    {
        const auto bytes = package.ToBytes();
        boost::asio::write(m_socket, boost::asio::buffer(bytes));
    }

    std::optional<LinkPackage> Receive(int timeoutMs = 3000) { return test::ReceivePackage(m_socket, timeoutMs); }

    // Reads packages until `done` says so or the time is up; telegrams and statuses are
    // collected on the way. Returns whether `done` was reached.
    bool PumpUntil(const std::function<bool(const LinkPackage&)>& done, int timeoutMs = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            const auto package = Receive(static_cast<int>(timeoutMs - timer.elapsed()));
            if (!package)
                return false;
            if (package->type == static_cast<uint16_t>(PackageType::Telegrams))
                for (const WireTelegram& telegram : ParseTelegrams(*package))
                    telegrams.push_back(telegram);
            if (package->type == static_cast<uint16_t>(PackageType::ControllerStatus))
                statuses.push_back(ControllerStatus::FromPackage(*package));
            if (done(*package))
                return true;
        }
        return false;
    }

    void PumpFor(int ms)
    {
        PumpUntil([](const LinkPackage&) { return false; }, ms);
    }

    bool WaitForStatus(const std::function<bool(const ControllerStatus&)>& wanted)
    {
        return PumpUntil([&](const LinkPackage& package) {
            return package.type == static_cast<uint16_t>(PackageType::ControllerStatus)
                && wanted(ControllerStatus::FromPackage(package));
        });
    }

    std::size_t CountOf(uint32_t identifier, std::size_t from = 0) const
    {
        std::size_t count = 0;
        for (std::size_t i = from; i < telegrams.size(); ++i)
            count += (telegrams[i].flags & (WireFlags::ErrorFrame | WireFlags::Overrun | WireFlags::Event)) == 0
                  && telegrams[i].identifier == identifier;
        return count;
    }

    // Vanishes the way a killed window does: a reset, with unread data in flight.
    void Reset()
    {
        boost::system::error_code ignored;
        m_socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
        m_socket.close(ignored);
    }

    std::vector<WireTelegram> telegrams;
    std::vector<ControllerStatus> statuses;
    StationRecord station;

private:
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket{m_io};
};

bool IsEvent(const WireTelegram& telegram, EntryKind kind)
{
    return (telegram.flags & WireFlags::Event) && telegram.data[0] == static_cast<uint8_t>(kind);
}

class HubTest : public ::testing::Test {
protected:
    // Connects as a window: name, station and status arrive first; the window then
    // reports itself up.
    void ConnectWindow(HubProcess& hub, WindowPeer& window)
    {
        const uint16_t port = hub.Port();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(window.Connect(port));
        const auto name = window.Receive();
        const auto station = window.Receive();
        const auto status = window.Receive();
        ASSERT_TRUE(name && station && status);
        EXPECT_EQ(name->type, static_cast<uint16_t>(PackageType::MainName));
        EXPECT_EQ(MainNameFromPackage(*name), "canrx-hub");
        ASSERT_EQ(station->type, static_cast<uint16_t>(PackageType::StationInfo));
        window.station = StationInfoFromPackage(*station);
        EXPECT_EQ(window.station.deviceName, "canrx-hub");
        ASSERT_EQ(status->type, static_cast<uint16_t>(PackageType::ControllerStatus));
        const ControllerStatus initial = ControllerStatus::FromPackage(*status);
        EXPECT_EQ(initial.available, 1u);
        EXPECT_EQ(initial.started, 0u);
        window.Send(MakeClientState(window.station, true));
        EXPECT_FALSE(hub.WaitForLine("sent PKG_CLIENT_STATE 1").isEmpty());
    }

    void Start(WindowPeer& window)
    {
        window.Send(MakeStartController(window.station));
        ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.started == 1; }));
    }

    // Pausing and continuing is a sync point: everything after the second status was
    // forwarded under the settings sent before.
    void Resync(WindowPeer& window)
    {
        window.Send(MakeReceivePause(window.station, true));
        ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.receivingStopped == 1; }));
        window.Send(MakeReceivePause(window.station, false));
        ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.receivingStopped == 0; }));
    }
};

TEST_F(HubTest, ServesAWindowFiltersAndTriggers)
{
    HubProcess hub({"--no-launch"});
    WindowPeer window;
    ConnectWindow(hub, window);
    Start(window);
    window.PumpFor(400);
    ASSERT_FALSE(window.telegrams.empty());
    EXPECT_TRUE(IsEvent(window.telegrams.front(), EntryKind::Start));
    EXPECT_GT(window.CountOf(0x0C0), 20u) << "10 ms cycle";
    EXPECT_GT(window.CountOf(0x18FEF100 | WireExtendedBit), 0u);
    EXPECT_GT(window.CountOf(0x500), 0u) << "CAN FD frame";
    for (const WireTelegram& telegram : window.telegrams) {
        if (telegram.identifier == 0x500) {
            EXPECT_EQ(telegram.flags & (WireFlags::CanFd | WireFlags::BitRateSwitch),
                      WireFlags::CanFd | WireFlags::BitRateSwitch);
        }
    }

    IdentifierFilterBlock filter;
    filter.enabled = 1;
    filter.accepted[0x0C0] = 0;
    window.Send(MakeFilterToMain(window.station, filter));
    Resync(window);
    std::size_t from = window.telegrams.size();
    window.PumpFor(400);
    EXPECT_EQ(window.CountOf(0x0C0, from), 0u);
    EXPECT_GT(window.CountOf(0x1A0, from), 5u);

    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.condition = static_cast<uint32_t>(TriggerCondition::Identifier);
    trigger.behaviour = static_cast<uint32_t>(TriggerBehaviour::StopReceiving);
    trigger.identifier = 0x1A0;
    trigger.after = 3;
    window.Send(MakeTriggerToMain(window.station, trigger.ToBlock()));
    from = window.telegrams.size();
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.receivingStopped == 1; }));
    std::vector<WireTelegram> tail(window.telegrams.begin() + static_cast<long>(from), window.telegrams.end());
    const auto marked = std::find_if(tail.begin(), tail.end(),
                                     [](const WireTelegram& t) { return t.flags2 & WireFlags::TriggerFulfilled; });
    ASSERT_NE(marked, tail.end());
    EXPECT_EQ(marked->identifier, 0x1A0u);
    EXPECT_EQ(std::count_if(tail.begin(), tail.end(),
                            [](const WireTelegram& t) { return t.flags2 & WireFlags::TriggerFulfilled; }),
              1);
    // Three more telegrams, then the pause event, then nothing.
    ASSERT_EQ(tail.end() - marked, 5);
    EXPECT_TRUE(IsEvent(tail.back(), EntryKind::Pause));
    EXPECT_FALSE(hub.WaitForLine("trigger fulfilled by 0x1A0").isEmpty());
    from = window.telegrams.size();
    window.PumpFor(300);
    EXPECT_EQ(window.telegrams.size(), from);
}

TEST_F(HubTest, TriggerOnDataStopsTheController)
{
    HubProcess hub({"--no-launch", "--rate", "4"});
    WindowPeer window;
    ConnectWindow(hub, window);
    // The body message's first byte walks through the doors; wait for the second one.
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.condition = static_cast<uint32_t>(TriggerCondition::Data);
    trigger.behaviour = static_cast<uint32_t>(TriggerBehaviour::StopController);
    trigger.identifier = 0x3E8;
    trigger.dlc = 1;
    trigger.data[0] = 0x02;
    window.Send(MakeTriggerToMain(window.station, trigger.ToBlock()));
    Start(window);
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.started == 0; }));
    ASSERT_GE(window.telegrams.size(), 2u);
    const WireTelegram& marked = window.telegrams[window.telegrams.size() - 2];
    EXPECT_EQ(marked.identifier, 0x3E8u);
    EXPECT_EQ(marked.data[0], 0x02);
    EXPECT_TRUE(marked.flags2 & WireFlags::TriggerFulfilled);
    EXPECT_TRUE(IsEvent(window.telegrams.back(), EntryKind::Stop));
}

TEST_F(HubTest, CommandsOnStandardInputReachTheWindow)
{
    HubProcess hub({"--no-launch", "--autostart"});
    WindowPeer window;
    ConnectWindow(hub, window);
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.started == 1; }));

    hub.Command("query-close");
    ASSERT_TRUE(window.PumpUntil(
        [](const LinkPackage& p) { return p.type == static_cast<uint16_t>(PackageType::CloseQuery); }));
    window.Send(MakePackageU32(window.station, PackageType::CloseAnswer, 1));
    EXPECT_FALSE(hub.WaitForLine("close answer: 1").isEmpty());

    hub.Command("theme 0x7437");
    ASSERT_TRUE(window.PumpUntil([](const LinkPackage& p) {
        return p.type == static_cast<uint16_t>(PackageType::Theme) && PayloadU32(p) == 0x7437 && p.broadcast;
    }));

    hub.Command("bus-off");
    const std::size_t from = window.telegrams.size();
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.busOff == 1; }));
    EXPECT_TRUE(std::any_of(window.telegrams.begin() + static_cast<long>(from), window.telegrams.end(),
                            [](const WireTelegram& t) { return IsEvent(t, EntryKind::BusOff); }));
    hub.Command("recover");
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.busOff == 0 && s.started == 1; }));

    hub.Command("name Bench Hub");
    ASSERT_TRUE(window.PumpUntil([](const LinkPackage& p) {
        return p.type == static_cast<uint16_t>(PackageType::MainName) && MainNameFromPackage(p) == "Bench Hub";
    }));
    hub.Command("close");
    ASSERT_TRUE(
        window.PumpUntil([](const LinkPackage& p) { return p.type == static_cast<uint16_t>(PackageType::Close); }));
}

TEST_F(HubTest, AWindowVanishingMidWriteLeavesTheHubServing)
{
    HubProcess hub({"--no-launch", "--flood", "--autostart"});
    const uint16_t port = hub.Port();
    {
        WindowPeer window;
        ASSERT_TRUE(window.Connect(port));
        // Read a little of the flood, then stop reading so the hub's writes back up.
        ASSERT_TRUE(window.Receive());
        test::Settle(300);
        window.Reset();
    }
    test::Settle(300);
    ASSERT_EQ(hub.Process().state(), QProcess::Running);
    WindowPeer again;
    ASSERT_TRUE(again.Connect(port));
    const auto name = again.Receive();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->type, static_cast<uint16_t>(PackageType::MainName));
    EXPECT_TRUE(again.PumpUntil(
        [](const LinkPackage& p) { return p.type == static_cast<uint16_t>(PackageType::Telegrams); }));
}

TEST_F(HubTest, BadCommandLinesEndWithAClearMessage)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"--rate", "fast"}, 2, "--rate needs a number"},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        // Not files: a folder read as one used to end in an exception, /dev/zero never ended.
        {{"--trace", QDir::tempPath()}, 1, "it is a folder, not a file"},
        {{"--trace", "/dev/zero"}, 1, "/dev/zero: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HubProcess hub(c.arguments);
        ASSERT_TRUE(hub.Process().waitForFinished(5000));
        EXPECT_EQ(hub.Process().exitCode(), c.exitCode);
        EXPECT_TRUE(QString::fromUtf8(hub.Process().readAllStandardError()).contains(c.message));
    }
}

} // namespace
} // namespace canrx
