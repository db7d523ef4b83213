/*
 * Names UDS messages. NameUds reads a reassembled payload's first byte as a negative response, a
 * positive response or a request. When the service is known, it sets the message's protocol to
 * Uds, its name and a decoded text. The names come from constant tables searched by Find.
 * RequestText adds the sub-function, routine or data identifiers and the values behind them. A
 * payload with an unknown service leaves the message untouched and returns false. PendingService
 * then picks out the response-pending negative responses among messages NameUds has already
 * marked.
 */
#include "protocols/UdsServices.h"

#include "protocols/PayloadText.h"

#include <string>

namespace canrx {

namespace {

// The value is 16 bits, so one entry type serves the one-byte services and codes and the two-byte
// data identifiers.
struct Named {
    uint16_t value;
    const char* name;
};

constexpr Named Services[] = {
    {0x10, "DiagnosticSessionControl"},
    {0x11, "ECUReset"},
    {0x14, "ClearDiagnosticInformation"},
    {0x19, "ReadDTCInformation"},
    {0x22, "ReadDataByIdentifier"},
    {0x23, "ReadMemoryByAddress"},
    {0x24, "ReadScalingDataByIdentifier"},
    {0x27, "SecurityAccess"},
    {0x28, "CommunicationControl"},
    {0x29, "Authentication"},
    {0x2A, "ReadDataByPeriodicIdentifier"},
    {0x2C, "DynamicallyDefineDataIdentifier"},
    {0x2E, "WriteDataByIdentifier"},
    {0x2F, "InputOutputControlByIdentifier"},
    {0x31, "RoutineControl"},
    {0x34, "RequestDownload"},
    {0x35, "RequestUpload"},
    {0x36, "TransferData"},
    {0x37, "RequestTransferExit"},
    {0x38, "RequestFileTransfer"},
    {0x3D, "WriteMemoryByAddress"},
    {0x3E, "TesterPresent"},
    {0x83, "AccessTimingParameter"},
    {0x84, "SecuredDataTransmission"},
    {0x85, "ControlDTCSetting"},
    {0x86, "ResponseOnEvent"},
    {0x87, "LinkControl"},
};

constexpr Named ResponseCodes[] = {
    {0x10, "generalReject"},
    {0x11, "serviceNotSupported"},
    {0x12, "subFunctionNotSupported"},
    {0x13, "incorrectMessageLengthOrInvalidFormat"},
    {0x14, "responseTooLong"},
    {0x21, "busyRepeatRequest"},
    {0x22, "conditionsNotCorrect"},
    {0x24, "requestSequenceError"},
    {0x25, "noResponseFromSubnetComponent"},
    {0x26, "failurePreventsExecutionOfRequestedAction"},
    {0x31, "requestOutOfRange"},
    {0x33, "securityAccessDenied"},
    {0x34, "authenticationRequired"},
    {0x35, "invalidKey"},
    {0x36, "exceededNumberOfAttempts"},
    {0x37, "requiredTimeDelayNotExpired"},
    {0x70, "uploadDownloadNotAccepted"},
    {0x71, "transferDataSuspended"},
    {0x72, "generalProgrammingFailure"},
    {0x73, "wrongBlockSequenceCounter"},
    {0x78, "requestCorrectlyReceivedResponsePending"},
    {0x7E, "subFunctionNotSupportedInActiveSession"},
    {0x7F, "serviceNotSupportedInActiveSession"},
    {0x81, "rpmTooHigh"},
    {0x82, "rpmTooLow"},
    {0x83, "engineIsRunning"},
    {0x84, "engineIsNotRunning"},
    {0x85, "engineRunTimeTooLow"},
    {0x86, "temperatureTooHigh"},
    {0x87, "temperatureTooLow"},
    {0x88, "vehicleSpeedTooHigh"},
    {0x89, "vehicleSpeedTooLow"},
    {0x8A, "throttlePedalTooHigh"},
    {0x8B, "throttlePedalTooLow"},
    {0x8C, "transmissionRangeNotInNeutral"},
    {0x8D, "transmissionRangeNotInGear"},
    {0x8F, "brakeSwitchesNotClosed"},
    {0x90, "shifterLeverNotInPark"},
    {0x91, "torqueConverterClutchLocked"},
    {0x92, "voltageTooHigh"},
    {0x93, "voltageTooLow"},
};

// The identifiers of ISO 14229-1's F180-F19F range that the standard names.
constexpr Named DataIdentifiers[] = {
    {0xF180, "BootSoftwareIdentification"},
    {0xF181, "ApplicationSoftwareIdentification"},
    {0xF182, "ApplicationDataIdentification"},
    {0xF183, "BootSoftwareFingerprint"},
    {0xF184, "ApplicationSoftwareFingerprint"},
    {0xF185, "ApplicationDataFingerprint"},
    {0xF186, "ActiveDiagnosticSession"},
    {0xF187, "ManufacturerSparePartNumber"},
    {0xF188, "ECUSoftwareNumber"},
    {0xF189, "ECUSoftwareVersionNumber"},
    {0xF18A, "SystemSupplierIdentifier"},
    {0xF18B, "ECUManufacturingDate"},
    {0xF18C, "ECUSerialNumber"},
    {0xF18D, "SupportedFunctionalUnits"},
    {0xF18E, "ManufacturerKitAssemblyPartNumber"},
    {0xF190, "VIN"},
    {0xF191, "ECUHardwareNumber"},
    {0xF192, "SystemSupplierECUHardwareNumber"},
    {0xF193, "SystemSupplierECUHardwareVersionNumber"},
    {0xF194, "SystemSupplierECUSoftwareNumber"},
    {0xF195, "SystemSupplierECUSoftwareVersionNumber"},
    {0xF196, "ExhaustRegulationOrTypeApprovalNumber"},
    {0xF197, "SystemNameOrEngineType"},
    {0xF198, "RepairShopCodeOrTesterSerialNumber"},
    {0xF199, "ProgrammingDate"},
    {0xF19A, "CalibrationRepairShopCodeOrCalibrationEquipmentSerialNumber"},
    {0xF19B, "CalibrationDate"},
    {0xF19C, "CalibrationEquipmentSoftwareNumber"},
    {0xF19D, "ECUInstallationDate"},
    {0xF19E, "ODXFile"},
    {0xF19F, "Entity"},
};

// A linear search: the first match wins, and null comes back when the value is absent.
template <std::size_t N>
const char* Find(const Named (&table)[N], uint16_t value)
{
    for (const Named& entry : table)
        if (entry.value == value)
            return entry.name;
    return nullptr;
}

// Sub-functions of the common services; the top bit (suppress the positive response) is
// taken off before.
const char* SubFunctionName(uint8_t service, uint8_t subFunction)
{
    // The array tables are indexed by the sub-function itself, with null at unused index 0. Each
    // bounds test before indexing keeps a larger value from reading past its array.
    switch (service) {
    case 0x10: {
        static constexpr const char* Sessions[] = {nullptr, "defaultSession", "programmingSession",
                                                   "extendedDiagnosticSession", "safetySystemDiagnosticSession"};
        return subFunction < 5 ? Sessions[subFunction] : nullptr;
    }
    case 0x11: {
        static constexpr const char* Resets[] = {nullptr, "hardReset", "keyOffOnReset", "softReset",
                                                 "enableRapidPowerShutDown", "disableRapidPowerShutDown"};
        return subFunction < 6 ? Resets[subFunction] : nullptr;
    }
    case 0x19: {
        static constexpr Named Reports[] = {
            {0x01, "reportNumberOfDTCByStatusMask"},   {0x02, "reportDTCByStatusMask"},
            {0x03, "reportDTCSnapshotIdentification"}, {0x04, "reportDTCSnapshotRecordByDTCNumber"},
            {0x06, "reportDTCExtDataRecordByDTCNumber"}, {0x0A, "reportSupportedDTC"},
        };
        return Find(Reports, subFunction);
    }
    case 0x27:
        // Odd SecurityAccess levels request a seed and even ones send the key: 0x01 is
        // requestSeed, 0x02 sendKey, and 0x00 has no name.
        return subFunction == 0 ? nullptr : (subFunction % 2 ? "requestSeed" : "sendKey");
    case 0x28: {
        static constexpr const char* Controls[] = {"enableRxAndTx", "enableRxAndDisableTx", "disableRxAndEnableTx",
                                                   "disableRxAndTx"};
        return subFunction < 4 ? Controls[subFunction] : nullptr;
    }
    case 0x31: {
        static constexpr const char* Routines[] = {nullptr, "startRoutine", "stopRoutine", "requestRoutineResults"};
        return subFunction < 4 ? Routines[subFunction] : nullptr;
    }
    case 0x3E:
        // TesterPresent names only sub-function 0.
        return subFunction == 0 ? "zeroSubFunction" : nullptr;
    case 0x85:
        return subFunction == 1 ? "on" : subFunction == 2 ? "off" : nullptr;
    default:
        return nullptr;
    }
}

// Services whose first parameter byte is a sub-function. 0x86 and 0x87 have no names in
// SubFunctionName, so theirs show as "subFunction" and the hex byte.
bool HasSubFunction(uint8_t service)
{
    switch (service) {
    case 0x10:
    case 0x11:
    case 0x19:
    case 0x27:
    case 0x28:
    case 0x31:
    case 0x3E:
    case 0x85:
    case 0x86:
    case 0x87:
        return true;
    default:
        return false;
    }
}

std::string DataIdentifierText(uint16_t identifier)
{
    const char* name = UdsDataIdentifierName(identifier);
    // 0xF190 gives the hex word, a space and "VIN"; an unnamed identifier gives the hex word
    // alone.
    return name ? HexWord(identifier) + " " + name : HexWord(identifier);
}

std::string RequestText(uint8_t service, std::span<const uint8_t> rest, bool response)
{
    // For a service with a sub-function, nothing after the sub-function is read except
    // RoutineControl's routine identifier.
    if (HasSubFunction(service) && !rest.empty()) {
        // Bit 7, the suppress-positive-response flag, is masked off before the lookup, so 0x81
        // looks up 0x01.
        const uint8_t subFunction = rest[0] & 0x7F;
        const char* name = SubFunctionName(service, subFunction);
        std::string text = name ? std::string(name) : "subFunction " + HexByteText(subFunction);
        // The routine identifier is bytes 1 and 2, big-endian: rest 01 FF 00 gives startRoutine
        // and routine FF00.
        if (service == 0x31 && rest.size() >= 3)
            text += " routine " + HexWord(static_cast<uint16_t>(rest[1] << 8 | rest[2]));
        // The flag is noted only on requests.
        if (!response && (rest[0] & 0x80))
            text += " (suppressPosRspMsgIndicationBit)";
        return text;
    }
    // ReadDataByIdentifier, WriteDataByIdentifier and InputOutputControlByIdentifier begin with a
    // two-byte big-endian data identifier.
    if ((service == 0x22 || service == 0x2E || service == 0x2F) && rest.size() >= 2) {
        const uint16_t identifier = static_cast<uint16_t>(rest[0] << 8 | rest[1]);
        std::string text = DataIdentifierText(identifier);
        const auto value = rest.subspan(2);
        // A request to read names identifiers only; the others carry one value each.
        if (service == 0x22 && !response) {
            // Rest F1 90 F1 8C lists both identifiers; a trailing odd byte is skipped, since at +
            // 1 must lie inside rest.
            for (std::size_t at = 2; at + 1 < rest.size(); at += 2)
                text += ", " + DataIdentifierText(static_cast<uint16_t>(rest[at] << 8 | rest[at + 1]));
            return text;
        }
        // For responses and writes, everything after the identifier goes to ValueText as one
        // value.
        if (!value.empty())
            text += " = " + ValueText(value);
        return text;
    }
    // Other services, or too short a rest, give no decoded text.
    return {};
}

} // namespace

const char* UdsServiceName(uint8_t serviceIdentifier)
{
    return Find(Services, serviceIdentifier);
}

const char* UdsResponseCodeName(uint8_t code)
{
    return Find(ResponseCodes, code);
}

const char* UdsDataIdentifierName(uint16_t identifier)
{
    return Find(DataIdentifiers, identifier);
}

bool NameUds(TransportMessage& message)
{
    const std::span<const uint8_t> payload = message.payload;
    if (payload.empty())
        return false;
    const uint8_t first = payload[0];
    // A negative response counts as UDS only when its second byte names a known service. The code
    // byte is optional, and an unlisted code shows as hex alone.
    if (first == UdsNegativeResponse) {
        if (payload.size() < 2 || !UdsServiceName(payload[1]))
            return false;
        message.protocol = TransportProtocol::Uds;
        message.name = std::string(UdsServiceName(payload[1])) + " NRC";
        if (payload.size() >= 3) {
            const char* code = UdsResponseCodeName(payload[2]);
            message.decoded = code ? std::string(code) + " (" + HexByteText(payload[2]) + ")" : HexByteText(payload[2]);
        }
        return true;
    }
    // A first byte that names a service once the positive-response offset is taken off is read as
    // a response; otherwise the byte itself must name a service.
    const bool response = first >= UdsPositiveResponseOffset && UdsServiceName(first - UdsPositiveResponseOffset);
    const uint8_t service = response ? static_cast<uint8_t>(first - UdsPositiveResponseOffset) : first;
    const char* name = UdsServiceName(service);
    if (!name)
        return false;
    message.protocol = TransportProtocol::Uds;
    message.name = response ? std::string(name) + " response" : std::string(name);
    message.decoded = RequestText(service, payload.subspan(1), response);
    return true;
}

std::optional<uint8_t> PendingService(const TransportMessage& message)
{
    // Only a message that NameUds already marked Uds qualifies, and its payload needs the service
    // byte and the code byte. The service returned is the one the pending answer is for.
    if (message.protocol == TransportProtocol::Uds && message.payload.size() >= 3 &&
        message.payload[0] == UdsNegativeResponse && message.payload[2] == UdsResponsePending)
        return message.payload[1];
    return std::nullopt;
}

} // namespace canrx
