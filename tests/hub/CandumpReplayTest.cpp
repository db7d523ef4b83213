// canrx-hub --candump as a window sees it over TCP: the log's frames arrive with the
// log's own spacing (in their time stamps exactly, on the wall clock within a tolerance),
// --rate 2 plays them in half the time, and a log with bad lines is replayed without
// them, the lines named.

#include "tests/hub/HubTestSupport.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace canrx {
namespace {

using test::HubProcess;
using test::HubTest;
using test::WindowPeer;

class CandumpReplay : public HubTest {
protected:
    CandumpReplay()
    {
        // One pass: 0x100 at 0, 0x101 at 200.123 ms, 0x102 at 500 ms, 0x103 (CAN FD) at
        // 900 ms; looped, so that a whole pass arrives after the window started.
        std::ofstream out(LogPath());
        out << "(1700000000.100000) can0 100#01\n"
               "(1700000000.300123) can0 101#0202 T\n"
               "(1700000000.600000) can0 102#R3\n"
               "(1700000001.000000) can0 00000103##1" + std::string(24, '3') + "\n";
    }

    std::string LogPath() const { return (folder / "replay.log").string(); }

    struct Arrival {
        WireTelegram telegram;
        double seconds;  // on the test's steady clock
    };

    // One whole pass of the log as it arrives, starting at the next 0x100.
    std::vector<Arrival> OnePass(const QStringList& extra)
    {
        HubProcess hub(QStringList{"--no-launch", "--loop", "--candump", QString::fromStdString(LogPath())} + extra);
        WindowPeer window;
        ConnectWindow(hub, window);
        Start(window);
        std::vector<Arrival> pass;
        const auto start = std::chrono::steady_clock::now();
        while (pass.size() < 4 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            const auto package = window.Receive(1000);
            if (!package || package->type != static_cast<uint16_t>(PackageType::Telegrams))
                continue;
            const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (const WireTelegram& telegram : ParseTelegrams(*package)) {
                if (pass.size() == 4)
                    break;
                if (telegram.flags & WireFlags::Event)
                    continue;
                const uint32_t id = telegram.identifier & WireIdentifierMask;
                if ((pass.empty() && id == 0x100) || (!pass.empty() && id == 0x100 + pass.size()))
                    pass.push_back({telegram, now});
                else
                    pass.clear();
            }
        }
        return pass;
    }

    test::TemporaryFolder folder;
};

TEST_F(CandumpReplay, FramesKeepTheLogsSpacingAndContent)
{
    const auto pass = OnePass({});
    ASSERT_EQ(pass.size(), 4u);
    const uint64_t first = pass[0].telegram.timeMicros;
    EXPECT_EQ(pass[1].telegram.timeMicros - first, 200'123u) << "the stamps keep every microsecond";
    EXPECT_EQ(pass[2].telegram.timeMicros - first, 500'000u);
    EXPECT_EQ(pass[3].telegram.timeMicros - first, 900'000u);

    EXPECT_EQ(pass[1].telegram.flags, WireFlags::SelfReceived | 2);
    EXPECT_EQ(pass[1].telegram.data[1], 0x02);
    EXPECT_EQ(pass[2].telegram.flags, WireFlags::Remote | 3);
    EXPECT_EQ(pass[3].telegram.identifier, 0x103u | WireExtendedBit);
    EXPECT_EQ(pass[3].telegram.flags, WireFlags::CanFd | WireFlags::BitRateSwitch | 9);
    EXPECT_EQ(pass[3].telegram.data[11], 0x33);

    // Wall clock: generous, the machine may be busy.
    const double expected[] = {0, 0.200, 0.500, 0.900};
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(pass[i].seconds - pass[0].seconds, expected[i], 0.15) << "frame " << i;
}

TEST_F(CandumpReplay, RateTwoTakesHalfTheTime)
{
    const auto normal = OnePass({});
    const auto fast = OnePass({"--rate", "2"});
    ASSERT_EQ(normal.size(), 4u);
    ASSERT_EQ(fast.size(), 4u);
    const double normalSpan = normal[3].seconds - normal[0].seconds;
    const double fastSpan = fast[3].seconds - fast[0].seconds;
    EXPECT_NEAR(fastSpan, 0.45, 0.15);
    EXPECT_NEAR(fastSpan / normalSpan, 0.5, 0.15) << fastSpan << " s against " << normalSpan << " s";
    EXPECT_EQ(fast[3].telegram.timeMicros - fast[0].telegram.timeMicros, 900'000u)
        << "the stamps stay those of the log";
}

// A log of two channels is served to two windows, each channel to one, on the log's one
// timeline; any format the table reads will do (here a candump log under another name).
TEST_F(HubTest, EachChannelOfAReplayedLogGoesToAWindowOfItsOwn)
{
    test::TemporaryFolder folder;
    std::ofstream(folder / "two buses.txt") << "(1700000000.000000) can0 100#01\n"
                                               "(1700000000.010000) vcan1 200#02\n"
                                               "(1700000000.020000) can0 101#03\n"
                                               "(1700000000.030000) vcan1 201#04\n";
    HubProcess hub({"--no-launch", "--loop", "--replay", QString::fromStdString((folder / "two buses.txt").string())});
    WindowPeer first;
    WindowPeer second;
    ConnectWindow(hub, first);
    ConnectWindow(hub, second);
    EXPECT_NE(first.station.channelIndex, second.station.channelIndex);
    Start(first);
    Start(second);
    ASSERT_TRUE(first.PumpUntil([&](const LinkPackage&) { return first.CountOf(0x101) >= 2; }));
    ASSERT_TRUE(second.PumpUntil([&](const LinkPackage&) { return second.CountOf(0x201) >= 2; }));
    EXPECT_GE(first.CountOf(0x100), 1u);
    EXPECT_EQ(first.CountOf(0x200) + first.CountOf(0x201), 0u) << "the first window holds can0 alone";
    EXPECT_EQ(second.CountOf(0x100) + second.CountOf(0x101), 0u) << "the second window holds vcan1 alone";
}

// A log with bad lines is replayed without them, as the window's import reads it; the
// hub says how many lines it left out and which. A log without a single frame, or none
// at all, ends it.
TEST_F(HubTest, ACandumpLogWithBadLinesIsReplayedWithoutThemAndTheLinesNamed)
{
    test::TemporaryFolder folder;
    {
        std::ofstream out(folder / "bad.log");
        out << "(1700000000.100000) can0 100#01\n"
               "(1700000000.200000) can0 100#0\n"
               "(1700000000.300000) can0 200#02\n"
               "(1700000000.400000) can0 1000#01\n";
        std::ofstream(folder / "none.log") << "no frame\n";
    }
    {
        HubProcess hub(
            {"--no-launch", "--loop", "--candump", QString::fromStdString((folder / "bad.log").string())});
        WindowPeer window;
        ConnectWindow(hub, window);
        const QString error = QString::fromUtf8(hub.Process().readAllStandardError());
        EXPECT_TRUE(error.contains("bad.log: 2 lines are not candump frames and were left out: line 2 (the data are "
                                   "not pairs of hexadecimal digits); line 4 (the identifier"))
            << error.toStdString();
        EXPECT_TRUE(error.contains("replaying the 2 records read from")) << error.toStdString();
        Start(window);
        EXPECT_TRUE(window.PumpUntil([&](const LinkPackage&) { return window.CountOf(0x200) >= 2; }));
        EXPECT_GE(window.CountOf(0x100), 1u);
        EXPECT_EQ(window.CountOf(0x100) + window.CountOf(0x200), window.telegrams.size() - std::count_if(
            window.telegrams.begin(), window.telegrams.end(),
            [](const WireTelegram& t) { return (t.flags & WireFlags::Event) != 0; }))
            << "nothing but the good lines";
    }
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"none.log", "none.log: its content is in no format canrx reads"},
        {"missing.log", "missing.log"},
    };
    for (const auto& c : cases) {
        HubProcess hub({"--candump", QString::fromStdString((folder / c.file).string())});
        ASSERT_TRUE(hub.Process().waitForFinished(5000));
        EXPECT_EQ(hub.Process().exitCode(), 1);
        const QString error = QString::fromUtf8(hub.Process().readAllStandardError());
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
}

} // namespace
} // namespace canrx
