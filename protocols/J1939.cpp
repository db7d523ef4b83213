/*
 * Turns J1939 parameter groups into readable text. It splits a 29-bit identifier into priority,
 * PGN, source and destination, and looks up a group's acronym in a fixed table. DecodeJ1939 is the
 * entry point. It names the message from the table unless a name is already set, then picks a
 * decoder by PGN: lamp states and trouble codes for DM1 and DM2, the NAME fields for an address
 * claim, and the requested PGN for a request. Any other group leaves the decoded text as it was.
 */
#include "protocols/J1939.h"

#include "protocols/PayloadText.h"
#include "symbols/ParameterGroups.h"

namespace canrx {

namespace {

// One row of the acronym table; J1939GroupName scans the rows in order and returns the first exact
// PGN match.
struct GroupName {
    uint32_t pgn;
    const char* name;
};

// Looked up by exact PGN value; a PGN not listed gives null, and DecodeJ1939 then falls back to
// the number in decimal.
constexpr GroupName Groups[] = {
    {0xC700, "ETP.DT"}, {0xC800, "ETP.CM"},  {0xD900, "DM14"},   {0xE800, "ACKM"},   {0xEA00, "RQST"},
    {0xEB00, "TP.DT"},  {0xEC00, "TP.CM"},   {0xEE00, "AC"},     {0xF001, "EBC1"},   {0xF002, "ETC1"},
    {0xF003, "EEC2"},   {0xF004, "EEC1"},    {0xF005, "ETC2"},   {0xFDC5, "ECUID"},  {0xFEC1, "VDHR"},
    {0xFECA, "DM1"},    {0xFECB, "DM2"},     {0xFECC, "DM3"},    {0xFEDA, "SOFT"},   {0xFEE0, "VD"},
    {0xFEE5, "HOURS"},  {0xFEE9, "LFC1"},    {0xFEEC, "VI"},     {0xFEEE, "ET1"},    {0xFEEF, "EFL/P1"},
    {0xFEF1, "CCVS1"},  {0xFEF2, "LFE1"},    {0xFEF5, "AMB"},    {0xFEF6, "IC1"},    {0xFEF7, "VEP1"},
    {0xFEFC, "DD1"},
};

// Only the two lowest bits of state count, so callers pass the lamp byte shifted down to that
// lamp's pair; e.g. lamps 0x40 shifted by 6 gives 1, "MIL on".
std::string LampText(const char* name, unsigned state)
{
    static constexpr const char* States[] = {"off", "on", "error", "n/a"};
    return std::string(name) + " " + States[state & 0x03];
}

// Reads count bytes from at as a little-endian number, walking from the last byte down so earlier
// bytes end in the lower bits; e.g. CA FE 00 with count 3 gives 0xFECA. The caller keeps at +
// count within the span.
uint32_t Little(std::span<const uint8_t> bytes, std::size_t at, std::size_t count)
{
    uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[at + i];
    return value;
}

} // namespace

// Priority is the three bits from bit 26 up; the destination is set only for PDU1 groups, from the
// identifier's second byte, and otherwise keeps its 0xFF default.
J1939Identifier J1939Identifier::From(uint32_t identifier)
{
    J1939Identifier fields;
    fields.priority = static_cast<uint8_t>((identifier >> 26) & 0x07);
    fields.source = SourceAddress(identifier);
    fields.pgn = ParameterGroupNumber(identifier);
    if (fields.IsPdu1())
        fields.destination = static_cast<uint8_t>((identifier >> 8) & 0xFF);
    return fields;
}

const char* J1939GroupName(uint32_t pgn)
{
    for (const GroupName& group : Groups)
        if (group.pgn == pgn)
            return group.name;
    return nullptr;
}

// Fewer than two bytes gives empty text. Byte 0 holds four 2-bit lamp states, highest pair first;
// codes start at byte 2 in 4-byte groups, and a trailing group shorter than four bytes is ignored.
std::string DiagnosticMessageText(std::span<const uint8_t> payload)
{
    if (payload.size() < 2)
        return {};
    const uint8_t lamps = payload[0];
    std::string text = LampText("MIL", lamps >> 6) + ", " + LampText("RSL", lamps >> 4) + ", " +
                       LampText("AWL", lamps >> 2) + ", " + LampText("PL", lamps);
    for (std::size_t at = 2; at + 4 <= payload.size(); at += 4) {
        // The SPN has 19 bits: two bytes little-endian plus the top three bits of the third byte
        // as bits 16-18; e.g. 64 00 01 03 gives SPN 100, FMI 1, OC 3.
        const uint32_t spn = payload[at] | (payload[at + 1] << 8) | ((payload[at + 2] & 0xE0u) << 11);
        const unsigned fmi = payload[at + 2] & 0x1F;
        const unsigned count = payload[at + 3] & 0x7F;
        // An empty list is sent as one code of zeros (or all ones).
        if ((spn == 0 && fmi == 0) || (spn == 0x7FFFF && fmi == 0x1F))
            continue;
        text += "; SPN " + std::to_string(spn) + " FMI " + std::to_string(fmi) + " OC " + std::to_string(count);
    }
    return text;
}

// Needs all eight bytes, else empty. The 64-bit NAME is read as two little-endian 32-bit halves
// and each field is cut out by shift and mask; e.g. a low half of 0x00200005 gives identity 5,
// manufacturer 1.
std::string AddressClaimText(std::span<const uint8_t> payload)
{
    if (payload.size() < 8)
        return {};
    const uint32_t low = Little(payload, 0, 4);
    const uint32_t high = Little(payload, 4, 4);
    return "identity " + std::to_string(low & 0x1FFFFF) + ", manufacturer " + std::to_string(low >> 21) +
           ", ECU instance " + std::to_string(high & 0x07) + ", function instance " + std::to_string((high >> 3) & 0x1F) +
           ", function " + std::to_string((high >> 8) & 0xFF) + ", vehicle system " + std::to_string((high >> 17) & 0x7F) +
           ", vehicle system instance " + std::to_string((high >> 24) & 0x0F) + ", industry group " +
           std::to_string((high >> 28) & 0x07) + ", arbitrary address " + ((high >> 31) ? "yes" : "no");
}

void DecodeJ1939(TransportMessage& message, uint32_t pgn)
{
    // A name already set, such as one from a naming hook, is kept.
    if (message.name.empty()) {
        const char* name = J1939GroupName(pgn);
        message.name = name ? std::string(name) : "PGN " + std::to_string(pgn);
    }
    const std::span<const uint8_t> payload = message.payload;
    switch (pgn) {
    case J1939Pgn::Dm1:
    case J1939Pgn::Dm2:
        message.decoded = DiagnosticMessageText(payload);
        break;
    case J1939Pgn::AddressClaimed:
        message.decoded = AddressClaimText(payload);
        break;
    case J1939Pgn::Request:
        // A request carries the requested PGN in three little-endian bytes; a shorter payload
        // leaves the decoded text untouched.
        if (payload.size() >= 3) {
            const uint32_t requested = Little(payload, 0, 3);
            const char* name = J1939GroupName(requested);
            message.decoded = "PGN " + std::to_string(requested) + (name ? std::string(" ") + name : "");
        }
        break;
    default:
        break;
    }
}

} // namespace canrx
