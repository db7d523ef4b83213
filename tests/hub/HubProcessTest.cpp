// canrx-hub as a separate process, talked to over TCP the way a receive window does.

#include "tests/hub/HubTestSupport.h"
#include "link/Packages.h"
#include "tests/link/LinkTestSupport.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace canrx {
namespace {

using test::HubProcess;
using test::HubTest;
using test::IsEvent;
using test::WindowPeer;

TEST_F(HubTest, ServesAWindowFiltersAndTriggers)
{
    // Each test starts its own hub process, and the helpers below connect to it over TCP the way a
    // window does.
    HubProcess hub({"--no-launch"});
    WindowPeer window;
    ConnectWindow(hub, window);
    Start(window);
    // With a 10 ms cycle, 400 ms should bring about 40 telegrams of 0x0C0; asking for more than 20
    // leaves room for a slow start.
    window.PumpFor(400);
    ASSERT_FALSE(window.telegrams.empty());
    EXPECT_TRUE(IsEvent(window.telegrams.front(), EntryKind::Start));
    EXPECT_GT(window.CountOf(0x0C0), 20u) << "10 ms cycle";
    // An extended identifier is recognised by WireExtendedBit set in the identifier field, not by
    // a separate flag.
    EXPECT_GT(window.CountOf(0x18FEF100 | WireExtendedBit), 0u);
    EXPECT_GT(window.CountOf(0x500), 0u) << "CAN FD frame";
    for (const WireTelegram& telegram : window.telegrams) {
        if (telegram.identifier == 0x500) {
            // The FD frame must carry both the CanFd and the BitRateSwitch flag; the mask keeps
            // other flag bits out of the comparison.
            EXPECT_EQ(telegram.flags & (WireFlags::CanFd | WireFlags::BitRateSwitch),
                      WireFlags::CanFd | WireFlags::BitRateSwitch);
        }
    }

    // Only 0x0C0 is cleared in the block, so 0x1A0 must keep arriving, and it does, as the count
    // below shows.
    IdentifierFilterBlock filter;
    filter.enabled = 1;
    filter.accepted[0x0C0] = 0;
    window.Send(MakeFilterToMain(window.station, filter));
    Resync(window);
    // Counting starts at the current end of the list, so only telegrams received after the filter
    // change are counted.
    std::size_t from = window.telegrams.size();
    window.PumpFor(400);
    EXPECT_EQ(window.CountOf(0x0C0, from), 0u);
    EXPECT_GT(window.CountOf(0x1A0, from), 5u);

    // Stop receiving when 0x1A0 has been seen, with after set to 3.
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.condition = static_cast<uint32_t>(TriggerCondition::Identifier);
    trigger.behaviour = static_cast<uint32_t>(TriggerBehaviour::StopReceiving);
    trigger.identifier = 0x1A0;
    trigger.after = 3;
    window.Send(MakeTriggerToMain(window.station, trigger.ToBlock()));
    from = window.telegrams.size();
    // The wait ends when a status package reports receiving stopped; every telegram received up to
    // then lies in the tail.
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.receivingStopped == 1; }));
    std::vector<WireTelegram> tail(window.telegrams.begin() + static_cast<long>(from), window.telegrams.end());
    const auto marked = std::find_if(tail.begin(), tail.end(),
                                     [](const WireTelegram& t) { return t.flags2 & WireFlags::TriggerFulfilled; });
    ASSERT_NE(marked, tail.end());
    EXPECT_EQ(marked->identifier, 0x1A0u);
    // Exactly one telegram is marked as fulfilling the trigger, even though 0x1A0 keeps cycling.
    EXPECT_EQ(std::count_if(tail.begin(), tail.end(),
                            [](const WireTelegram& t) { return t.flags2 & WireFlags::TriggerFulfilled; }),
              1);
    // Three more telegrams, then the pause event, then nothing.
    ASSERT_EQ(tail.end() - marked, 5);
    // After the marked telegram and its three followers come a Pause event and nothing else: 1 + 3
    // + 1 = 5 entries from marked to the end.
    EXPECT_TRUE(IsEvent(tail.back(), EntryKind::Pause));
    EXPECT_FALSE(hub.WaitForLine("trigger fulfilled by 0x1A0").isEmpty());
    from = window.telegrams.size();
    window.PumpFor(300);
    // Once receiving has stopped, not a single telegram arrives in 300 ms.
    EXPECT_EQ(window.telegrams.size(), from);
}

TEST_F(HubTest, TriggerOnDataStopsTheController)
{
    // A data trigger on identifier 0x3E8 whose one data byte is 0x02, with StopController, is sent
    // before Start so it is in place from the first telegram.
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
    // The matching telegram is next to last and the Stop event is last, so no telegram gets
    // through between the trigger and the stop.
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
    // With --autostart the controller is started without any Start from the window.
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.started == 1; }));

    hub.Command("query-close");
    ASSERT_TRUE(window.PumpUntil(
        [](const LinkPackage& p) { return p.type == static_cast<uint16_t>(PackageType::CloseQuery); }));
    window.Send(MakePackageU32(window.station, PackageType::CloseAnswer, 1));
    EXPECT_FALSE(hub.WaitForLine("close answer: 1").isEmpty());

    hub.Command("theme 0x7437");
    ASSERT_TRUE(window.PumpUntil([](const LinkPackage& p) {
        // The theme reaches the window as a broadcast that carries the typed code as its payload.
        return p.type == static_cast<uint16_t>(PackageType::Theme) && PayloadU32(p) == 0x7437 && p.broadcast;
    }));

    hub.Command("bus-off");
    // Taken before the wait, so the bus-off event is looked for only among telegrams that came
    // after the command.
    const std::size_t from = window.telegrams.size();
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.busOff == 1; }));
    EXPECT_TRUE(std::any_of(window.telegrams.begin() + static_cast<long>(from), window.telegrams.end(),
                            [](const WireTelegram& t) { return IsEvent(t, EntryKind::BusOff); }));
    hub.Command("recover");
    // Recover clears bus-off and leaves the controller started, so no new start is needed.
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.busOff == 0 && s.started == 1; }));

    hub.Command("name Bench Hub");
    ASSERT_TRUE(window.PumpUntil([](const LinkPackage& p) {
        return p.type == static_cast<uint16_t>(PackageType::MainName) && MainNameFromPackage(p) == "Bench Hub";
    }));
    hub.Command("close");
    ASSERT_TRUE(
        window.PumpUntil([](const LinkPackage& p) { return p.type == static_cast<uint16_t>(PackageType::Close); }));
}

TEST_F(HubTest, FilterTriggerAndHostCommandsReachTheWindowAndTheChannel)
{
    HubProcess hub({"--no-launch", "--autostart"});
    WindowPeer window;
    ConnectWindow(hub, window);
    ASSERT_TRUE(window.WaitForStatus([](const ControllerStatus& s) { return s.started == 1; }));
    std::optional<LinkPackage> got;
    // got is cleared first so a package kept from an earlier wait cannot end this one at once;
    // only a package of the given type addressed to this window's station ends the wait, and got
    // keeps it for the checks that follow.
    auto await = [&](PackageType type) {
        got.reset();
        return window.PumpUntil([&](const LinkPackage& p) {
            if (p.type == static_cast<uint16_t>(type) && p.station.Matches(window.station))
                got = p;
            return got.has_value();
        });
    };

    hub.Command("filter pass 0x0C0");
    ASSERT_TRUE(await(PackageType::FilterFromMain));
    const IdentifierFilterBlock filter = FilterFromPackage(*got);
    EXPECT_EQ(filter.enabled, 1);
    EXPECT_EQ(filter.accepted[0x0C0], 1);
    EXPECT_EQ(filter.accepted[0x1A0], 0);
    // The log gives the filter as "on" with the number of passing identifiers out of the 2048.
    EXPECT_FALSE(hub.WaitForLine("sent PKG_FILTER_FROM_MAIN to 1 window(s): on, 1 of 2048").isEmpty());
    // The hub filters by what it told the window.
    Resync(window);
    const std::size_t from = window.telegrams.size();
    window.PumpFor(300);
    EXPECT_GT(window.CountOf(0x0C0, from), 5u);
    EXPECT_EQ(window.CountOf(0x1A0, from), 0u);

    hub.Command("host bench-pc -7");
    ASSERT_TRUE(await(PackageType::StationHost));
    EXPECT_EQ(got->station.host, "bench-pc");
    EXPECT_EQ(StationHostValue(*got), -7);

    // The options are given in another order than in the parser test, and they must arrive
    // unchanged in the package the window receives.
    hub.Command("trigger id 0x1A0 after 2 stop-controller");
    ASSERT_TRUE(await(PackageType::TriggerFromMain));
    const TriggerSettings trigger = TriggerSettings::FromBlock(TriggerFromPackage(*got));
    EXPECT_EQ(trigger.enabled, 1u);
    EXPECT_EQ(trigger.condition, static_cast<uint32_t>(TriggerCondition::Identifier));
    EXPECT_EQ(trigger.behaviour, static_cast<uint32_t>(TriggerBehaviour::StopController));
    EXPECT_EQ(trigger.identifier, 0x1A0u);
    EXPECT_EQ(trigger.after, 2);
    EXPECT_FALSE(
        hub.WaitForLine("sent PKG_TRIGGER_FROM_MAIN to 1 window(s): on, condition identifier 0x1A0, after 2, stop "
                        "controller")
            .isEmpty());
}

TEST_F(HubTest, AWindowVanishingMidWriteLeavesTheHubServing)
{
    // --flood sends without pause, so a window that stops reading soon leaves the hub with writes
    // it cannot finish.
    HubProcess hub({"--no-launch", "--flood", "--autostart"});
    const uint16_t port = hub.Port();
    {
        WindowPeer window;
        ASSERT_TRUE(window.Connect(port));
        // Read a little of the flood, then stop reading so the hub's writes back up.
        ASSERT_TRUE(window.Receive());
        test::Settle(300);
        // The window is reset while the hub is still writing to it, and the scope then ends it for
        // good.
        window.Reset();
    }
    test::Settle(300);
    // The hub process must survive losing a window in the middle of a write.
    ASSERT_EQ(hub.Process().state(), QProcess::Running);
    WindowPeer again;
    ASSERT_TRUE(again.Connect(port));
    // A new window's first package is the MainName, and after it telegrams keep coming.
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
    // Option errors end with exit code 2 and trace-file errors with exit code 1, and the message
    // must appear on standard error.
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
        // Each bad command line must end the hub within 5 s; it never gets as far as serving.
        ASSERT_TRUE(hub.Process().waitForFinished(5000));
        EXPECT_EQ(hub.Process().exitCode(), c.exitCode);
        EXPECT_TRUE(QString::fromUtf8(hub.Process().readAllStandardError()).contains(c.message));
    }
}

} // namespace
} // namespace canrx
