#pragma once
// UDS (ISO 14229) read from an ISO-TP payload: the service's name for requests and
// positive and negative responses, the sub-functions of the common services, the data
// identifiers of the standard range with their values, and negative response codes.

#include "protocols/TransportMessage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace canrx {

constexpr uint8_t UdsNegativeResponse = 0x7F;
constexpr uint8_t UdsResponsePending = 0x78;
constexpr uint8_t UdsPositiveResponseOffset = 0x40;

// The service's name ("ReadDataByIdentifier"); null for an identifier no UDS service has.
const char* UdsServiceName(uint8_t serviceIdentifier);
// The negative response code's name ("requestOutOfRange"); null for an unknown code.
const char* UdsResponseCodeName(uint8_t code);
// The standard data identifier's name ("VIN"); null outside the named range.
const char* UdsDataIdentifierName(uint16_t identifier);

// True when the payload is a UDS request or response: names and decodes the message and
// marks it UDS. False (the message untouched) otherwise.
bool NameUds(TransportMessage& message);

// The service a negative response "response pending" announces the answer of; nothing
// for any other message.
std::optional<uint8_t> PendingService(const TransportMessage& message);

} // namespace canrx
