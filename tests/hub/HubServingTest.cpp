// The hub keeps serving whatever its windows and the system do: it runs out of file
// descriptors, windows stop reading, answer for another channel or name a station of
// their own. Each case runs a real hub process with real TCP peers.

#include "tests/hub/HubTestSupport.h"

#include <sys/resource.h>

#include <QFile>

#include <algorithm>
#include <memory>

namespace canrx {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderSanitizers = true;
#else
constexpr bool UnderSanitizers = false;
#endif

using test::HubProcess;
using test::HubTest;
using test::WindowPeer;

bool IsType(const LinkPackage& package, PackageType type)
{
    return package.type == static_cast<uint16_t>(type);
}

// Telegrams a window takes in the given time, read as fast as it can.
std::size_t TelegramsReadIn(WindowPeer& window, int ms)
{
    std::size_t count = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        const auto package = window.Receive(ms);
        if (!package)
            break;
        if (IsType(*package, PackageType::Telegrams))
            count += TelegramCount(*package);
    }
    return count;
}

// The process's resident memory in kilobytes; 0 when it cannot be read.
std::size_t ResidentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toULongLong();
    return 0;
}

// Telegram packages addressed to the window's own station and to any other, in the given time.
std::pair<std::size_t, std::size_t> TelegramPackagesByAddress(WindowPeer& window, int ms)
{
    std::size_t own = 0;
    std::size_t other = 0;
    window.PumpUntil(
        [&](const LinkPackage& package) {
            if (IsType(package, PackageType::Telegrams))
                ++(package.station.Matches(window.station) ? own : other);
            return false;
        },
        ms);
    return {own, other};
}

TEST_F(HubTest, KeepsAcceptingAfterRunningOutOfFileDescriptors)
{
    HubProcess hub({"--no-launch"}, [] {
        const rlimit limit{48, 48};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    const uint16_t port = hub.Port();
    ASSERT_NE(port, 0);
    // Batches larger than the hub's descriptors, each held open at once and then dropped.
    boost::asio::io_context io;
    for (int batch = 0; batch < 11; ++batch) {
        std::vector<boost::asio::ip::tcp::socket> peers;
        for (int i = 0; i < 100; ++i) {
            boost::system::error_code error;
            peers.emplace_back(io).connect({boost::asio::ip::make_address("127.0.0.1"), port}, error);
            ASSERT_FALSE(error) << error.message();
        }
        // The hub takes what it can of the batch before it goes.
        test::Settle(100);
    }
    EXPECT_FALSE(hub.WaitForLine("accept failed: Too many open files").isEmpty());

    WindowPeer window;
    ConnectWindow(hub, window);
    Start(window);
    window.PumpFor(300);
    EXPECT_GT(window.CountOf(0x0C0), 5u);
}

TEST_F(HubTest, RefusesWindowsBeyondItsLimitAndServesOnceOneLeaves)
{
    HubProcess hub({"--no-launch"});
    const uint16_t port = hub.Port();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<WindowPeer>> windows;
    for (int i = 0; i < 128; ++i) {
        windows.push_back(std::make_unique<WindowPeer>());
        ConnectWindow(hub, *windows.back());
        ASSERT_FALSE(HasFatalFailure());
    }
    WindowPeer refused;
    ASSERT_TRUE(refused.Connect(port));
    EXPECT_FALSE(hub.WaitForLine("windows served already (limit 128)").isEmpty());
    EXPECT_FALSE(refused.Receive(1000)) << "the refused window is closed";
    windows.front()->Reset();
    EXPECT_FALSE(hub.WaitForLine("window #1 disconnected").isEmpty());
    WindowPeer late;
    ConnectWindow(hub, late);
}

// Connections that never say who they are (a port scan, a stuck client) take no
// window's place, and are closed after a few seconds.
TEST_F(HubTest, IdleConnectionsNeitherLockOutWindowsNorStay)
{
    HubProcess hub({"--no-launch"});
    const uint16_t port = hub.Port();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<WindowPeer>> idle;
    for (int i = 0; i < 128; ++i) {
        idle.push_back(std::make_unique<WindowPeer>());
        ASSERT_TRUE(idle.back()->Connect(port));
    }
    WindowPeer window;
    ConnectWindow(hub, window);
    EXPECT_FALSE(hub.WaitForLine("closing window #1: it sent no station record within 5 s", 8000).isEmpty());
    EXPECT_FALSE(hub.WaitForLine("window #128 disconnected", 3000).isEmpty());
    window.PumpFor(200);
    window.Send(MakeClientState(window.station, true));
    EXPECT_FALSE(hub.WaitForLine("sent PKG_CLIENT_STATE 1").isEmpty()) << "the window that spoke stays";
}

TEST_F(HubTest, WindowsThatNeverReadHoldBackNeitherTheOthersNorTheHubsMemory)
{
    // Flooded, the stalled windows once stopped the flood; timed, their queues grew to
    // 11 MB each.
    const QStringList modes[] = {{"--flood"}, {"--sequence", "100000"}};
    for (const QStringList& mode : modes) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        HubProcess hub(QStringList{"--no-launch", "--autostart"} + mode);
        WindowPeer fast;
        ConnectWindow(hub, fast);
        TelegramsReadIn(fast, 300);
        const std::size_t alone = TelegramsReadIn(fast, 1000);
        ASSERT_GT(alone, 1000u);

        std::vector<std::unique_ptr<WindowPeer>> stalled;
        for (int i = 0; i < 50; ++i) {
            stalled.push_back(std::make_unique<WindowPeer>());
            ASSERT_TRUE(stalled.back()->Connect(hub.Port(), 4096));
        }
        // Time for the stalled windows' backlogs to fill up.
        TelegramsReadIn(fast, 500);
        // A rate on a shared machine dips while other work runs (the tests run two at a
        // time): the better of two spans is what the stalled windows leave the fast one.
        const std::size_t first = TelegramsReadIn(fast, 1000);
        const std::size_t beside = std::max(first, TelegramsReadIn(fast, 1000));
        // Under the sanitizers rates and resident memory say nothing about the hub: its
        // allocations are padded and kept in quarantine, and every access costs more.
        if (!UnderSanitizers) {
            EXPECT_GE(beside * 2, alone) << "alone " << alone << ", beside 50 stalled windows " << beside;
            // A quarter megabyte a stalled window, and the hub's own few megabytes.
            const std::size_t resident = ResidentKilobytes(hub.Process().processId());
            EXPECT_GT(resident, 0u);
            EXPECT_LT(resident, 100u * 1024) << "kB";
        }

        hub.Command("status");
        const QString counts = hub.WaitForLine("channel 0: forwarded");
        const auto withheld = counts.section("withheld ", 1).section(' ', 0, 0).toULongLong();
        EXPECT_GT(withheld, 0u) << counts.toStdString();
    }
}

// Whoever drops telegrams says so: a window that fell behind gets an overrun record with
// the number the hub withheld, right where the gap is, so its loss pane counts them.
TEST_F(HubTest, AWindowThatFellBehindIsToldHowManyTelegramsItDidNotGet)
{
    HubProcess hub({"--no-launch", "--autostart", "--sequence", "20000"});
    WindowPeer window;
    const uint16_t port = hub.Port();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(window.Connect(port, 4096));
    // Not reading for a while: the backlog fills and the hub withholds the rest.
    test::Settle(1500);
    window.PumpFor(1500);

    uint64_t told = 0;
    uint64_t gapsAfterRecords = 0;
    uint64_t otherGaps = 0;
    std::optional<uint32_t> previous;
    uint64_t pending = 0;
    for (const WireTelegram& telegram : window.telegrams) {
        if (telegram.flags & WireFlags::Overrun) {
            const RxTelegram record = ToRxTelegram(telegram);
            ASSERT_EQ(record.Kind(), EntryKind::Overrun);
            pending += record.WithheldCount();
            told += record.WithheldCount();
            continue;
        }
        if (telegram.flags & WireFlags::Event)
            continue;
        const uint32_t counter = uint32_t(telegram.data[0]) | uint32_t(telegram.data[1]) << 8
                               | uint32_t(telegram.data[2]) << 16 | uint32_t(telegram.data[3]) << 24;
        if (previous && counter != *previous + 1) {
            const uint64_t gap = counter - *previous - 1;
            (gap == pending ? gapsAfterRecords : otherGaps) += 1;
        }
        pending = 0;
        previous = counter;
    }
    EXPECT_GT(told, 0u) << "the window fell behind and was told";
    EXPECT_GT(gapsAfterRecords, 0u);
    EXPECT_EQ(otherGaps, 0u) << "every gap was announced by a record with its size";

    hub.Command("status");
    const QString counts = hub.WaitForLine("channel 0: forwarded");
    // The window may have fallen behind again since it stopped reading.
    EXPECT_GE(counts.section("withheld ", 1).section(' ', 0, 0).toULongLong(), told) << counts.toStdString();
}

TEST_F(HubTest, CloseAnswersAndBroadcastsLeaveAWindowOnItsChannel)
{
    HubProcess hub({"--no-launch", "--channels", "2", "--autostart"});
    WindowPeer first;
    WindowPeer second;
    ConnectWindow(hub, first);
    ConnectWindow(hub, second);
    ASSERT_EQ(first.station.channelIndex, 0u);
    ASSERT_EQ(second.station.channelIndex, 1u);

    hub.Command("query-close");
    for (WindowPeer* window : {&first, &second}) {
        std::optional<LinkPackage> query;
        ASSERT_TRUE(window->PumpUntil([&](const LinkPackage& p) {
            if (IsType(p, PackageType::CloseQuery))
                query = p;
            return query.has_value();
        }));
        window->Send(MakeCloseAnswer(*query, false));
        EXPECT_FALSE(hub.WaitForLine("close answer: 0").isEmpty());
    }
    // A package for everyone names whichever station its sender had at hand.
    LinkPackage broadcast = MakeFocused(first.station);
    broadcast.broadcast = 1;
    second.Send(broadcast);
    EXPECT_FALSE(hub.WaitForLine("window #2 sent PKG_FOCUSED").isEmpty());

    for (WindowPeer* window : {&first, &second}) {
        SCOPED_TRACE(window->station.channelIndex);
        const auto [own, other] = TelegramPackagesByAddress(*window, 400);
        EXPECT_GT(own, 0u) << "its own channel keeps coming";
        EXPECT_EQ(other, 0u) << "nothing of the other channel";
    }
}

TEST_F(HubTest, AWindowWithAStationOfItsOwnIsServedUnderIt)
{
    HubProcess hub({"--no-launch", "--channels", "2"});
    WindowPeer byHand;
    byHand.station.interfaceKind = 2;
    byHand.station.firstText = "Bench interface";
    byHand.station.serialText = "BX-7";
    byHand.station.deviceName = "bench-can";
    byHand.station.channelIndex = 3;
    ASSERT_TRUE(byHand.Connect(hub.Port()));
    byHand.Send(MakeClientState(byHand.station, true));
    EXPECT_FALSE(hub.WaitForLine("announces an unknown station").isEmpty());

    auto addressed = [&](PackageType type) {
        return [&byHand, type](const LinkPackage& p) { return IsType(p, type) && p.station.Matches(byHand.station); };
    };
    std::optional<StationRecord> told;
    ASSERT_TRUE(byHand.PumpUntil([&](const LinkPackage& p) {
        if (addressed(PackageType::StationInfo)(p))
            told = StationInfoFromPackage(p);
        return told.has_value();
    }));
    EXPECT_TRUE(told->Matches(byHand.station)) << "the window keeps its own record";
    byHand.Send(MakeStartController(byHand.station));
    ASSERT_TRUE(byHand.PumpUntil([&](const LinkPackage& p) {
        return addressed(PackageType::ControllerStatus)(p) && ControllerStatus::FromPackage(p).started == 1;
    }));
    ASSERT_TRUE(byHand.PumpUntil(addressed(PackageType::Telegrams)));

    // The hub's own window still finds a channel of its own.
    WindowPeer launched;
    ConnectWindow(hub, launched);
    EXPECT_EQ(launched.station.channelIndex, 1u);
}

} // namespace
} // namespace canrx
