#pragma once
// Linux kernel error frames (linux/can/error.h), as candump logs write them and raw CAN
// sockets deliver them: the class bits of the identifier and the eight data bytes. The
// layout is spelled out here so that the store, the log files and the hub read it the same
// way, without the kernel's headers.

#include <array>
#include <cstdint>
#include <optional>

namespace canrx {

namespace KernelError {
constexpr uint32_t Flag = 0x20000000;  // CAN_ERR_FLAG in the identifier
constexpr uint32_t ClassMask = 0x1FFFFFFF;
namespace Class {
constexpr uint32_t TxTimeout = 0x001;
constexpr uint32_t LostArbitration = 0x002;
constexpr uint32_t Controller = 0x004;
constexpr uint32_t Protocol = 0x008;
constexpr uint32_t Transceiver = 0x010;
constexpr uint32_t NoAcknowledge = 0x020;
constexpr uint32_t BusOff = 0x040;
constexpr uint32_t BusError = 0x080;
constexpr uint32_t Restarted = 0x100;
} // namespace Class
namespace Controller {  // data[1]
constexpr uint8_t RxOverflow = 0x01;
constexpr uint8_t TxOverflow = 0x02;
constexpr uint8_t RxWarning = 0x04;
constexpr uint8_t TxWarning = 0x08;
constexpr uint8_t RxPassive = 0x10;
constexpr uint8_t TxPassive = 0x20;
constexpr uint8_t Active = 0x40;
} // namespace Controller
namespace Protocol {  // data[2]: the type; data[3]: the location
constexpr uint8_t Bit = 0x01;
constexpr uint8_t Form = 0x02;
constexpr uint8_t Stuff = 0x04;
constexpr uint8_t Bit0 = 0x08;
constexpr uint8_t Bit1 = 0x10;
constexpr uint8_t Transmitting = 0x80;
constexpr uint8_t LocationAcknowledgeSlot = 0x19;
} // namespace Protocol
} // namespace KernelError

// The error code capture byte an error-frame record carries for a kernel error frame:
// bits 7-6 the type (bit, form, stuff, other), bit 5 set while receiving, bits 4-0 the
// location (the kernel's location codes are that byte's segment codes already). A missing
// acknowledge is an other error while transmitting, in the acknowledge slot; a bus error
// without details gets 0xFF, the code for "none recorded". Nothing when the frame reports
// no bus error (only a controller state, a bus-off or a restart).
std::optional<uint8_t> ErrorCodeOfKernelError(uint32_t classes, const std::array<uint8_t, 8>& data);

} // namespace canrx
