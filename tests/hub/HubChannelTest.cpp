// A hub channel on its own: what each controller action does in each state, and how the
// channel takes telegrams from its source up to its limit.

#include "hub/HubChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace canrx::hub {
namespace {

// A source with telegrams at the given times (microseconds), then its end.
class ListSource final : public TelegramSource {
public:
    explicit ListSource(std::vector<uint64_t> times) : m_times(std::move(times)) {}

    std::optional<uint64_t> NextTime() const override
    {
        // An index past the last time gives nullopt, which is how the channel sees that the source
        // has ended; asking does not move the cursor, so repeated calls give the same answer.
        return m_next < m_times.size() ? std::optional<uint64_t>(m_times[m_next]) : std::nullopt;
    }

    // Each Take hands out the time NextTime last showed and moves on; it expects the caller to
    // have seen a value from NextTime first.
    WireTelegram Take() override
    {
        WireTelegram telegram;
        telegram.timeMicros = m_times[m_next++];
        // Every telegram carries the same identifier, because only the times matter to these
        // tests.
        telegram.identifier = 0x100;
        return telegram;
    }

private:
    std::vector<uint64_t> m_times;
    // Index of the next time to hand out; it equals the vector's size once every time is taken.
    std::size_t m_next = 0;
};

// By default there are no telegrams, a zero epoch, and a take limit of UINT64_MAX, which no test
// reaches.
HubChannel MakeChannel(std::vector<uint64_t> times = {}, uint64_t epochMicros = 0, uint64_t takeLimit = UINT64_MAX)
{
    return HubChannel(StationRecord{}, std::make_unique<ListSource>(std::move(times)), epochMicros, takeLimit);
}

// The telegrams an action appended, as the window's list would name them.
std::vector<std::string> Names(const std::vector<WireTelegram>& telegrams)
{
    std::vector<std::string> names;
    for (const WireTelegram& telegram : telegrams) {
        // Error frames are checked first because their first data byte is not an event kind; every
        // other telegram's data[0] is read as an EntryKind.
        if (telegram.flags & WireFlags::ErrorFrame) {
            names.push_back("error frame");
            continue;
        }
        switch (static_cast<EntryKind>(telegram.data[0])) {
        case EntryKind::Start: names.push_back("start"); break;
        case EntryKind::Stop: names.push_back("stop"); break;
        case EntryKind::Pause: names.push_back("pause"); break;
        case EntryKind::Continue: names.push_back("continue"); break;
        case EntryKind::BusOff: names.push_back("bus-off"); break;
        // Any byte that is none of the five kinds above shows up as "other", so an unexpected
        // telegram still fails the comparison.
        default: names.push_back("other"); break;
        }
    }
    return names;
}

TEST(HubChannel, EachActionChangesTheControllerOnlyWhereItMeansSomething)
{
    using A = ChannelAction;
    struct Case {
        const char* name;
        std::vector<ChannelAction> before;
        ChannelAction action;
        bool changed;
        std::vector<std::string> appended;
        std::string status;
    };
    // The five flags as DescribeStatus writes them; in the bus-off state bus-warning is set as
    // well.
    const std::string stopped = "available=1 started=0 receiving-stopped=0 bus-warning=0 bus-off=0";
    const std::string started = "available=1 started=1 receiving-stopped=0 bus-warning=0 bus-off=0";
    const std::string paused = "available=1 started=1 receiving-stopped=1 bus-warning=0 bus-off=0";
    const std::string busOff = "available=1 started=1 receiving-stopped=0 bus-warning=1 bus-off=1";
    const Case cases[] = {
        {"start", {}, A::Start, true, {"start"}, started},
        {"start again", {A::Start}, A::Start, false, {}, started},
        {"start after bus-off", {A::Start, A::BusOff}, A::Start, true, {"start"}, started},
        {"stop", {A::Start}, A::Stop, true, {"stop"}, stopped},
        {"stop a stopped controller", {}, A::Stop, false, {}, stopped},
        {"pause", {A::Start}, A::Pause, true, {"pause"}, paused},
        {"pause again", {A::Start, A::Pause}, A::Pause, false, {}, paused},
        {"continue", {A::Start, A::Pause}, A::Continue, true, {"continue"}, started},
        {"continue without a pause", {A::Start}, A::Continue, false, {}, started},
        {"bus-off", {A::Start}, A::BusOff, true, {"error frame", "bus-off"}, busOff},
        {"bus-off of a stopped controller", {}, A::BusOff, false, {}, stopped},
        {"bus-off again", {A::Start, A::BusOff}, A::BusOff, false, {}, busOff},
        {"recover", {A::Start, A::BusOff}, A::Recover, true, {}, started},
        {"recover without bus-off", {A::Start}, A::Recover, false, {}, started},
    };
    // A wall-clock-sized time, far from the 0 the setup actions use, so the stamp on each appended
    // telegram can only come from this Apply call.
    constexpr uint64_t Now = 1'700'000'000'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HubChannel channel = MakeChannel();
        std::vector<WireTelegram> out;
        // The actions in before bring the controller into the state under test; their telegrams
        // are cleared next, so only the tested action's output is compared.
        for (ChannelAction action : c.before)
            channel.Apply(action, 0, out);
        out.clear();
        // Apply returns whether the controller's state changed; an action that means nothing in
        // the current state returns false and appends nothing.
        EXPECT_EQ(channel.Apply(c.action, Now, out), c.changed);
        EXPECT_EQ(Names(out), c.appended);
        // An action with effect stamps every telegram it appends with the time passed to Apply.
        for (const WireTelegram& telegram : out)
            EXPECT_EQ(telegram.timeMicros, Now);
        EXPECT_EQ(DescribeStatus(channel.Status()), c.status);
    }
}

TEST(HubChannel, TakesDueTelegramsOnWallClockTimeUntilTheLimit)
{
    constexpr uint64_t Epoch = 5'000'000;
    // Source times 0, 1000, 2000 and 3000 with a take limit of 3, so the telegram at 3000 is never
    // taken.
    HubChannel channel = MakeChannel({0, 1000, 2000, 3000}, Epoch, 3);
    const auto first = channel.TakeDue(500);
    ASSERT_TRUE(first);
    // TakeDue(500) took source time 0 but not 1000, so the argument is compared with the bare
    // source times, while the telegram handed out is stamped epoch plus source time: 5'000'000 +
    // 0.
    EXPECT_EQ(first->timeMicros, Epoch);
    EXPECT_FALSE(channel.TakeDue(500)) << "the next one is not due yet";
    EXPECT_FALSE(channel.SourceEnded());
    EXPECT_FALSE(channel.TakeEndReport());
    // UINT64_MAX makes everything due; these two calls take the telegrams at 1000 and 2000, which
    // reaches the limit of 3.
    EXPECT_TRUE(channel.TakeDue(UINT64_MAX));
    EXPECT_TRUE(channel.TakeDue(UINT64_MAX));
    EXPECT_EQ(channel.Taken(), 3u);
    // The limit is known the moment it is reached, without another call to TakeDue.
    EXPECT_TRUE(channel.SourceEnded()) << "the limit ends the source";
    EXPECT_FALSE(channel.TakeDue(UINT64_MAX));
    EXPECT_TRUE(channel.TakeEndReport());
    // TakeEndReport gives true once after the end and false on every later call.
    EXPECT_FALSE(channel.TakeEndReport()) << "the end is reported once";
}

TEST(HubChannel, TheSourcesOwnEndEndsTheChannel)
{
    HubChannel channel = MakeChannel({0});
    EXPECT_TRUE(channel.TakeDue(0));
    // The source's own end shows only when NextTime answers nullopt, and that happens on the next
    // TakeDue.
    EXPECT_FALSE(channel.SourceEnded()) << "only asking for more shows the end";
    EXPECT_FALSE(channel.TakeDue(0));
    EXPECT_TRUE(channel.SourceEnded());
    // The failed call took nothing, so the count stays at 1.
    EXPECT_EQ(channel.Taken(), 1u);
    EXPECT_TRUE(channel.TakeEndReport());
}

} // namespace
} // namespace canrx::hub
