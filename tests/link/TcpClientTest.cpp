// The TCP client against a real server on 127.0.0.1.

#include "link/Packages.h"
#include "link/TcpClient.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

namespace canrx {
namespace {

using test::TestServer;
using test::WaitFor;

// Theme packages carrying a number in their 4-byte payload, so the order in which they were
// received can be read back.
LinkPackage Numbered(uint32_t number)
{
    return MakePackageU32(StationRecord{}, PackageType::Theme, number);
}

// Counts what the client reports on its I/O thread, and in which order.
struct EventCounter {
    std::atomic<int> status{0};
    std::atomic<int> packages{0};
    std::mutex lock;
    std::string order;  // 's' status, 'p' packages

    TcpClientEvents Events()
    {
        return {[this] { Note(status, 's'); }, [this] { Note(packages, 'p'); }};
    }
    // The lock keeps the order string and the counter changing together, since the callbacks run
    // on the client's I/O thread while the test reads them.
    void Note(std::atomic<int>& counter, char what)
    {
        const std::lock_guard guard(lock);
        order += what;
        ++counter;
    }
};

class TcpClientTest : public ::testing::Test {
protected:
    void SetUp() override { test::App(); }
    void TearDown() override { client.Disconnect(); }

    // Connect takes the port as text; the first status event after Accept marks the connection as
    // up.
    void ConnectTo(TestServer& server)
    {
        client.Connect(std::to_string(server.Port()), events.Events());
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(WaitFor([&] { return events.status == 1; }));
        ASSERT_TRUE(client.IsConnected());
    }

    EventCounter events;
    TcpClient client;
};

TEST_F(TcpClientTest, NoListenerGivesOneStatusNotificationAndNeverConnects)
{
    const uint16_t port = test::FreePort();
    client.Connect(std::to_string(port), events.Events());
    ASSERT_TRUE(WaitFor([&] { return events.status >= 1; }));
    test::Settle(300);
    // A failed connect gives exactly one status event and no package events, sets an error text
    // and still reports the port it tried as the peer's.
    EXPECT_EQ(events.status, 1);
    EXPECT_EQ(events.packages, 0);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.LastErrorText().empty());
    EXPECT_EQ(client.Peer().port, port);
}

TEST_F(TcpClientTest, AnUnusablePortTextIsReportedLikeARefusedConnect)
{
    // A port text that is not a number is reported through one status event, just like a refused
    // connect.
    client.Connect("no-port", events.Events());
    ASSERT_TRUE(WaitFor([&] { return events.status == 1; }));
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(TcpClientTest, ReceiveQueueKeepsThe101NewestPackagesInOrder)
{
    TestServer server;
    ConnectTo(server);
    // 150 packages against the cap of 101: the 49 oldest are dropped and numbers 49 to 149 remain,
    // taken in arrival order.
    for (uint32_t i = 0; i < 150; ++i)
        server.Send(Numbered(i));
    // Each package beyond the cap first waits out the drop grace.
    const auto connection = client.Connection();
    // The 15000 ms timeout leaves room for 49 successive grace waits.
    ASSERT_TRUE(WaitFor([&] { return connection->DroppedPackages() == 49 && connection->ReceivedCount() == 101; }, 15000));
    std::vector<uint32_t> numbers;
    PackageSlot slot;
    while (connection->TakeReceived(slot)) {
        EXPECT_EQ(slot.length, LinkPackage::Size);
        numbers.push_back(PayloadU32(LinkPackage::FromBytes(slot.bytes)));
    }
    ASSERT_EQ(numbers.size(), 101u);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], 49 + i);
    EXPECT_EQ(connection->DroppedPackages(), 49u);
}

TEST_F(TcpClientTest, APackageTakenDuringTheGraceLetsTheWaitingOneInWithoutADrop)
{
    TestServer server;
    ConnectTo(server);
    // Fill the receive queue exactly to its limit, so the next package has to wait for room.
    for (uint32_t i = 0; i < TcpConnection::ReceiveQueueLimit; ++i)
        server.Send(Numbered(i));
    ASSERT_TRUE(WaitFor([&] { return client.Connection()->ReceivedCount() == TcpConnection::ReceiveQueueLimit; }));
    server.Send(Numbered(999));
    // Writes go on while the read waits for room.
    client.Send(PackageSlot::FromPackage(Numbered(7)));
    // The written package arrives within half the grace, so sending is not held up by the waiting
    // read.
    const auto written = server.Receive(TcpConnection::DropGraceMilliseconds / 2);
    ASSERT_TRUE(written);
    EXPECT_EQ(PayloadU32(*written), 7u);
    PackageSlot slot;
    // Taking one package during the grace frees room, so 999 enters instead of being dropped and
    // ends up last.
    ASSERT_TRUE(client.Connection()->TakeReceived(slot));
    ASSERT_TRUE(WaitFor([&] { return client.Connection()->ReceivedCount() == TcpConnection::ReceiveQueueLimit; }));
    EXPECT_EQ(client.Connection()->DroppedPackages(), 0u);
    std::vector<uint32_t> last;
    while (client.Connection()->TakeReceived(slot))
        last.push_back(PayloadU32(LinkPackage::FromBytes(slot.bytes)));
    ASSERT_EQ(last.size(), TcpConnection::ReceiveQueueLimit);
    EXPECT_EQ(last.back(), 999u);
}

TEST_F(TcpClientTest, PackagesAreToldPerBatchAndBeforeTheCloseThatFollowsThem)
{
    TestServer server;
    ConnectTo(server);
    constexpr int Burst = 5;
    for (uint32_t i = 0; i < Burst; ++i)
        server.Send(Numbered(i));
    // Five packages in a burst: the wait needs all queued and at least one package event, and
    // fewer than five events shows events are batched.
    ASSERT_TRUE(WaitFor([&] { return client.Connection()->ReceivedCount() == Burst && events.packages >= 1; }));
    // A burst wakes the receiver once or so, never once per package.
    EXPECT_LT(events.packages, Burst);
    const int told = events.packages;
    server.Send(Numbered(Burst));
    server.Close();
    // The second status event is the close; the last two recorded events must be the package event
    // for the final package and then that status event.
    ASSERT_TRUE(WaitFor([&] { return events.status == 2; }));
    const std::lock_guard guard(events.lock);
    EXPECT_EQ(events.order.substr(events.order.size() - 2), "ps") << "the package before the close comes first";
    EXPECT_EQ(events.packages, told + 1);
}

TEST_F(TcpClientTest, PackagesLeaveInSendOrderWhole)
{
    TestServer server;
    ConnectTo(server);
    // Three packages sent in order must arrive whole and in the same order, with nothing further
    // within 200 ms.
    for (uint32_t i = 1; i <= 3; ++i)
        client.Send(PackageSlot::FromPackage(Numbered(i)));
    for (uint32_t i = 1; i <= 3; ++i) {
        const auto package = server.Receive();
        ASSERT_TRUE(package);
        EXPECT_EQ(PayloadU32(*package), i);
    }
    EXPECT_FALSE(server.Receive(200));
}

TEST_F(TcpClientTest, PeerClosingAfterHalfAPackageClosesOnceAndQueuesNothing)
{
    TestServer server;
    ConnectTo(server);
    const auto bytes = Numbered(7).ToBytes();
    // Only half a package reaches the client before the peer closes; the partial bytes are never
    // queued, status fires once for the close and an error text is set.
    server.SendRaw(bytes.data(), bytes.size() / 2);
    server.Close();
    ASSERT_TRUE(WaitFor([&] { return events.status == 2; }));
    test::Settle(200);
    EXPECT_EQ(events.status, 2);
    EXPECT_EQ(events.packages, 0);
    EXPECT_FALSE(client.IsConnected());
    PackageSlot slot;
    EXPECT_FALSE(client.Connection()->TakeReceived(slot));
    EXPECT_FALSE(client.LastErrorText().empty());
}

} // namespace
} // namespace canrx
