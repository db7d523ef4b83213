#pragma once
// A real canrx-hub process and the window's end of its link, for tests that talk to the
// hub over TCP on 127.0.0.1 the way a receive window does.

#include "link/Packages.h"
#include "tests/link/LinkTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace canrx::test {

class HubProcess {
public:
    // `inChild` runs in the forked child before the hub's program replaces it, for limits
    // the hub must live with (setrlimit).
    explicit HubProcess(const QStringList& arguments, const std::function<void()>& inChild = {})
    {
        test::App();
        if (inChild)
            m_process.setChildProcessModifier(inChild);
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
        if (m_port == 0) {
            const QString line = WaitForLine("listening on 127.0.0.1:");
            const auto at = line.indexOf(':');
            m_port = static_cast<uint16_t>(line.mid(at + 1).section(' ', 0, 0).toUInt());
        }
        return m_port;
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
    uint16_t m_port = 0;
};

// The window's end of the link.
class WindowPeer {
public:
    // `receiveBuffer` > 0 shrinks the socket's receive buffer, so a window that never reads
    // holds little in the kernel and its backlog piles up in the hub.
    bool Connect(uint16_t port, int receiveBuffer = 0)
    {
        boost::system::error_code error;
        if (receiveBuffer > 0) {
            m_socket.open(boost::asio::ip::tcp::v4(), error);
            m_socket.set_option(boost::asio::socket_base::receive_buffer_size(receiveBuffer), error);
        }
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

inline bool IsEvent(const WireTelegram& telegram, EntryKind kind)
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

} // namespace canrx::test
