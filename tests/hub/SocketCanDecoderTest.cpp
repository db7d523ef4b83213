// What the hub makes of one message from a raw CAN socket: the ancillary data the kernel
// attaches, read from crafted control buffers, and the kernel's error frames as the
// window will show them.

#include "hub/SocketCanDecoder.h"
#include "store/ErrorFrame.h"

#include <linux/can.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace canrx::hub {
namespace {

// A message as recvmsg would fill it in: one buffer and a control buffer with the given
// ancillary records (level SOL_SOCKET).
class CraftedMessage {
public:
    // m_buffer keeps a pointer into m_frame's storage, so the frame vector is never resized after
    // this point; msg_control stays unset until Read fills it.
    explicit CraftedMessage(std::vector<uint8_t> frame) : m_frame(std::move(frame))
    {
        m_buffer = {m_frame.data(), m_frame.size()};
        m_header.msg_iov = &m_buffer;
        m_header.msg_iovlen = 1;
    }

    // Appends one ancillary record: the header first, then the value at CMSG_LEN(0) from the
    // record's start, with the whole record padded to CMSG_SPACE so the next one starts aligned.
    // On a 64-bit build a 16-byte timespec takes 16 + 16 = 32 bytes, and a 4-byte drop counter
    // takes CMSG_LEN 20 padded to 24. It returns *this so records can be chained.
    template <typename T>
    CraftedMessage& With(int type, const T& value)
    {
        const std::size_t at = m_control.size();
        m_control.resize(at + CMSG_SPACE(sizeof value));
        cmsghdr header{};
        header.cmsg_len = CMSG_LEN(sizeof value);
        header.cmsg_level = SOL_SOCKET;
        header.cmsg_type = type;
        std::memcpy(m_control.data() + at, &header, sizeof header);
        std::memcpy(m_control.data() + at + CMSG_LEN(0), &value, sizeof value);
        return *this;
    }

    SocketCanMessage Read()
    {
        // An empty control buffer is passed as a null pointer with length zero, as for a message
        // that carries no ancillary data.
        m_header.msg_control = m_control.empty() ? nullptr : m_control.data();
        m_header.msg_controllen = m_control.size();
        // The frame size stands in for the byte count recvmsg would have returned.
        return ReadSocketCanMessage(m_header, m_frame.size());
    }

private:
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_control;  // new[] aligns it for cmsghdr
    iovec m_buffer{};
    msghdr m_header{};
};

// Builds a classic frame as the kernel reports an error: the error flag plus the class bits in the
// identifier, the fixed error length, and eight detail bytes laid out as linux/can/error.h defines
// them.
std::vector<uint8_t> ErrorFrameBytes(canid_t classes, std::array<uint8_t, 8> data)
{
    can_frame frame{};
    frame.can_id = CAN_ERR_FLAG | classes;
    frame.len = CAN_ERR_DLC;
    std::memcpy(frame.data, data.data(), 8);
    std::vector<uint8_t> bytes(sizeof frame);
    std::memcpy(bytes.data(), &frame, sizeof frame);
    return bytes;
}

// The telegrams as the window's list names them.
std::vector<std::string> Rows(const std::vector<WireTelegram>& telegrams)
{
    // Error frames are checked first, so a telegram with several flags is named by the first match
    // in the order error, overrun, event, frame; an event row carries data[0] as a number, to be
    // compared with an EntryKind value.
    std::vector<std::string> rows;
    for (const WireTelegram& telegram : telegrams) {
        if (telegram.flags & WireFlags::ErrorFrame)
            rows.push_back("error " + ErrorFrameText(telegram.data[0]));
        else if (telegram.flags & WireFlags::Overrun)
            rows.push_back("overrun");
        else if (telegram.flags & WireFlags::Event)
            rows.push_back("event " + std::to_string(telegram.data[0]));
        else
            rows.push_back("frame");
    }
    return rows;
}

TEST(SocketCanMessage, ReadsTheKernelsTimeAndDropCounterFromTheControlBuffer)
{
    const timespec stamp{1700000000, 123456789};
    const uint32_t drops = 7;
    CraftedMessage both(std::vector<uint8_t>(CAN_MTU));
    // A record of another kind in between is passed over.
    const int descriptor = 0;
    // The SCM_RIGHTS record sits between the two records the reader needs, so both must be found
    // by their type and not by their position.
    const SocketCanMessage read = both.With(SCM_TIMESTAMPNS, stamp).With(SCM_RIGHTS, descriptor).With(SO_RXQ_OVFL, drops).Read();
    EXPECT_EQ(read.frame.size(), std::size_t{CAN_MTU});
    // 1700000000 s × 1000000 plus 123456789 ns / 1000 gives 1700000000123456 µs; the trailing 789
    // ns are dropped.
    EXPECT_EQ(read.kernelMicros, 1700000000123456u) << "nanoseconds cut to microseconds, never rounded up";
    EXPECT_EQ(read.drops, 7u);

    // With no control records at all, both values come back false, and a read of CANFD_MTU bytes
    // keeps its full size.
    CraftedMessage none(std::vector<uint8_t>(CANFD_MTU));
    const SocketCanMessage bare = none.Read();
    EXPECT_EQ(bare.frame.size(), std::size_t{CANFD_MTU});
    EXPECT_FALSE(bare.kernelMicros);
    EXPECT_FALSE(bare.drops);
}

TEST(SocketCanDecoder, KernelErrorFramesBecomeTheRecordsTheWindowShows)
{
    struct Case {
        const char* name;
        canid_t classes;
        std::array<uint8_t, 8> data;
        std::vector<std::string> rows;
    };
    const std::string busOff = "event " + std::to_string(static_cast<int>(EntryKind::BusOff));
    const std::string start = "event " + std::to_string(static_cast<int>(EntryKind::Start));
    // Each case feeds one error frame to a fresh decoder, so no state carries over between cases;
    // rows lists what the window gets, in order, and an empty list means no telegram at all.
    const Case cases[] = {
        {"stuff error receiving", CAN_ERR_PROT, {0, 0, CAN_ERR_PROT_STUFF, CAN_ERR_PROT_LOC_DATA},
         {"error RX: stuff error (data field)"}},
        {"dominant bit sent recessive", CAN_ERR_PROT | CAN_ERR_BUSERROR,
         {0, 0, CAN_ERR_PROT_BIT1 | CAN_ERR_PROT_TX, CAN_ERR_PROT_LOC_ID28_21}, {"error TX: bit error (ID.28 to ID.21)"}},
        {"form error in the end of frame", CAN_ERR_PROT, {0, 0, CAN_ERR_PROT_FORM, CAN_ERR_PROT_LOC_EOF},
         {"error RX: form error (end of frame)"}},
        {"unspecified protocol error", CAN_ERR_PROT, {}, {"error RX: other error "}},
        {"no acknowledge", CAN_ERR_ACK, {}, {"error TX: other error (acknowledge slot)"}},
        {"bus error without details", CAN_ERR_BUSERROR, {}, {"error frame error"}},
        {"controller receive overflow", CAN_ERR_CRTL, {0, CAN_ERR_CRTL_RX_OVERFLOW}, {"overrun"}},
        {"error passive is a state, no row", CAN_ERR_CRTL, {0, CAN_ERR_CRTL_TX_PASSIVE}, {}},
        {"bus-off after its cause", CAN_ERR_BUSOFF | CAN_ERR_PROT, {0, 0, CAN_ERR_PROT_BIT0 | CAN_ERR_PROT_TX, CAN_ERR_PROT_LOC_ACK},
         {"error TX: bit error (acknowledge slot)", busOff}},
        {"restarted", CAN_ERR_RESTARTED, {}, {start}},
        {"lost arbitration has no record", CAN_ERR_LOSTARB, {5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketCanDecoder decoder;
        std::vector<WireTelegram> out;
        // 42 stands for the receive time; every telegram the decoder produces must carry it, as
        // the loop below checks.
        decoder.Decode(CraftedMessage(ErrorFrameBytes(c.classes, c.data)).Read(), 42, out);
        EXPECT_EQ(Rows(out), c.rows);
        for (const WireTelegram& telegram : out)
            EXPECT_EQ(telegram.timeMicros, 42u);
    }
}

TEST(SocketCanDecoder, ControllerStateReportsSwitchTheBusWarning)
{
    SocketCanDecoder decoder;
    std::vector<WireTelegram> out;
    // Feeds one controller report, with its state byte in data[1], through the same decoder and
    // returns the warning afterwards, so the calls below follow a chain of state changes.
    auto report = [&](canid_t classes, uint8_t state) {
        decoder.Decode(CraftedMessage(ErrorFrameBytes(classes, {0, state})).Read(), 0, out);
        return decoder.BusWarning();
    };
    EXPECT_FALSE(decoder.BusWarning());
    EXPECT_TRUE(report(CAN_ERR_CRTL, CAN_ERR_CRTL_RX_WARNING));
    EXPECT_TRUE(report(CAN_ERR_CRTL, CAN_ERR_CRTL_RX_PASSIVE));
    EXPECT_FALSE(report(CAN_ERR_CRTL, CAN_ERR_CRTL_ACTIVE));
    EXPECT_TRUE(report(CAN_ERR_CRTL, CAN_ERR_CRTL_TX_WARNING));
    // A restart clears the warning that the transmit warning before it had set.
    EXPECT_FALSE(report(CAN_ERR_RESTARTED, 0)) << "a restarted controller is error active";
    EXPECT_TRUE(out.size() == 1u) << "only the restart makes a row";
}

TEST(SocketCanDecoder, ReadsOfNoFrameSizeMakeNothing)
{
    SocketCanDecoder decoder;
    std::vector<WireTelegram> out;
    // None of these sizes is CAN_MTU or CANFD_MTU: empty, 8 bytes, one past the classic size and
    // one short of the FD size. Each is passed over without a telegram.
    for (const std::size_t size : {std::size_t{0}, std::size_t{8}, std::size_t{CAN_MTU + 1}, std::size_t{CANFD_MTU - 1}})
        decoder.Decode(CraftedMessage(std::vector<uint8_t>(size, 0x11)).Read(), 0, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace canrx::hub
