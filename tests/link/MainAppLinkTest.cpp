// The link against a real server on 127.0.0.1, with recording stand-ins for the
// window and the document.

#include "platform/StringTable.h"
#include "link/MainAppLink.h"
#include "link/Packages.h"
#include "platform/MessageBoxes.h"
#include "tests/link/MainAppLinkFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::WaitFor;

// Nothing listens on a free port, so the link fails at once: the only recorded call is LinkFailed
// with the no-connection text, with no LinkUp before it.
TEST_F(MainAppLinkTest, UnreachableMainApplicationShows229AndClosesAtOnce)
{
    model.SetPort(test::FreePort());
    model.StartLink(&frame);
    ASSERT_TRUE(WaitFor([&] { return frame.Count(Call::LinkFailed) == 1; }));
    EXPECT_EQ(frame.Of(Call::LinkFailed)[0].message, LoadString(IDS_NO_CONNECTION).toStdString());
    EXPECT_EQ(frame.calls.size(), 1u);
}

TEST_F(MainAppLinkTest, VersionMismatchShows235AndClosesAtOnce)
{
    // Each guid goes to a separate model that must reject it; the server still accepts the TCP
    // connection, so the failure comes after connecting, from the version check.
    for (const std::string guid : {"", "2157293d-d5a0-47fc-bc25-5a473ae6765f", "2157293D-D5A0-47FC-BC25-5A473AE6765E"}) {
        SCOPED_TRACE(guid);
        MainAppLink mismatched;
        RecordingFrame mismatchedFrame;
        test::TestServer mainApplication;
        // At connection the main application has not named itself yet: the text names
        // this program.
        const QString ownName = QCoreApplication::applicationName();
        // The expected text is built from the application name, so it is set here and restored
        // after the check to leave other tests unaffected.
        QCoreApplication::setApplicationName(QStringLiteral("CAN Receive"));
        mismatched.SetVersionGuid(guid);
        mismatched.SetPort(mainApplication.Port());
        mismatched.StartLink(&mismatchedFrame);
        ASSERT_TRUE(mainApplication.Accept());
        ASSERT_TRUE(WaitFor([&] { return mismatchedFrame.Count(Call::LinkFailed) == 1; }));
        EXPECT_EQ(mismatchedFrame.Of(Call::LinkFailed)[0].message,
                  "This version of the CAN Receive doesn't correspond with the version of the main window.");
        QCoreApplication::setApplicationName(ownName);
        // A 200 ms wait with no package shows the model sends no client state after a mismatch.
        EXPECT_FALSE(mainApplication.Receive(200)) << "no client state for a foreign version";

        // Status and telegrams are ignored meanwhile.
        mainApplication.Send(MakeControllerStatusPackage(OurStation(), {.available = 1}));
        const WireTelegram telegram = Frame(0x100);
        mainApplication.Send(MakeTelegramsPackage(OurStation(), std::span(&telegram, 1)));
        // The ignored packages have no visible effect to wait for, so the test can only let them
        // arrive and then check nothing was queued or stored.
        test::Settle(200);
        EXPECT_EQ(mismatched.PendingCount(), 0u);
        EXPECT_EQ(mismatched.Status().available, 0u);
        mismatched.StopLink();
    }
}

TEST_F(MainAppLinkTest, MatchingVersionAnnouncesTheLinkToTheFrame)
{
    LinkUp();
    EXPECT_EQ(frame.Count(Call::LinkFailed), 0u);
}

TEST_F(MainAppLinkTest, LosingTheMainApplicationSaysTheLinkWasLostAndLeavesTheWindowOpen)
{
    LinkUp();
    // A started controller is stored first so the test can show that the loss resets the status to
    // its default.
    Deliver(MakeControllerStatusPackage(OurStation(), {.available = 1, .started = 1}),
            [&] { return model.Status().started == 1; });
    // Closing the server drops an established connection; unlike a failed start this reports
    // LinkLost and not LinkFailed.
    server.Close();
    ASSERT_TRUE(WaitFor([&] { return frame.Count(Call::LinkLost) == 1; }));
    EXPECT_EQ(frame.Of(Call::LinkLost)[0].message, LoadString(IDS_CONNECTION_LOST).toStdString());
    EXPECT_EQ(frame.Count(Call::LinkFailed), 0u) << "no close at once";
    EXPECT_FALSE(model.IsUp());
    EXPECT_EQ(model.Status(), ControllerStatus()) << "no controller behind a lost link";
}

TEST_F(MainAppLinkTest, BroadcastWithEmptyStationIsHandledOtherStationsAreIgnored)
{
    LinkUp();
    // OtherStation differs in channel, so its name package must leave the main application name
    // empty.
    DeliverIgnored(MakeMainName(OtherStation(), "Foreign"));
    EXPECT_EQ(model.MainApplicationName(), "");

    // The broadcast flag lets a package with a zeroed station reach the model; the name is stored
    // and the document's frame titles are updated once.
    LinkPackage broadcast = MakeMainName(StationRecord{}, "Orbit Hub");
    broadcast.station = StationRecord::FromBytes(std::array<uint8_t, StationRecord::Size>{});
    broadcast.broadcast = 1;
    Deliver(broadcast, [&] { return document.titlesUpdated == 1; });
    EXPECT_EQ(model.MainApplicationName(), "Orbit Hub");
}

TEST_F(MainAppLinkTest, StationPackagesReplaceTheRecord)
{
    LinkUp();
    StationRecord replacement = OurStation();
    replacement.fourthText = "renamed";
    Deliver(MakeStationInfo(OurStation(), replacement), [&] { return frame.Count(Call::StationChanged) == 1; });
    EXPECT_EQ(model.Station(), replacement);
    // The record now has a changed fourthText, which the match rule compares, so a package
    // addressed with the old record no longer matches.
    DeliverIgnored(MakeStationHost(OurStation(), 7));  // addressed by the old record

    StationRecord hosted = replacement;
    hosted.host = "bench-pc";
    // host is not part of the match rule, so this package still reaches the model, which takes
    // host and hostValue from it.
    Deliver(MakeStationHost(hosted, 42), [&] { return model.Station().host == "bench-pc"; });
    EXPECT_EQ(model.Station().hostValue, 42);
}

TEST_F(MainAppLinkTest, AvailabilityChangeWhileStoppedResendsSettingsOnce)
{
    LinkUp();
    // Filter and trigger get non-default values so the packages sent back can be told apart from
    // defaults.
    document.filter.enabled = 1;
    document.filter.accepted[0x123] = 0;
    document.trigger.enabled = 1;
    document.trigger.identifier = 0x321;
    // These two queued records must be discarded when the availability change makes the model
    // resend its settings.
    model.QueueTelegrams({RxTelegram{}, RxTelegram{}});
    const ControllerStatus status{.available = 1, .started = 0};

    // First status with available 1 while not started: the frame is told with settingsSent true,
    // pending records are cleared, and the filter package then the trigger package go to the
    // server in that order.
    Deliver(MakeControllerStatusPackage(OurStation(), status),
            [&] { return frame.Count(Call::ControllerStatusChanged) == 1; });
    EXPECT_EQ(frame.Of(Call::ControllerStatusChanged)[0].flag, true);
    EXPECT_EQ(model.PendingCount(), 0u);
    EXPECT_EQ(model.Status(), status);
    const auto filter = server.Receive();
    const auto trigger = server.Receive();
    ASSERT_TRUE(filter && trigger);
    EXPECT_EQ(filter->type, static_cast<uint16_t>(PackageType::FilterToMain));
    EXPECT_EQ(FilterFromPackage(*filter), document.filter);
    EXPECT_EQ(trigger->type, static_cast<uint16_t>(PackageType::TriggerToMain));
    EXPECT_EQ(TriggerSettings::FromBlock(TriggerFromPackage(*trigger)), document.trigger);

    model.QueueTelegrams({RxTelegram{}});
    // The same status again is no change, so settingsSent is false, the queued record stays and
    // nothing is sent within 200 ms.
    Deliver(MakeControllerStatusPackage(OurStation(), status),
            [&] { return frame.Count(Call::ControllerStatusChanged) == 2; });
    EXPECT_EQ(frame.Of(Call::ControllerStatusChanged)[1].flag, false);
    EXPECT_EQ(model.PendingCount(), 1u);
    EXPECT_FALSE(server.Receive(200));
}

TEST_F(MainAppLinkTest, AvailabilityChangeWhileStartedSendsNothing)
{
    LinkUp();
    Deliver(MakeControllerStatusPackage(OurStation(), {.available = 1, .started = 0}),
            [&] { return frame.Count(Call::ControllerStatusChanged) == 1; });
    // The first availability change while stopped sends filter and trigger; both are consumed so
    // the later checks see only new packages.
    ASSERT_TRUE(server.Receive() && server.Receive());
    Deliver(MakeControllerStatusPackage(OurStation(), {.available = 1, .started = 1}),
            [&] { return frame.Count(Call::ControllerStatusChanged) == 2; });
    // Availability drops while the controller is started: the frame is told with settingsSent
    // false and the server gets nothing.
    Deliver(MakeControllerStatusPackage(OurStation(), {.available = 0, .started = 1}),
            [&] { return frame.Count(Call::ControllerStatusChanged) == 3; });
    EXPECT_EQ(frame.Of(Call::ControllerStatusChanged)[2].flag, false);
    EXPECT_FALSE(server.Receive(200));
}

TEST_F(MainAppLinkTest, CloseQueryIsAnsweredInTheQueryPackage)
{
    LinkUp();
    frame.closeAnswer = true;
    // The answer copies the query's station, including a host our own record lacks, instead of
    // using our station.
    LinkPackage query = MakePackage(OurStation(), PackageType::CloseQuery);
    query.station.host = "asker";
    server.Send(query);
    const auto answer = server.Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, static_cast<uint16_t>(PackageType::CloseAnswer));
    EXPECT_EQ(PayloadU32(*answer), 1u);
    EXPECT_EQ(answer->station.host, "asker");
    EXPECT_EQ(frame.Count(Call::MayClose), 1u);
    // Taking the semaphore succeeds only if the model released it after answering; it is released
    // again so the second query can be answered.
    EXPECT_TRUE(model.TryTakeCloseSemaphore()) << "the semaphore is released after answering";
    model.ReleaseCloseSemaphore();

    // A refusal is the same answer package with payload 0.
    frame.closeAnswer = false;
    server.Send(query);
    const auto refusal = server.Receive();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(PayloadU32(*refusal), 0u);
}

TEST_F(MainAppLinkTest, CloseQueryWhileACloseIsAnsweredRaisesTheWindowAndSendsNothing)
{
    LinkUp();
    // Holding the semaphore makes the model treat another close query as busy: it raises the
    // window, skips MayClose and sends no answer.
    ASSERT_TRUE(model.TryTakeCloseSemaphore());  // the user's own close is being answered
    Deliver(MakePackage(OurStation(), PackageType::CloseQuery), [&] { return frame.raised == 1; });
    EXPECT_EQ(frame.Count(Call::MayClose), 0u);
    EXPECT_FALSE(server.Receive(200));
    model.ReleaseCloseSemaphore();
}

TEST_F(MainAppLinkTest, FrontCloseAndThemeReachTheFrame)
{
    LinkUp();
    Deliver(MakePackage(OurStation(), PackageType::BringToFront), [&] { return frame.raised == 1; });
    // A Close package goes to the window as OnCloseRequested instead of failing the link, which
    // would close at once.
    Deliver(MakePackage(OurStation(), PackageType::Close), [&] { return frame.Count(Call::CloseRequested) == 1; });
    EXPECT_EQ(frame.Count(Call::LinkFailed), 0u) << "an orderly close may ask to save";

    // The three theme packages are handled in order, so once the last is installed the first two
    // were handled too; themesInstalled of 1 shows neither of them was installed.
    server.Send(MakeTheme(OurStation(), 0x7444));  // already in use
    server.Send(MakeTheme(OurStation(), 0x1234));  // not in the table
    Deliver(MakeTheme(OurStation(), 0x7437), [&] { return frame.theme == 0x7437; });
    EXPECT_EQ(frame.themesInstalled, 1);
}

TEST_F(MainAppLinkTest, TelegramsBecomePendingRecordsAndNotifyTheFrame)
{
    LinkUp();
    // A standard, an extended and an error frame; each must come out in the same order and convert
    // exactly as ToRxTelegram does.
    const std::vector<WireTelegram> telegrams = {Frame(0x123), Frame(0x100 | WireExtendedBit), ErrorFrame()};
    Deliver(MakeTelegramsPackage(OurStation(), telegrams), [&] { return frame.Count(Call::TelegramsPending) == 1; });
    std::vector<RxTelegram> records;
    ASSERT_EQ(model.TakeAllPending(records), 3u);
    for (std::size_t i = 0; i < telegrams.size(); ++i)
        EXPECT_EQ(records[i], ToRxTelegram(telegrams[i]));
}

TEST_F(MainAppLinkTest, ErrorFramesAreShedWhileMoreThan50RecordsWait)
{
    LinkUp();
    // Fifty records already wait; QueueTelegrams raises its own TelegramsPending, hence the wait
    // for two.
    model.QueueTelegrams(std::vector<RxTelegram>(50));
    const std::vector<WireTelegram> telegrams = {ErrorFrame(), ErrorFrame(), Frame(0x10), ErrorFrame()};
    // One call for the queued records, one for the package.
    Deliver(MakeTelegramsPackage(OurStation(), telegrams), [&] { return frame.Count(Call::TelegramsPending) == 2; });
    // The first error frame still finds 50 waiting; after it, 51 wait and errors are shed.
    EXPECT_EQ(model.PendingCount(), 52u);
    // Trace: 50 waiting, first error frame kept (51), second shed, data frame kept (52), last
    // error shed; so 2 are shed and records 50 and 51 are the error and the data frame.
    EXPECT_EQ(model.ShedErrorFrames(), 2u);
    std::vector<RxTelegram> records;
    model.TakeAllPending(records);
    EXPECT_EQ(records[50].Kind(), EntryKind::Error);
    EXPECT_EQ(records[51].Kind(), EntryKind::Message);
}

TEST_F(MainAppLinkTest, FilterFromMainChangesTheDocumentOnlyWhenItDiffers)
{
    LinkUp();
    // This filter equals the document's, so the handled condition is trivially true and the
    // following DeliverIgnored is what proves the package was processed.
    Deliver(MakeFilterPackage(OurStation(), PackageType::FilterFromMain, document.filter),
            [] { return true; });
    DeliverIgnored(LinkPackage{});  // makes sure the filter package was handled
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(frame.refreshed, 0);

    IdentifierFilterBlock changed = document.filter;
    changed.enabled = 1;
    changed.accepted[0x7FF] = 0;
    // A differing filter replaces the document's, marks it modified once and refreshes the command
    // state once.
    Deliver(MakeFilterPackage(OurStation(), PackageType::FilterFromMain, changed),
            [&] { return document.modified == 1; });
    EXPECT_EQ(document.filter, changed);
    EXPECT_EQ(frame.refreshed, 1);
}

TEST_F(MainAppLinkTest, TriggerFromMainMarksModifiedOnChangeAndResetsMarkingWhenOff)
{
    LinkUp();
    TriggerSettings on;
    on.enabled = 1;
    on.condition = 0;
    on.identifier = 0x123;
    on.dlc = 2;
    // The enabled trigger differs from the document's default trigger, so modified rises to 1;
    // with the trigger on, marking is not reset.
    Deliver(MakeTriggerPackage(OurStation(), PackageType::TriggerFromMain, on.ToBlock()),
            [&] { return document.modified == 1; });
    EXPECT_EQ(document.trigger, on);
    EXPECT_EQ(frame.triggerMarkingReset, 0);

    const TriggerSettings off = TriggerSettings::Default();
    // Switching the trigger off both changes the document and resets trigger marking.
    Deliver(MakeTriggerPackage(OurStation(), PackageType::TriggerFromMain, off.ToBlock()),
            [&] { return frame.triggerMarkingReset == 1; });
    EXPECT_EQ(document.modified, 2);
    // Sending off again resets marking again, as that follows the trigger being off, but
    // SetTrigger reports no change so modified stays 2.
    Deliver(MakeTriggerPackage(OurStation(), PackageType::TriggerFromMain, off.ToBlock()),
            [&] { return frame.triggerMarkingReset == 2; });
    EXPECT_EQ(document.modified, 2) << "an unchanged trigger leaves the document unmodified";
}

TEST_F(MainAppLinkTest, RequestsCarryOurStationAndPauseFollowsTheStoredStatus)
{
    LinkUp();
    // PauseReceiving reads the stored status; while not started it sends nothing, so the next
    // package the server sees is the start request.
    model.PauseReceiving();  // controller not started: nothing
    model.SendStartController();
    const auto start = server.Receive();
    ASSERT_TRUE(start);
    // Requests are addressed to our station with broadcast 0.
    EXPECT_EQ(start->type, static_cast<uint16_t>(PackageType::StartController));
    EXPECT_EQ(start->broadcast, 0u);
    EXPECT_EQ(start->station, OurStation());

    Deliver(MakeControllerStatusPackage(OurStation(), {.available = 0, .started = 1}),
            [&] { return model.Status().started == 1; });
    // With the stored status started and receiving not stopped, pause sends ReceivePause with
    // payload 1.
    model.PauseReceiving();
    const auto pause = server.Receive();
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->type, static_cast<uint16_t>(PackageType::ReceivePause));
    EXPECT_EQ(PayloadU32(*pause), 1u);

    Deliver(MakeControllerStatusPackage(OurStation(), {.available = 0, .started = 1, .receivingStopped = 1}),
            [&] { return model.Status().receivingStopped == 1; });
    // Once the stored status says receiving is stopped, the same call sends payload 0 to resume.
    model.PauseReceiving();
    const auto resume = server.Receive();
    ASSERT_TRUE(resume);
    EXPECT_EQ(PayloadU32(*resume), 0u);
}

} // namespace
} // namespace canrx
