#pragma once
// The client model against a real server on 127.0.0.1, with recording stand-ins for the
// main frame and the document.

#include "app/MainApplicationName.h"
#include "link/MainAppLink.h"
#include "link/Packages.h"
#include "platform/MessageBoxes.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {

class RecordingFrame final : public test::NotificationRecorder, public LinkMainFrame {
public:
    QObject* NotificationTarget() override { return this; }
    void BringToFront() override { ++raised; }
    uint32_t CurrentThemeCode() const override { return theme; }
    void InstallTheme(uint32_t code) override { theme = code; ++themesInstalled; }
    void RefreshCommandState() override { ++refreshed; }
    void ResetTriggerMarking() override { ++triggerMarkingReset; }

    int raised = 0;
    uint32_t theme = 0x7444;
    int themesInstalled = 0;
    int refreshed = 0;
    int triggerMarkingReset = 0;
};

class RecordingDocument final : public LinkDocument {
public:
    IdentifierFilterBlock ReceiveFilter() const override { return filter; }
    void SetReceiveFilter(const IdentifierFilterBlock& value) override { filter = value; }
    TriggerSettings Trigger() const override { return trigger; }
    bool SetTrigger(const TriggerSettings& value) override
    {
        const bool changed = !(value == trigger);
        trigger = value;
        return changed;
    }
    void SetModified() override { ++modified; }
    void UpdateFrameTitles() override { ++titlesUpdated; }

    IdentifierFilterBlock filter;
    TriggerSettings trigger;
    int modified = 0;
    int titlesUpdated = 0;
};

inline StationRecord OurStation()
{
    StationRecord station;
    station.interfaceKind = 1;
    station.deviceName = "Sim CAN";
    station.serialText = "HUB-1";
    station.channelIndex = 1;
    return station;
}

inline StationRecord OtherStation()
{
    StationRecord station = OurStation();
    station.channelIndex = 2;
    return station;
}

inline WireTelegram Frame(uint32_t identifier, uint16_t flags = 8)
{
    WireTelegram telegram;
    telegram.identifier = identifier;
    telegram.flags = flags;
    telegram.data[0] = 0x11;
    return telegram;
}

inline WireTelegram ErrorFrame()
{
    return Frame(0, WireFlags::ErrorFrame);
}

class MainAppLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::App();
        SetMainApplicationName("");
        model.SetStation(OurStation());
        model.SetVersionGuid(InterfaceVersionGuid);
        model.SetMessageBoxes(&boxes);
        model.SetDocument(&document);
    }

    void TearDown() override { model.StopLink(); }

    // Connects and consumes the client-state package the model sends when the link is up.
    void LinkUp()
    {
        model.SetPort(server.Port());
        ASSERT_TRUE(model.StartLink(&frame));
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(test::WaitFor([&] { return frame.Count(ids.tcpStatusChanged) == 1; }));
        const auto state = server.Receive();
        ASSERT_TRUE(state);
        EXPECT_EQ(state->type, static_cast<uint16_t>(PackageType::ClientState));
        EXPECT_EQ(PayloadU32(*state), 1u);
        EXPECT_TRUE(state->station.Matches(OurStation()));
    }

    // Sends a package and waits until the model has handled it.
    void Deliver(const LinkPackage& package, const std::function<bool()>& handled)
    {
        server.Send(package);
        ASSERT_TRUE(test::WaitFor(handled));
    }

    // Sends a package the model must ignore, followed by one whose effect is visible, so
    // the test knows the first was handled.
    void DeliverIgnored(const LinkPackage& package)
    {
        const std::size_t before = frame.Count(ids.canHwInfoChanged);
        server.Send(package);
        server.Send(MakeStationInfo(model.Station(), model.Station()));
        ASSERT_TRUE(test::WaitFor([&] { return frame.Count(ids.canHwInfoChanged) == before + 1; }));
    }

    const NotificationIds& ids = Notifications();
    test::TestServer server;
    RecordingFrame frame;
    RecordingDocument document;
    RecordingMessageBoxes boxes;
    MainAppLink model;
};

} // namespace canrx
