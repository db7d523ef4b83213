/*
 * Provides the shared fixture for the link tests: a MainAppLink connected to a local test server,
 * a RecordingFrame that logs every window callback in order, and a RecordingDocument that stores
 * filter and trigger and counts changes. SetUp gives the model its station, version guid and
 * document. A test then calls LinkUp, which connects, waits for the LinkUp callback and consumes
 * the client-state package. Deliver and DeliverIgnored send packages from the server and block
 * until the model's effect is visible, so assertions run only after handling. TearDown stops the
 * link before the recorders are destroyed.
 */
#pragma once
// The link against a real server on 127.0.0.1, with recording stand-ins for the
// window and the document.

#include "link/MainAppLink.h"
#include "link/Packages.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace canrx {

// What the link told the window, in order.
enum class Call {
    LinkUp,
    LinkFailed,
    LinkLost,
    TelegramsPending,
    ControllerStatusChanged,
    StationChanged,
    MayClose,
    CloseRequested
};

// One entry of RecordingFrame::calls; flag and message are only filled by the callbacks that carry
// them and stay false and empty otherwise.
struct RecordedCall {
    Call call;
    bool flag = false;    // settingsSent of a status change
    std::string message;  // why the link failed
};

class RecordingFrame final : public LinkWindow {
public:
    void OnLinkUp() override { calls.push_back({Call::LinkUp}); }
    void OnLinkFailed(const std::string& message) override { calls.push_back({Call::LinkFailed, false, message}); }
    void OnLinkLost(const std::string& message) override { calls.push_back({Call::LinkLost, false, message}); }
    void OnTelegramsPending() override { calls.push_back({Call::TelegramsPending}); }
    void OnControllerStatusChanged(bool settingsSent) override
    {
        calls.push_back({Call::ControllerStatusChanged, settingsSent});
    }
    void OnStationChanged() override { calls.push_back({Call::StationChanged}); }
    // Records the query and answers with closeAnswer, which tests flip to check both the agreeing
    // and the refusing close answer.
    bool MayClose() override
    {
        calls.push_back({Call::MayClose});
        return closeAnswer;
    }
    void OnCloseRequested() override { calls.push_back({Call::CloseRequested}); }
    void BringToFront() override { ++raised; }
    uint32_t CurrentThemeCode() const override { return theme; }
    void InstallTheme(uint32_t code) override { theme = code; ++themesInstalled; }
    void RefreshCommandState() override { ++refreshed; }
    void ResetTriggerMarking() override { ++triggerMarkingReset; }

    // Number of recorded calls of one kind, used in WaitFor conditions such as waiting for the
    // first LinkUp.
    std::size_t Count(Call call) const
    {
        return std::size_t(std::count_if(calls.begin(), calls.end(), [call](const auto& c) { return c.call == call; }));
    }

    // Returns the matching calls in the order they happened, so index 0 is the earliest and
    // carries its flag or message.
    std::vector<RecordedCall> Of(Call call) const
    {
        std::vector<RecordedCall> result;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(result), [call](const auto& c) { return c.call == call; });
        return result;
    }

    std::vector<RecordedCall> calls;
    bool closeAnswer = true;
    int raised = 0;
    // Starts at the code the theme test sends as already in use, so that package must not count as
    // an install.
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
    // Reports whether the new trigger differs from the stored one by TriggerSettings equality; the
    // trigger tests expect modified to rise only when it does.
    bool SetTrigger(const TriggerSettings& value) override
    {
        const bool changed = !(value == trigger);
        trigger = value;
        return changed;
    }
    void SetModified() override { ++modified; }
    void UpdateFrameTitles() override { ++titlesUpdated; }

    // Public so tests can set the document's filter and trigger directly before the model reads
    // them.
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

// Differs from OurStation only in channelIndex, which the station match rule compares, so packages
// addressed to it must be ignored.
inline StationRecord OtherStation()
{
    StationRecord station = OurStation();
    station.channelIndex = 2;
    return station;
}

// Builds a telegram with the given identifier and flags and a nonzero first data byte, leaving the
// other fields at their defaults.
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
    // The fixture's model uses InterfaceVersionGuid, which
    // MatchingVersionAnnouncesTheLinkToTheFrame shows gives a working link; tests needing a
    // mismatch build their own model.
    void SetUp() override
    {
        test::App();
        model.SetStation(OurStation());
        model.SetVersionGuid(InterfaceVersionGuid);
        model.SetDocument(&document);
    }

    // Runs before the members are destroyed, so the link stops while the frame and document it was
    // given still exist.
    void TearDown() override { model.StopLink(); }

    // Connects and consumes the client-state package the model sends when the link is up.
    void LinkUp()
    {
        // The server must Accept before LinkUp can reach the frame; the client-state package with
        // payload 1 and our station is then consumed, so later Receive calls only see what the
        // test itself causes.
        model.SetPort(server.Port());
        model.StartLink(&frame);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(test::WaitFor([&] { return frame.Count(Call::LinkUp) == 1; }));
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
        // Relies on packages being handled in arrival order: a station-info package replacing our
        // record with itself changes nothing but still raises StationChanged, so one more
        // StationChanged proves the package before it was processed.
        const std::size_t before = frame.Count(Call::StationChanged);
        server.Send(package);
        server.Send(MakeStationInfo(model.Station(), model.Station()));
        ASSERT_TRUE(test::WaitFor([&] { return frame.Count(Call::StationChanged) == before + 1; }));
    }

    // Declared after server, frame and document, so model is destroyed first and never outlives
    // the objects it points at.
    test::TestServer server;
    RecordingFrame frame;
    RecordingDocument document;
    MainAppLink model;
};

} // namespace canrx
