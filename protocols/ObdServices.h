#pragma once
// OBD-II (SAE J1979 over ISO 15765-4) read from an ISO-TP payload: the names of modes 01
// to 0A, the standard parameters of mode 01 with their formulas and units, trouble codes
// of modes 03, 07 and 0A as P/C/B/U codes, and the vehicle identification number of mode 09.

#include "protocols/TransportMessage.h"

#include <cstdint>
#include <span>
#include <string>

namespace canrx {

// True when the payload is an OBD-II request or response (or a negative response to
// one): names and decodes the message and marks it OBD-II. False otherwise.
bool NameObd(TransportMessage& message);

// A trouble code's two bytes as text: "P0133", "U0100".
std::string TroubleCodeText(uint8_t high, uint8_t low);

// The mode 01 parameter's value with its unit ("engine speed = 1726.00 rpm"); its name
// alone when the bytes are too few; "PID 0x.." when the parameter is not one of the
// decoded ones.
std::string ObdParameterText(uint8_t pid, std::span<const uint8_t> value);

} // namespace canrx
