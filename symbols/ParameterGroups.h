#pragma once
// J1939 parameter groups as the symbol database meets them: the group number (PGN) a
// 29-bit identifier carries, and the name a group's telegram shows with its sender. The
// decoder and the Messages layer both name groups through here, so they read alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace canrx {

// The PGN of a 29-bit identifier: the two page bits, the PDU format and, for PDU2 groups
// (PDU format 0xF0 and above), the group extension. A PDU1 group's third byte is its
// destination and not part of the number; priority and source never are.
constexpr uint32_t ParameterGroupNumber(uint32_t identifier)
{
    const uint32_t pages = (identifier >> 24) & 0x03;
    const uint32_t format = (identifier >> 16) & 0xFF;
    const uint32_t specific = format < 0xF0 ? 0 : (identifier >> 8) & 0xFF;
    return (pages << 16) | (format << 8) | specific;
}

constexpr uint8_t SourceAddress(uint32_t identifier)
{
    return static_cast<uint8_t>(identifier & 0xFF);
}

// "EEC1 (00)": the group's name and, in hex, the address of the sender.
std::string NameWithSource(std::string_view name, uint8_t source);

} // namespace canrx
