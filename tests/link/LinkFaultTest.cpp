// The window's side of the link under faults of a real peer: garbage, cut packages,
// resets, bursts, packages for other stations and odd payload lengths. The window
// reports a lost link exactly once and keeps every telegram it is able to keep.

#include "platform/StringTable.h"
#include "store/LittleEndian.h"
#include "tests/link/MainAppLinkFixture.h"

#include <boost/asio/socket_base.hpp>

#include <random>
#include <thread>

namespace canrx {
namespace {

using test::Settle;
using test::WaitFor;

class LinkFaultTest : public MainAppLinkTest {
protected:
    // The link is lost: the window hears it once, nothing more.
    void ExpectLostOnce()
    {
        // Settling after the first report gives a duplicate report time to appear, and the reason
        // shown must be the connection-lost text, never a failure.
        ASSERT_TRUE(WaitFor([&] { return frame.Count(Call::LinkLost) == 1; }));
        Settle(300);
        EXPECT_EQ(frame.Count(Call::LinkLost), 1u);
        EXPECT_EQ(frame.Count(Call::LinkFailed), 0u);
        EXPECT_EQ(frame.Of(Call::LinkLost)[0].message, LoadString(IDS_CONNECTION_LOST).toStdString());
    }

    std::size_t TakeAll()
    {
        std::vector<RxTelegram> records;
        return model.TakeAllPending(records);
    }
};

TEST_F(LinkFaultTest, GarbageIsReadAsPackagesForNobodyThenTheLinkStillWorks)
{
    LinkUp();
    std::mt19937 random(4711);
    // The seeded generator makes the bytes the same on every run. Twenty whole package sizes leave
    // the next real package starting on a package boundary.
    std::vector<uint8_t> garbage(LinkPackage::Size * 20);
    for (auto& byte : garbage)
        byte = static_cast<uint8_t>(random());
    server.SendRaw(garbage.data(), garbage.size());
    Deliver(MakeTelegramsPackage(OurStation(), std::vector<WireTelegram>{Frame(0x321)}),
            [&] { return frame.Count(Call::TelegramsPending) >= 1; });
    EXPECT_EQ(frame.Count(Call::LinkFailed), 0u);
}

TEST_F(LinkFaultTest, PackageCutInTheMiddleThenCloseQueuesNothingAndReportsOnce)
{
    LinkUp();
    const auto bytes = MakeTelegramsPackage(OurStation(), std::vector<WireTelegram>{Frame(0x1)}).ToBytes();
    // Only half a package arrives before the close; the partial package must not become a pending
    // telegram.
    server.SendRaw(bytes.data(), bytes.size() / 2);
    server.Close();
    ExpectLostOnce();
    EXPECT_EQ(model.PendingCount(), 0u);
}

TEST_F(LinkFaultTest, ResetConnectionReportsOnce)
{
    LinkUp();
    server.Reset();
    ExpectLostOnce();
}

TEST_F(LinkFaultTest, BurstOf10000PackagesWithOtherStationsBetweenLosesNothing)
{
    LinkUp();
    constexpr int packages = 10000;
    constexpr int perPackage = 5;
    std::vector<WireTelegram> telegrams(perPackage, Frame(0x200));
    std::thread writer([&] {
        for (int i = 0; i < packages; ++i) {
            telegrams[0].timeMicros = static_cast<uint64_t>(i);
            server.Send(MakeTelegramsPackage(OurStation(), telegrams));
            // With i = 0, 100 and so on, 100 extra packages go to another station; they must not
            // be counted in the 50000 expected.
            if (i % 100 == 0)
                server.Send(MakeTelegramsPackage(OtherStation(), telegrams));
        }
    });
    std::size_t taken = 0;
    // Pending telegrams are taken while waiting, for up to 60 s, so the pending queue is drained
    // while the burst is still arriving.
    const bool all = WaitFor(
        [&] {
            taken += TakeAll();
            return taken >= std::size_t(packages) * perPackage;
        },
        60000);
    writer.join();
    Settle(100);
    // After the writer ends, a last drain collects whatever arrived after the wait ended.
    taken += TakeAll();
    EXPECT_TRUE(all);
    EXPECT_EQ(taken, std::size_t(packages) * perPackage);
    EXPECT_EQ(frame.Count(Call::LinkFailed), 0u);
}

TEST_F(LinkFaultTest, TelegramPayloadLengths)
{
    LinkUp();
    const std::vector<WireTelegram> fifty(50, Frame(0x55));
    struct Case {
        uint16_t length;
        std::size_t records;
    };
    // Each of the fifty telegrams takes 82 bytes of payload: 81 bytes hold none, 82 hold one, and
    // 4100 = 50 × 82 hold all of them. 65535 still yields only the fifty present, and even a
    // package with no telegrams notifies the window.
    for (const Case c : {Case{0, 0}, Case{81, 0}, Case{82, 1}, Case{4100, 50}, Case{65535, 50}}) {
        LinkPackage package = MakeTelegramsPackage(OurStation(), fifty);
        package.payloadLength = c.length;
        const std::size_t notified = frame.Count(Call::TelegramsPending);
        Deliver(package, [&] { return frame.Count(Call::TelegramsPending) == notified + 1; });
        EXPECT_EQ(TakeAll(), c.records) << "payload length " << c.length;
    }
}

TEST_F(LinkFaultTest, StationTextsWithoutTerminatorsStillAddressTheWindow)
{
    LinkUp();
    auto bytes = MakeStationInfo(OurStation(), OurStation()).ToBytes();
    // The four text fields lie end to end in the payload: 68 + 512 = 580, then 580 + 256 = 836,
    // then 1092. Each is filled to its end with no terminator, and the window keeps each one
    // whole.
    const std::size_t payload = LinkPackage::PayloadOffset;
    std::memset(&bytes[payload + 68], 'F', 512);
    std::memset(&bytes[payload + 580], 'S', 256);
    std::memset(&bytes[payload + 836], 'D', 256);
    std::memset(&bytes[payload + 1092], 'X', 256);
    server.SendRaw(bytes.data(), bytes.size());
    ASSERT_TRUE(WaitFor([&] { return frame.Count(Call::StationChanged) == 1; }));
    EXPECT_EQ(model.Station().firstText, std::string(512, 'F'));
    EXPECT_EQ(model.Station().serialText, std::string(256, 'S'));
    EXPECT_EQ(model.Station().fourthText, std::string(256, 'X'));
    Deliver(MakeTelegramsPackage(model.Station(), std::vector<WireTelegram>{Frame(0x7)}),
            [&] { return frame.Count(Call::TelegramsPending) == 1; });
    EXPECT_EQ(TakeAll(), 1u);
    const auto request = [&] {
        model.SendStartController();
        return server.Receive();
    }();
    ASSERT_TRUE(request);
    // The 256-character serial text goes back into the start request in full.
    EXPECT_EQ(request->station.serialText, std::string(256, 'S')) << "our requests carry the record as received";
}

} // namespace
} // namespace canrx
