// The notification catalogue: stable ids, failed registrations, posting across threads
// and synchronous answers.

#include "app/Notifications.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace canrx {
namespace {

TEST(Notifications, EveryNameHasOneDistinctIdForTheProcess)
{
    // The set is as large as the array only if no two names share an id; 0 is excluded because it
    // marks a failed registration.
    const NotificationIds& ids = Notifications();
    const unsigned all[] = {ids.tcpStatusChanged, ids.tcpPackageReceived, ids.canMessageReceived,
                            ids.canStatusChanged, ids.canHwInfoChanged,   ids.canCloseFrame,
                            ids.destroyWindow,    ids.importXmlFile,      ids.importTraceFile};
    EXPECT_EQ(std::set<unsigned>(std::begin(all), std::end(all)).size(), std::size(all));
    for (unsigned id : all)
        EXPECT_NE(id, 0u);
    // Registering a name again returns the id it already has, here the one the catalogue holds as
    // destroyWindow.
    EXPECT_EQ(RegisterNotification("WM_USER_CANMONITOR_DESTROY_WND-{EC7495A7-8D57-4dd6-B709-4B4B59C1E439}"),
              ids.destroyWindow);
    // Two names of the shared list carry the same GUID; they are still two notifications.
    EXPECT_NE(RegisterNotification("WM_USER_OST2STARTSEQUENCE-{EEA8DE0B-9E2B-494c-A7C1-472859712111}"),
              RegisterNotification("WM_USER_OST2STOPPSEQUENCE-{EEA8DE0B-9E2B-494c-A7C1-472859712111}"));
}

TEST(Notifications, AFailedRegistrationIsNeverMatchedNorDelivered)
{
    // An empty name fails to register and yields 0; posting or sending 0 does nothing, Send
    // returns 0 and the recorder stays empty after a short settle.
    const unsigned failed = RegisterNotification("");
    EXPECT_EQ(failed, 0u);
    EXPECT_FALSE(IsNotification(0, failed));
    test::NotificationRecorder recorder;
    PostNotification(&recorder, failed);
    EXPECT_EQ(SendNotification(&recorder, failed), 0);
    test::Settle(50);
    EXPECT_TRUE(recorder.received.empty());
}

TEST(Notifications, PostedFromAnotherThreadArriveOnTheReceiversThreadWithParameters)
{
    test::NotificationRecorder recorder;
    std::thread poster([&] { PostNotification(&recorder, Notifications().canStatusChanged, 1, 2); });
    // After the join the post is already queued, but delivery happens later on the recorder's
    // thread, so the test waits before checking both parameters.
    poster.join();
    ASSERT_TRUE(test::WaitFor([&] { return recorder.received.size() == 1; }));
    EXPECT_EQ(recorder.received[0].id, Notifications().canStatusChanged);
    EXPECT_EQ(recorder.received[0].w, 1u);
    EXPECT_EQ(recorder.received[0].l, 2);
}

TEST(Notifications, SentNotificationsReturnTheReceiversAnswer)
{
    test::App();
    test::NotificationRecorder recorder;
    recorder.closeAnswer = 7;
    // Sending is synchronous: the receiver's answer comes back and its record exists without any
    // wait.
    EXPECT_EQ(SendNotification(&recorder, Notifications().canCloseFrame), 7);
    EXPECT_EQ(recorder.received.size(), 1u);
}

} // namespace
} // namespace canrx
