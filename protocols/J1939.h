#pragma once
// J1939 (SAE J1939-21/-73/-81) read from 29-bit identifiers and parameter groups: the
// identifier's fields, the names of common parameter groups, diagnostic messages DM1
// and DM2, requests and address claims.

#include "protocols/TransportMessage.h"

#include <cstdint>
#include <span>
#include <string>

namespace canrx {

struct J1939Identifier {
    uint8_t priority = 0;
    uint32_t pgn = 0;          // 18 bits; PDU1 groups with the destination byte cleared
    uint8_t source = 0;
    uint8_t destination = 0xFF;  // 0xFF (global) for PDU2 groups

    static J1939Identifier From(uint32_t identifier);
    bool IsPdu1() const { return ((pgn >> 8) & 0xFF) < 0xF0; }
};

constexpr uint8_t J1939Global = 0xFF;

namespace J1939Pgn {
constexpr uint32_t Acknowledgement = 0xE800;
constexpr uint32_t Request = 0xEA00;
constexpr uint32_t TransportData = 0xEB00;
constexpr uint32_t TransportConnection = 0xEC00;
constexpr uint32_t AddressClaimed = 0xEE00;
constexpr uint32_t ExtendedTransportData = 0xC700;
constexpr uint32_t ExtendedTransportConnection = 0xC800;
constexpr uint32_t Dm1 = 0xFECA;
constexpr uint32_t Dm2 = 0xFECB;
} // namespace J1939Pgn

// The acronym of a common parameter group ("EEC1", "DM1"); null for others.
const char* J1939GroupName(uint32_t pgn);

// Fills the message's name (unless set) and decoded text from its PGN and payload; the
// addressing fields must be set.
void DecodeJ1939(TransportMessage& message, uint32_t pgn);

// "SPN 100 FMI 1 OC 3" for each trouble code, after the lamp states.
std::string DiagnosticMessageText(std::span<const uint8_t> payload);
// The device NAME of an address claim, field by field.
std::string AddressClaimText(std::span<const uint8_t> payload);

} // namespace canrx
