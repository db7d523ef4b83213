/*
 * Converts a kernel error frame's class bits and data bytes into the one-byte error code capture
 * value. Classes are tested in a fixed order, so a frame with several classes takes the first
 * match.
 */
#include "KernelErrorFrame.h"

namespace canrx {

namespace {

constexpr uint8_t ReceivingBit = 0x20;
constexpr uint8_t NoCodeRecorded = 0xFF;

uint8_t ProtocolErrorCode(uint8_t type, uint8_t location)
{
    using namespace KernelError::Protocol;
    uint8_t kind = 3;  // other error
    if (type & (Bit | Bit0 | Bit1))
        kind = 0;
    else if (type & Form)
        kind = 1;
    else if (type & Stuff)
        kind = 2;
    const uint8_t direction = (type & Transmitting) ? 0 : ReceivingBit;
    // Example: a form error (0x02) while transmitting, at location 0x19, gives 1 << 6 | 0 | 0x19 =
    // 0x59. Location bits above bit 4 are dropped.
    return static_cast<uint8_t>(kind << 6 | direction | (location & 0x1F));
}

} // namespace

std::optional<uint8_t> ErrorCodeOfKernelError(uint32_t classes, const std::array<uint8_t, 8>& data)
{
    using namespace KernelError;
    if (classes & Class::Protocol)
        return ProtocolErrorCode(data[2], data[3]);
    if (classes & Class::NoAcknowledge)
        return ProtocolErrorCode(Protocol::Transmitting, Protocol::LocationAcknowledgeSlot);
    if (classes & Class::BusError)
        return NoCodeRecorded;
    return std::nullopt;
}

} // namespace canrx
