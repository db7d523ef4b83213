// The TCP client against a real server on 127.0.0.1.

#include "link/Packages.h"
#include "link/TcpClient.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::NotificationRecorder;
using test::TestServer;
using test::WaitFor;

LinkPackage Numbered(uint32_t number)
{
    return MakePackageU32(StationRecord{}, PackageType::Theme, number);
}

class TcpClientTest : public ::testing::Test {
protected:
    void SetUp() override { test::App(); }
    void TearDown() override { client.Disconnect(); }

    void ConnectTo(TestServer& server)
    {
        client.Connect(std::to_string(server.Port()), &recorder);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(WaitFor([&] { return recorder.Count(ids.tcpStatusChanged) == 1; }));
        ASSERT_TRUE(client.IsConnected());
    }

    const NotificationIds& ids = Notifications();
    NotificationRecorder recorder;
    TcpClient client;
};

TEST_F(TcpClientTest, NoListenerGivesOneStatusNotificationAndNeverConnects)
{
    client.Connect(std::to_string(test::FreePort()), &recorder);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(ids.tcpStatusChanged) >= 1; }));
    test::Settle(300);
    EXPECT_EQ(recorder.Count(ids.tcpStatusChanged), 1u);
    EXPECT_EQ(recorder.received.size(), 1u);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.LastErrorText().empty());
    // The notification points at the peer identity, whose port is the one asked for.
    const auto* peer = reinterpret_cast<const PeerIdentity*>(recorder.received[0].w);
    EXPECT_EQ(peer, &client.Peer());
}

TEST_F(TcpClientTest, AnUnusablePortTextIsReportedLikeARefusedConnect)
{
    client.Connect("no-port", &recorder);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(ids.tcpStatusChanged) == 1; }));
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(TcpClientTest, ReceiveQueueKeepsThe101NewestPackagesInOrder)
{
    TestServer server;
    ConnectTo(server);
    for (uint32_t i = 0; i < 150; ++i)
        server.Send(Numbered(i));
    // Each package beyond the cap first waits out the drop grace.
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(ids.tcpPackageReceived) == 150; }, 15000));
    const auto connection = client.Connection();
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

TEST_F(TcpClientTest, PackagesLeaveInSendOrderWhole)
{
    TestServer server;
    ConnectTo(server);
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
    server.SendRaw(bytes.data(), bytes.size() / 2);
    server.Close();
    ASSERT_TRUE(WaitFor([&] { return recorder.Count(ids.tcpStatusChanged) == 2; }));
    test::Settle(200);
    EXPECT_EQ(recorder.Count(ids.tcpStatusChanged), 2u);
    EXPECT_EQ(recorder.Count(ids.tcpPackageReceived), 0u);
    EXPECT_FALSE(client.IsConnected());
    PackageSlot slot;
    EXPECT_FALSE(client.Connection()->TakeReceived(slot));
    EXPECT_FALSE(client.LastErrorText().empty());
}

} // namespace
} // namespace canrx
