/*
 * Turns SocketCAN receive messages into the hub's wire telegrams, appending zero or more for each
 * message. A changed drop counter becomes an overrun record, classic and CAN FD frames become data
 * telegrams, and error frames become error, overrun and bus events. Between calls it remembers the
 * last drop count and whether the controller reported a warning or passive state.
 */
#include "hub/SocketCanDecoder.h"

#include "store/KernelErrorFrame.h"
#include "store/ListEntry.h"

#include <linux/can.h>

#include <algorithm>
#include <cstring>

namespace canrx::hub {

namespace {

// The smallest data length code whose byte count holds `length` bytes.
uint8_t DlcOfLength(uint8_t length)
{
    uint8_t dlc = 0;
    // A length between two codes' byte counts rounds up to the larger code; a length that no code
    // holds stops at 15.
    while (dlc < 15 && DlcToByteCount(dlc) < length)
        ++dlc;
    return dlc;
}

WireTelegram Stamped(uint64_t time, uint16_t flags)
{
    WireTelegram telegram;
    telegram.timeMicros = time;
    telegram.flags = flags;
    return telegram;
}

WireTelegram Event(EntryKind kind, uint64_t time)
{
    WireTelegram telegram = Stamped(time, WireFlags::Event);
    telegram.data[0] = static_cast<uint8_t>(kind);
    return telegram;
}

uint32_t WireIdentifier(canid_t id)
{
    return (id & CAN_EFF_FLAG) ? (id & CAN_EFF_MASK) | WireExtendedBit : id & CAN_SFF_MASK;
}

} // namespace

void SocketCanDecoder::Decode(const SocketCanMessage& message, uint64_t fallbackMicros, std::vector<WireTelegram>& out)
{
    const uint64_t time = message.kernelMicros.value_or(fallbackMicros);
    if (message.drops) {
        // Any change of the kernel's drop counter, however large, gives a single overrun record,
        // placed ahead of the frame it came with.
        if (*message.drops != m_drops)
            out.push_back(Stamped(time, WireFlags::Overrun));
        m_drops = *message.drops;
    }

    // SocketCAN sets these receive flags on frames sent from this host, so such frames are marked
    // as self-received.
    const uint16_t own = (message.flags & (MSG_DONTROUTE | MSG_CONFIRM)) ? WireFlags::SelfReceived : 0;
    // A frame of any other size yields no telegram.
    if (message.frame.size() == CAN_MTU) {
        can_frame frame{};
        std::memcpy(&frame, message.frame.data(), sizeof frame);
        if (frame.can_id & CAN_ERR_FLAG) {
            DecodeError(message.frame.data(), time, out);
            return;
        }
        WireTelegram telegram = Stamped(time, own);
        const uint8_t length = std::min<uint8_t>(frame.len, CAN_MAX_DLEN);
        uint8_t dlc = length;
        // A classic frame at 8 bytes may carry a raw length code of 9 to 15 in len8_dlc, and that
        // code is kept: len8_dlc 12 gives code 12 with 8 data bytes.
        if (length == CAN_MAX_DLEN && frame.len8_dlc > CAN_MAX_DLEN && frame.len8_dlc <= CAN_MAX_RAW_DLC)
            dlc = frame.len8_dlc;
        telegram.flags |= dlc;
        // A remote request copies no data but keeps the requested length as its code.
        if (frame.can_id & CAN_RTR_FLAG)
            telegram.flags |= WireFlags::Remote;
        else
            std::copy_n(frame.data, length, telegram.data.begin());
        telegram.identifier = WireIdentifier(frame.can_id);
        out.push_back(telegram);
    } else if (message.frame.size() == CANFD_MTU) {
        canfd_frame frame{};
        std::memcpy(&frame, message.frame.data(), sizeof frame);
        WireTelegram telegram = Stamped(time, own | WireFlags::CanFd);
        const uint8_t length = std::min<uint8_t>(frame.len, CANFD_MAX_DLEN);
        telegram.flags |= DlcOfLength(length);
        if (frame.flags & CANFD_BRS)
            telegram.flags |= WireFlags::BitRateSwitch;
        std::copy_n(frame.data, length, telegram.data.begin());
        telegram.identifier = WireIdentifier(frame.can_id);
        out.push_back(telegram);
    }
}

void SocketCanDecoder::DecodeError(const uint8_t* bytes, uint64_t time, std::vector<WireTelegram>& out)
{
    can_frame frame{};
    std::memcpy(&frame, bytes, sizeof frame);
    const canid_t classes = frame.can_id & CAN_ERR_MASK;
    std::array<uint8_t, 8> data{};
    std::memcpy(data.data(), frame.data, data.size());
    if (const std::optional<uint8_t> code = ErrorCodeOfKernelError(classes, data)) {
        WireTelegram error = Stamped(time, WireFlags::ErrorFrame);
        error.data[0] = *code;
        out.push_back(error);
    }
    // Byte 1 of a controller error holds the state bits. Active is checked last, so a frame that
    // reports both a warning and the active state ends with the warning cleared.
    if (classes & CAN_ERR_CRTL) {
        const uint8_t state = frame.data[1];
        if (state & CAN_ERR_CRTL_RX_OVERFLOW)
            out.push_back(Stamped(time, WireFlags::Overrun));
        if (state & (CAN_ERR_CRTL_RX_WARNING | CAN_ERR_CRTL_TX_WARNING | CAN_ERR_CRTL_RX_PASSIVE
                     | CAN_ERR_CRTL_TX_PASSIVE))
            m_busWarning = true;
        if (state & CAN_ERR_CRTL_ACTIVE)
            m_busWarning = false;
    }
    // Bus off and restart become event records, and a restart also clears the warning.
    if (classes & CAN_ERR_BUSOFF)
        out.push_back(Event(EntryKind::BusOff, time));
    if (classes & CAN_ERR_RESTARTED) {
        m_busWarning = false;
        out.push_back(Event(EntryKind::Start, time));
    }
}

} // namespace canrx::hub
