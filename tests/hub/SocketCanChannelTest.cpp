// A hub channel on a live bus: it follows what the bus's controller reports (bus-off,
// restart, bus warning) in each state the window left it in, keeps the bus's own time
// stamps and waits while the bus is quiet.

#include "hub/HubChannel.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace canrx::hub {
namespace {

// Drives a HubChannel from a hand-fed live source to check how controller reports change the
// channel's status. LiveSource is due at once whenever its queue holds a telegram and never
// otherwise, and it reports a bus warning the test can set. LiveChannel keeps a raw pointer to the
// source while the channel owns it, so tests can push events and flip the warning. Report queues
// one event, takes it with TakeDue(0) and passes it to Process, whose result is whether the status
// changed.
class LiveSource final : public TelegramSource {
public:
    std::optional<uint64_t> NextTime() const override { return queue.empty() ? NotYet : 0; }
    WireTelegram Take() override
    {
        // Assumes the queue is not empty, as NextTime reported.
        WireTelegram telegram = queue.front();
        queue.pop_front();
        return telegram;
    }
    bool Live() const override { return true; }
    std::optional<bool> BusWarning() const override { return warning; }

    std::deque<WireTelegram> queue;
    bool warning = false;
};

struct LiveChannel {
    // source is declared before channel, so it is set before the channel takes ownership of the
    // same pointer.
    LiveChannel() : source(new LiveSource), channel(StationRecord{}, std::unique_ptr<TelegramSource>(source), 5'000'000) {}

    // Passes the controller's event through the channel; returns whether the status changed.
    bool Report(EntryKind kind, std::vector<WireTelegram>& out)
    {
        WireTelegram event;
        // A wall-clock-sized time in microseconds, far from zero, so any rebasing by the channel
        // would show.
        event.timeMicros = 1'700'000'000'000'000;
        event.flags = WireFlags::Event;
        event.data[0] = static_cast<uint8_t>(kind);
        source->queue.push_back(event);
        // The queued event reports time 0, so it is due even when the current time is 0.
        const auto taken = channel.TakeDue(0);
        EXPECT_TRUE(taken);
        EXPECT_EQ(taken->timeMicros, event.timeMicros) << "a live bus's time is wall-clock time already";
        return channel.Process(*taken, out);
    }

    LiveSource* source;
    HubChannel channel;
};

TEST(SocketCanChannel, FollowsBusOffAndRestartOnlyWhereTheyMeanSomething)
{
    using A = ChannelAction;
    struct Case {
        const char* name;
        std::vector<ChannelAction> before;
        EntryKind reported;
        bool changed;
        std::size_t forwarded;
        std::string status;
    };
    const std::string stopped = "available=1 started=0 receiving-stopped=0 bus-warning=0 bus-off=0";
    const std::string started = "available=1 started=1 receiving-stopped=0 bus-warning=0 bus-off=0";
    const std::string busOff = "available=1 started=1 receiving-stopped=0 bus-warning=1 bus-off=1";
    // forwarded counts the telegrams Process put out: a restart after the window stopped the
    // controller changes the status yet forwards nothing and leaves it stopped.
    const Case cases[] = {
        {"bus-off", {A::Start}, EntryKind::BusOff, true, 1, busOff},
        {"bus-off while paused still tells the window", {A::Start, A::Pause}, EntryKind::BusOff, true, 1,
         "available=1 started=1 receiving-stopped=1 bus-warning=1 bus-off=1"},
        {"bus-off of a stopped controller", {}, EntryKind::BusOff, false, 0, stopped},
        {"bus-off again", {A::Start, A::BusOff}, EntryKind::BusOff, false, 0, busOff},
        {"restart after bus-off", {A::Start, A::BusOff}, EntryKind::Start, true, 1, started},
        {"restart after the window stopped it", {A::Start, A::BusOff, A::Stop}, EntryKind::Start, true, 0, stopped},
        {"restart without bus-off", {A::Start}, EntryKind::Start, false, 0, started},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveChannel live;
        std::vector<WireTelegram> out;
        // Each case starts from a fresh channel; these actions set up the state before the report,
        // and their output is dropped.
        for (ChannelAction action : c.before)
            live.channel.Apply(action, 0, out);
        out.clear();
        EXPECT_EQ(live.Report(c.reported, out), c.changed);
        EXPECT_EQ(out.size(), c.forwarded);
        EXPECT_EQ(DescribeStatus(live.channel.Status()), c.status);
    }
}

TEST(SocketCanChannel, TheBusWarningShowsWhileTheControllerRunsOnTheBus)
{
    LiveChannel live;
    std::vector<WireTelegram> out;
    live.source->warning = true;
    EXPECT_FALSE(live.channel.FollowController()) << "a stopped controller shows no warning";
    live.channel.Apply(ChannelAction::Start, 0, out);
    EXPECT_TRUE(live.channel.FollowController());
    EXPECT_EQ(live.channel.Status().busWarning, 1u);
    EXPECT_FALSE(live.channel.FollowController()) << "unchanged";
    live.source->warning = false;
    EXPECT_TRUE(live.channel.FollowController());
    EXPECT_EQ(live.channel.Status().busWarning, 0u);
    EXPECT_TRUE(live.Report(EntryKind::BusOff, out));
    // After bus-off the warning stays 1, although the source now reports none.
    EXPECT_FALSE(live.channel.FollowController()) << "bus-off keeps its own light";
    EXPECT_EQ(live.channel.Status().busWarning, 1u);
}

TEST(SocketCanChannel, AQuietBusIsNeitherDueNorEnded)
{
    LiveChannel live;
    // An empty queue gives NotYet, so nothing is due even at the latest time, and the source is
    // not taken as ended.
    EXPECT_FALSE(live.channel.TakeDue(UINT64_MAX));
    EXPECT_FALSE(live.channel.SourceEnded());
}

} // namespace
} // namespace canrx::hub
