/*
 * Maps each TransportProtocol to its display name and to its command-line keyword.
 */
#include "protocols/TransportMessage.h"

namespace canrx {

const char* ProtocolName(TransportProtocol protocol)
{
    switch (protocol) {
    case TransportProtocol::IsoTp:
        return "ISO-TP";
    case TransportProtocol::Uds:
        return "UDS";
    case TransportProtocol::Obd:
        return "OBD-II";
    case TransportProtocol::J1939:
        return "J1939";
    }
    // Reached only by a value outside the four enumerators, which gets an empty name.
    return "";
}

const char* ProtocolKeyword(TransportProtocol protocol)
{
    switch (protocol) {
    case TransportProtocol::IsoTp:
        return "isotp";
    case TransportProtocol::Uds:
        return "uds";
    case TransportProtocol::Obd:
        return "obd";
    case TransportProtocol::J1939:
        return "j1939";
    }
    return "";
}

} // namespace canrx
