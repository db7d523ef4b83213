// A CAN interface served to a window: frames written into a socket pair as a raw CAN
// socket delivers them go through a hub (in this process, on its own I/O thread) and
// arrive at a window's end of a real TCP link. And a hub asked for an interface it
// cannot open ends at once, saying why.

#include "hub/HubServer.h"
#include "tests/hub/HubTestSupport.h"

#include <linux/can.h>
#include <linux/can/error.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace canrx {
namespace {

using test::WindowPeer;

std::vector<uint8_t> Bytes(const void* record, std::size_t size)
{
    const auto* begin = static_cast<const uint8_t*>(record);
    return {begin, begin + size};
}

// A len8Dlc other than 0 gives a classic frame with 8 data bytes a raw DLC above 8; the first test
// expects it back unchanged in the telegram's flags.
std::vector<uint8_t> Classic(canid_t id, std::vector<uint8_t> data, uint8_t len8Dlc = 0)
{
    can_frame frame{};
    frame.can_id = id;
    frame.len = static_cast<uint8_t>(data.size());
    frame.len8_dlc = len8Dlc;
    std::copy(data.begin(), data.end(), frame.data);
    return Bytes(&frame, sizeof frame);
}

// A remote frame has a length but no data bytes.
std::vector<uint8_t> Remote(canid_t id, uint8_t length)
{
    can_frame frame{};
    frame.can_id = id | CAN_RTR_FLAG;
    frame.len = length;
    return Bytes(&frame, sizeof frame);
}

// The frame is the full size of canfd_frame, CANFD_MTU bytes, while flags carries the canfd_frame
// bits BRS, ESI and FDF.
std::vector<uint8_t> Fd(canid_t id, std::vector<uint8_t> data, uint8_t flags)
{
    canfd_frame frame{};
    frame.can_id = id;
    frame.len = static_cast<uint8_t>(data.size());
    frame.flags = flags;
    std::copy(data.begin(), data.end(), frame.data);
    return Bytes(&frame, sizeof frame);
}

std::vector<uint8_t> Error(canid_t classes, std::array<uint8_t, 8> data = {})
{
    can_frame frame{};
    frame.can_id = CAN_ERR_FLAG | classes;
    frame.len = CAN_ERR_DLC;
    std::memcpy(frame.data, data.data(), 8);
    return Bytes(&frame, sizeof frame);
}

std::vector<uint8_t> Counting(std::size_t count)
{
    std::vector<uint8_t> data(count);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    return data;
}

// The low bits of flags hold the length code, as the rows of the first test show. The time is left
// at 0, because tests compare times on their own.
WireTelegram Expected(uint16_t flags, uint32_t identifier, const std::vector<uint8_t>& data = {})
{
    WireTelegram telegram;
    telegram.flags = flags;
    telegram.identifier = identifier;
    std::copy(data.begin(), data.end(), telegram.data.begin());
    return telegram;
}

// Wall-clock microseconds since the epoch, the same clock the socket's receive stamps use, so they
// can bracket the telegram times.
uint64_t WallClockMicros()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

// The socket pair carries each frame with a trailer of what the kernel would attach to it
// (time in nanoseconds, 0 for none; drop counter; whether there is one); the hook turns
// the trailer into the ancillary data a unix socket cannot carry.
struct Trailer {
    // 0 means there is no timestamp record for this frame.
    uint64_t nanos = 0;
    uint32_t drops = 0;
    // Kept apart from drops because 0 is a valid counter value; it says whether a drop-counter
    // record exists at all.
    uint32_t hasDrops = 0;
};

// Stands in for recvmsg on the hub's side. It reads one packet, splits off the 16-byte trailer at
// its end, copies the frame into the first iovec and writes the trailer's records into
// msg_control. A 32-byte packet becomes a 16-byte frame.
ssize_t ReceiveWithTrailer(int descriptor, msghdr& message, int flags)
{
    uint8_t buffer[CANFD_MTU + sizeof(Trailer)];
    const ssize_t length = ::recv(descriptor, buffer, sizeof buffer, flags);
    // Shorter reads, including 0 when the peer has closed and -1 on error, are passed through
    // unchanged.
    if (length < static_cast<ssize_t>(sizeof(Trailer)))
        return length;
    const std::size_t frame = static_cast<std::size_t>(length) - sizeof(Trailer);
    Trailer trailer;
    std::memcpy(&trailer, buffer + frame, sizeof trailer);
    std::memcpy(message.msg_iov[0].iov_base, buffer, frame);
    // Clearing msg_flags reports no truncated data or control buffer.
    message.msg_flags = 0;
    std::size_t used = 0;
    auto add = [&](int type, const void* value, std::size_t size) {
        // Each record starts where the previous one ended, CMSG_SPACE(size) further on.
        auto* header = reinterpret_cast<cmsghdr*>(static_cast<uint8_t*>(message.msg_control) + used);
        header->cmsg_len = CMSG_LEN(size);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = type;
        std::memcpy(CMSG_DATA(header), value, size);
        used += CMSG_SPACE(size);
    };
    if (trailer.nanos) {
        // base + 1999 ns, for example, becomes tv_sec 1700000000 and tv_nsec 1999.
        const timespec stamp{static_cast<time_t>(trailer.nanos / 1000000000u), static_cast<long>(trailer.nanos % 1000000000u)};
        add(SCM_TIMESTAMPNS, &stamp, sizeof stamp);
    }
    if (trailer.hasDrops)
        add(SO_RXQ_OVFL, &trailer.drops, sizeof trailer.drops);
    // Only the bytes written are reported, which is 0 when the trailer asks for neither record.
    message.msg_controllen = used;
    // The length returned leaves out the trailer, so a classic frame reads as CAN_MTU bytes.
    return static_cast<ssize_t>(frame);
}

// Each test calls Serve once. The window's peer then gets telegrams from what the test writes into
// m_bus.
class SocketCanHubTest : public test::HubTest {
protected:
    // A hub whose one channel reads the socket pair, with or without the trailer hook.
    void Serve(bool trailers)
    {
        int pair[2];
        // SOCK_SEQPACKET keeps the boundaries of each send, so every read returns exactly one
        // frame, as a raw CAN socket does.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        m_bus = pair[1];
        // A unix socket stamps what it receives as a CAN socket does.
        const int on = 1;
        ASSERT_EQ(::setsockopt(pair[0], SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on), 0);
        hub::HubOptions options;
        // pair[0] becomes the hub's channel named vcan7. With trailers, the hook replaces the
        // receive call; without them, nullptr leaves the hub's own receive and the SO_TIMESTAMPNS
        // stamps supply the time.
        options.socketCan.push_back({"vcan7", pair[0], trailers ? hub::SocketCanSource::Receive(ReceiveWithTrailer) : nullptr});
        m_server = std::make_unique<hub::HubServer>(m_io, options);
        ASSERT_TRUE(m_server->Listen());
        const uint16_t port = m_server->Port();
        // The port is read before the I/O thread starts; from then on the hub runs only on that
        // thread.
        m_thread = std::thread([this] { m_io.run(); });

        ASSERT_TRUE(m_window.Connect(port));
        // The first three packages after connecting are read, and the station info among them is
        // kept, since later requests must address that station.
        for (int i = 0; i < 3; ++i) {
            const auto package = m_window.Receive();
            ASSERT_TRUE(package);
            if (package->type == static_cast<uint16_t>(PackageType::StationInfo))
                m_window.station = StationInfoFromPackage(*package);
        }
        EXPECT_EQ(m_window.station.firstText, "SocketCAN");
        EXPECT_EQ(m_window.station.serialText, "vcan7");
        // The window first announces its client state and only then starts the controller.
        m_window.Send(MakeClientState(m_window.station, true));
        Start(m_window);
    }

    void TearDown() override
    {
        // The I/O thread is stopped and joined before the server is destroyed, so no handler of
        // the server runs after its destruction.
        m_io.stop();
        if (m_thread.joinable())
            m_thread.join();
        m_server.reset();
        if (m_bus >= 0)
            ::close(m_bus);
    }

    void Write(const std::vector<uint8_t>& frame)
    {
        // A SOCK_SEQPACKET send is a single message, so the whole frame must go out in one call.
        ASSERT_EQ(::send(m_bus, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
    }

    void Write(std::vector<uint8_t> frame, const Trailer& trailer)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&trailer);
        // The trailer's raw bytes follow the frame, where ReceiveWithTrailer looks for them at the
        // end of the packet.
        frame.insert(frame.end(), bytes, bytes + sizeof trailer);
        Write(frame);
    }

    // Telegrams the window got up to and including the frame with the identifier.
    std::vector<WireTelegram> ReceiveUntil(uint32_t identifier)
    {
        EXPECT_TRUE(m_window.PumpUntil([&](const LinkPackage&) { return m_window.CountOf(identifier) > 0; }))
            << "no frame 0x" << std::hex << identifier;
        // This is every telegram the window holds, including earlier ones and events, not just the
        // one waited for.
        return m_window.telegrams;
    }

    boost::asio::io_context m_io;
    std::unique_ptr<hub::HubServer> m_server;
    std::thread m_thread;
    int m_bus = -1;
    WindowPeer m_window;
};

TEST_F(SocketCanHubTest, FramesArriveAsTheBusSentThemWithTheKernelsTime)
{
    Serve(false);
    const uint64_t before = WallClockMicros();
    // Length codes: 64 FD bytes map to 15 and 12 to 9, the raw classic DLC 13 is kept, and a
    // remote frame's length goes into the flags. The expected record has no flag for ESI.
    const std::vector<std::pair<std::vector<uint8_t>, WireTelegram>> frames = {
        {Classic(0x123, {0xDE, 0xAD, 0xBE, 0xEF}), Expected(4, 0x123, {0xDE, 0xAD, 0xBE, 0xEF})},
        {Classic(0x1ABCDE0F | CAN_EFF_FLAG, Counting(8)), Expected(8, 0x1ABCDE0F | WireExtendedBit, Counting(8))},
        {Classic(0x7FF, Counting(8), 13), Expected(13, 0x7FF, Counting(8))},
        {Remote(0x321, 3), Expected(3 | WireFlags::Remote, 0x321)},
        {Remote(0x12345 | CAN_EFF_FLAG, 0), Expected(WireFlags::Remote, 0x12345 | WireExtendedBit)},
        {Fd(0x18DAF110 | CAN_EFF_FLAG, Counting(64), CANFD_BRS | CANFD_ESI | CANFD_FDF),
         Expected(15 | WireFlags::CanFd | WireFlags::BitRateSwitch, 0x18DAF110 | WireExtendedBit, Counting(64))},
        {Fd(0x0C0, Counting(12), 0), Expected(9 | WireFlags::CanFd, 0x0C0, Counting(12))},
        {Fd(0x0C1, Counting(5), CANFD_BRS), Expected(5 | WireFlags::CanFd | WireFlags::BitRateSwitch, 0x0C1, Counting(5))},
        {Classic(0x7EF, {}), Expected(0, 0x7EF)},
    };
    for (const auto& frame : frames)
        Write(frame.first);
    // 0x7EF is written last, so once it has arrived the frames before it have been delivered, in
    // the order they were written.
    const std::vector<WireTelegram> received = ReceiveUntil(0x7EF);
    const uint64_t after = WallClockMicros();

    std::vector<WireTelegram> got;
    // Events such as the start event are left out, so only the frames are compared.
    for (const WireTelegram& telegram : received)
        if (!(telegram.flags & WireFlags::Event))
            got.push_back(telegram);
    ASSERT_EQ(got.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(got[i].timeMicros, before);
        EXPECT_LE(got[i].timeMicros, after);
        WireTelegram untimed = got[i];
        untimed.timeMicros = 0;
        EXPECT_EQ(untimed, frames[i].second);
    }
}

TEST_F(SocketCanHubTest, ErrorsOverrunsAndBusOffReachTheWindowInOrder)
{
    Serve(true);
    // The base is in nanoseconds; at() adds 999 ns to each stamp, so at(1) = base + 1999 ns must
    // arrive as 1 µs after the base, not 2.
    const uint64_t base = 1700000000'000000000u;
    auto at = [&](uint64_t micros) { return Trailer{base + micros * 1000 + 999, 0, 0}; };
    Write(Classic(0x100, {1}), at(1));
    // The counter stands at 3; the test expects an overrun row at this frame's time, before the
    // frame itself.
    Write(Classic(0x101, {2}), Trailer{base + 2000, 3, 1});   // three frames lost before it
    // An unchanged counter value makes no second overrun row.
    Write(Classic(0x102, {3}), Trailer{base + 3000, 3, 1});   // no further loss
    Write(Error(CAN_ERR_PROT | CAN_ERR_BUSERROR, {0, 0, CAN_ERR_PROT_STUFF, CAN_ERR_PROT_LOC_DATA}), at(4));
    Write(Error(CAN_ERR_ACK), at(5));
    // A transmit warning is a state only: it sets busWarning in the status and makes no row, which
    // is why no row has offset 6.
    Write(Error(CAN_ERR_CRTL, {0, CAN_ERR_CRTL_TX_WARNING}), at(6));
    Write(Classic(0x103, {4}), at(7));
    // The test waits for each status before writing on, so that each state change happens between
    // the frames meant to surround it.
    ASSERT_TRUE(m_window.WaitForStatus([](const ControllerStatus& s) { return s.busWarning == 1 && s.busOff == 0; }));
    Write(Error(CAN_ERR_BUSOFF), at(8));
    ASSERT_TRUE(m_window.WaitForStatus([](const ControllerStatus& s) { return s.busOff == 1; }));
    Write(Classic(0x104, {5}), at(9));  // off the bus: not forwarded
    Write(Error(CAN_ERR_RESTARTED), at(10));
    ASSERT_TRUE(m_window.WaitForStatus([](const ControllerStatus& s) { return s.busOff == 0 && s.busWarning == 0; }));
    Write(Classic(0x105, {6}), at(11));
    const std::vector<WireTelegram> received = ReceiveUntil(0x105);

    struct Row {
        uint64_t micros;
        uint16_t flags;
        uint8_t byte0;
        uint32_t identifier;
    };
    // Offsets are in microseconds after the base. 6 is missing, since the warning makes no row,
    // and so is 9, since 0x104 came while the controller was off the bus.
    const Row rows[] = {
        {1, 1, 1, 0x100},
        {2, WireFlags::Overrun, 0, 0},
        {2, 1, 2, 0x101},
        {3, 1, 3, 0x102},
        {4, WireFlags::ErrorFrame, 0xAA, 0},  // RX: stuff error (data field)
        {5, WireFlags::ErrorFrame, 0xD9, 0},  // TX: other error (acknowledge slot)
        {7, 1, 4, 0x103},
        {8, WireFlags::Event, static_cast<uint8_t>(EntryKind::BusOff), 0},
        {10, WireFlags::Event, static_cast<uint8_t>(EntryKind::Start), 0},
        {11, 1, 6, 0x105},
    };
    // The first telegram is the start event of the window's own request.
    ASSERT_FALSE(received.empty());
    ASSERT_TRUE(test::IsEvent(received.front(), EntryKind::Start));
    const std::vector<WireTelegram> got(received.begin() + 1, received.end());
    ASSERT_EQ(got.size(), std::size(rows));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].timeMicros, 1700000000'000000u + rows[i].micros) << "kernel nanoseconds to microseconds";
        EXPECT_EQ(got[i].flags, rows[i].flags);
        EXPECT_EQ(got[i].data[0], rows[i].byte0);
        EXPECT_EQ(got[i].identifier, rows[i].identifier);
    }
}

TEST_F(SocketCanHubTest, WhatArrivesWhileTheControllerIsStoppedIsReadAndDropped)
{
    Serve(false);
    // The controller is stopped, and the status is awaited before writing, so the frame arrives
    // while the hub knows it is stopped.
    m_window.Send(MakeStopController(m_window.station));
    ASSERT_TRUE(m_window.WaitForStatus([](const ControllerStatus& s) { return s.started == 0; }));
    Write(Classic(0x200, {1}));
    // Time for the hub to take the frame while stopped.
    test::Settle(200);
    Start(m_window);
    Write(Classic(0x201, {2}));
    ReceiveUntil(0x201);
    // Had the hub left 0x200 in the socket, it would have come after the restart, ahead of 0x201.
    EXPECT_EQ(m_window.CountOf(0x200), 0u);
}

TEST_F(SocketCanHubTest, TheWindowsFilterAndTriggerApplyToTheBus)
{
    Serve(false);
    IdentifierFilterBlock filter;
    filter.enabled = 1;
    // With the filter enabled, a 0 entry rejects 0x301, while 0x300 and 0x302 still pass, as the
    // checks below show.
    filter.accepted[0x301] = 0;
    m_window.Send(MakeFilterToMain(m_window.station, filter));
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.condition = static_cast<uint32_t>(TriggerCondition::ErrorFrame);
    trigger.behaviour = static_cast<uint32_t>(TriggerBehaviour::StopReceiving);
    // After the error frame fulfils the trigger, one more telegram (0x302) is still delivered,
    // then a pause event follows, and 0x303 does not arrive.
    trigger.after = 1;
    m_window.Send(MakeTriggerToMain(m_window.station, trigger.ToBlock()));
    Resync(m_window);
    // Telegrams from before the resync are skipped by starting the check at this index.
    const std::size_t from = m_window.telegrams.size();

    Write(Classic(0x301, {1}));
    Write(Classic(0x300, {2}));
    Write(Error(CAN_ERR_PROT, {0, 0, CAN_ERR_PROT_FORM, CAN_ERR_PROT_LOC_CRC_DEL}));
    Write(Classic(0x302, {3}));
    Write(Classic(0x303, {4}));
    ASSERT_TRUE(m_window.WaitForStatus([](const ControllerStatus& s) { return s.receivingStopped == 1; }));
    // The extra pumping gives a late 0x303 time to arrive, so the size check of 4 also shows that
    // it never came.
    m_window.PumpFor(100);

    // The continue event of the sync point follows its status.
    std::vector<WireTelegram> tail(m_window.telegrams.begin() + static_cast<long>(from), m_window.telegrams.end());
    ASSERT_FALSE(tail.empty());
    EXPECT_TRUE(test::IsEvent(tail.front(), EntryKind::Continue));
    tail.erase(tail.begin());
    ASSERT_EQ(tail.size(), 4u);
    EXPECT_EQ(tail[0].identifier, 0x300u);
    EXPECT_TRUE(tail[1].flags & WireFlags::ErrorFrame);
    EXPECT_EQ(tail[1].data[0], 0x78) << "RX: form error (CRC delimiter)";
    EXPECT_TRUE(tail[1].flags2 & WireFlags::TriggerFulfilled);
    EXPECT_EQ(tail[2].identifier, 0x302u);
    EXPECT_TRUE(test::IsEvent(tail[3], EntryKind::Pause));
}

TEST(SocketCanProgram, AnInterfaceThatCannotBeOpenedEndsTheHubAtOnce)
{
    // No such interface anywhere; on this kind of machine there is no SocketCAN at all.
    test::HubProcess hub({"--no-launch", "--socketcan", "canrxnone0"});
    // The hub must end within 5 s with exit code 1 and must never start listening.
    ASSERT_TRUE(hub.Process().waitForFinished(5000));
    EXPECT_EQ(hub.Process().exitCode(), 1);
    const QString errors = QString::fromUtf8(hub.Process().readAllStandardError());
    const QString output = QString::fromUtf8(hub.Process().readAllStandardOutput());
    // The cause is reported in exactly one line, the line for whichever failure this machine
    // produces.
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    EXPECT_TRUE(errors.startsWith("canrx-hub: canrxnone0: this kernel has no SocketCAN support (socket: ")
                || errors.startsWith("canrx-hub: canrxnone0: no such CAN interface"))
        << errors.toStdString();
    EXPECT_FALSE(output.contains("listening")) << output.toStdString();
}

} // namespace
} // namespace canrx
