#pragma once
// Turns what a raw CAN socket delivers into the telegrams the link carries, and keeps
// what one message says about the next: the kernel's drop counter and the controller's
// error state.
//
// Frames: classic (16 bytes read) and CAN FD (72 bytes read); 29-bit identifiers get the
// link's extended bit, CAN_RTR_FLAG the remote flag, CANFD_BRS the bit-rate switch. A
// classic frame's raw DLC 9-15 (len8_dlc) is kept. The record has no place for CANFD_ESI,
// so it is dropped. A frame the socket got from this host (MSG_DONTROUTE, or MSG_CONFIRM
// for the reading socket's own) is self-received.
//
// Error frames (CAN_ERR_FLAG) by class, in this order within one kernel error frame:
//   CAN_ERR_PROT      error frame with the controller's error code capture byte: bits 7-6
//                     the type (CAN_ERR_PROT_BIT, _BIT0, _BIT1 -> bit error, _FORM -> form
//                     error, _STUFF -> stuff error, anything else -> other error), bit 5
//                     set unless CAN_ERR_PROT_TX (receiving), bits 4-0 the location of
//                     data[3] - the kernel's CAN_ERR_PROT_LOC_* codes are that byte's
//                     segment codes already.
//   CAN_ERR_ACK       (without CAN_ERR_PROT) error frame 0xD9: other error while
//                     transmitting, in the acknowledge slot.
//   CAN_ERR_BUSERROR  (without either) error frame 0xFF, the code for "no code recorded".
//   CAN_ERR_CRTL      CAN_ERR_CRTL_RX_OVERFLOW: a receive overrun. RX/TX warning or passive
//                     turn the bus warning on, CAN_ERR_CRTL_ACTIVE turns it off; neither
//                     is a record (the channel shows it in the controller status).
//   CAN_ERR_BUSOFF    the bus-off event; the channel goes bus-off.
//   CAN_ERR_RESTARTED the start event: the controller is back on the bus.
// Lost arbitration, transmit time-outs, transceiver states and error counters have no
// record, so ErrorMask does not ask the kernel for them.
//
// Overruns: when the kernel's drop counter (SO_RXQ_OVFL) has grown since the last message,
// an overrun record goes out before the message's telegrams, so the window shows where
// frames were lost. It is a record of its own because the window takes any telegram
// marked as an overrun for an overrun row and would lose the frame's contents.
//
// Time: the kernel's receive time (SO_TIMESTAMPNS) to the microsecond; a message without
// one gets the time the caller passes.

#include "hub/SocketCanMessage.h"
#include "link/WireTelegram.h"

#include <linux/can/error.h>

#include <cstdint>
#include <vector>

namespace canrx::hub {

class SocketCanDecoder {
public:
    static constexpr uint32_t ErrorMask =
        CAN_ERR_PROT | CAN_ERR_ACK | CAN_ERR_BUSERROR | CAN_ERR_CRTL | CAN_ERR_BUSOFF | CAN_ERR_RESTARTED;

    // Appends the message's telegrams; a read of any size but a frame's appends nothing.
    void Decode(const SocketCanMessage& message, uint64_t fallbackMicros, std::vector<WireTelegram>& out);

    // Whether the controller last reported error counters at the warning level or above.
    bool BusWarning() const { return m_busWarning; }

private:
    void DecodeError(const uint8_t* frame, uint64_t time, std::vector<WireTelegram>& out);

    uint32_t m_drops = 0;
    bool m_busWarning = false;
};

} // namespace canrx::hub
