// UDS and OBD-II read from reassembled ISO-TP payloads: names, sub-functions, data
// identifiers, negative responses, parameters with their formulas, trouble codes.

#include "ProtocolTestSupport.h"
#include "protocols/ObdServices.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Bus;

// One naming case: the payload is sent as ISO-TP frames on the identifier. The single message that
// comes out must carry the protocol, name and decoded text, and the label names the test instance.
struct NamingCase {
    const char* label;
    uint32_t identifier;
    std::vector<uint8_t> payload;
    TransportProtocol protocol;
    const char* name;
    const char* decoded;
};

class DiagnosticNamingTest : public testing::TestWithParam<NamingCase> {};

TEST_P(DiagnosticNamingTest, NamesAndDecodes)
{
    const NamingCase& c = GetParam();
    MessageAssembler assembler;
    Bus bus(assembler);
    IsoTpSending sending;
    sending.identifier = c.identifier;
    // The flow control identifier is the partner eight away: 0x7E0 pairs with 0x7E8, 0x7E8 with
    // 0x7E0, and 0x7DF gets 0x7E7.
    sending.flowControlIdentifier = c.identifier < 0x7E8 ? c.identifier + 8 : c.identifier - 8;
    bus.Send(IsoTpFrames(c.payload, sending));
    const auto messages = bus.Finish();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].protocol, c.protocol);
    EXPECT_EQ(messages[0].name, c.name);
    EXPECT_EQ(messages[0].decoded, c.decoded);
}

// Appends the 17 characters of the test VIN after the given prefix bytes.
std::vector<uint8_t> Vin(uint8_t first, std::vector<uint8_t> before)
{
    (void)first;
    const std::string vin = "WDB1234567F890123";
    before.insert(before.end(), vin.begin(), vin.end());
    return before;
}

// A positive response uses the request service plus 0x40 (0x10 gives 0x50, 0x22 gives 0x62, 0x01
// gives 0x41). 0x7F starts a negative response carrying service and code, and 0x3E with 0x80 sets
// the suppress bit over sub-function zero. OBD values follow the usual formulas: 1A F8 is 6904,
// divided by 4 gives 1726 rpm, and 7B is 123, minus 40 gives 83 °C. A payload with an unknown
// service stays plain IsoTp with empty name and text.
INSTANTIATE_TEST_SUITE_P(
    Services, DiagnosticNamingTest,
    testing::Values(
        NamingCase{"SessionRequest", 0x7E0, {0x10, 0x03}, TransportProtocol::Uds, "DiagnosticSessionControl", "extendedDiagnosticSession"},
        NamingCase{"SessionResponse", 0x7E8, {0x50, 0x03, 0x00, 0x32, 0x01, 0xF4}, TransportProtocol::Uds,
                   "DiagnosticSessionControl response", "extendedDiagnosticSession"},
        NamingCase{"TesterPresentSuppressed", 0x7E0, {0x3E, 0x80}, TransportProtocol::Uds, "TesterPresent",
                   "zeroSubFunction (suppressPosRspMsgIndicationBit)"},
        NamingCase{"SeedRequest", 0x7E0, {0x27, 0x01}, TransportProtocol::Uds, "SecurityAccess", "requestSeed"},
        NamingCase{"Routine", 0x7E0, {0x31, 0x01, 0xFF, 0x00}, TransportProtocol::Uds, "RoutineControl", "startRoutine routine FF00"},
        NamingCase{"ReadVinRequest", 0x7E0, {0x22, 0xF1, 0x90}, TransportProtocol::Uds, "ReadDataByIdentifier", "F190 VIN"},
        NamingCase{"ReadTwoRequest", 0x7E0, {0x22, 0xF1, 0x90, 0xF1, 0x8C}, TransportProtocol::Uds, "ReadDataByIdentifier",
                   "F190 VIN, F18C ECUSerialNumber"},
        NamingCase{"ReadVinResponse", 0x7E8, Vin(0, {0x62, 0xF1, 0x90}), TransportProtocol::Uds,
                   "ReadDataByIdentifier response", "F190 VIN = \"WDB1234567F890123\""},
        NamingCase{"ReadBinaryResponse", 0x7E8, {0x62, 0x12, 0x34, 0x00, 0x9A}, TransportProtocol::Uds,
                   "ReadDataByIdentifier response", "1234 = 00 9A"},
        NamingCase{"Negative", 0x7E8, {0x7F, 0x22, 0x31}, TransportProtocol::Uds, "ReadDataByIdentifier NRC",
                   "requestOutOfRange (31)"},
        NamingCase{"NegativeUnknownCode", 0x7E8, {0x7F, 0x22, 0xEE}, TransportProtocol::Uds, "ReadDataByIdentifier NRC", "EE"},
        NamingCase{"NoService", 0x7E8, {0xA5, 0x01}, TransportProtocol::IsoTp, "", ""},
        NamingCase{"ObdEngineSpeedRequest", 0x7DF, {0x01, 0x0C}, TransportProtocol::Obd, "Show current data", "PID 0C engine speed"},
        NamingCase{"ObdEngineSpeed", 0x7E8, {0x41, 0x0C, 0x1A, 0xF8}, TransportProtocol::Obd, "Show current data response",
                   "PID 0C engine speed = 1726.00 rpm"},
        NamingCase{"ObdVehicleSpeed", 0x7E8, {0x41, 0x0D, 0x32}, TransportProtocol::Obd, "Show current data response",
                   "PID 0D vehicle speed = 50 km/h"},
        NamingCase{"ObdCoolant", 0x7E8, {0x41, 0x05, 0x7B}, TransportProtocol::Obd, "Show current data response",
                   "PID 05 engine coolant temperature = 83 °C"},
        NamingCase{"ObdSupported", 0x7E8, {0x41, 0x00, 0xBE, 0x1F, 0xA8, 0x13}, TransportProtocol::Obd,
                   "Show current data response", "PID 00 supported PIDs = BE 1F A8 13"},
        NamingCase{"ObdStoredCodes", 0x7E8, {0x43, 0x03, 0x01, 0x33, 0x41, 0x23, 0xC1, 0x00}, TransportProtocol::Obd,
                   "Show stored DTCs response", "3 DTC: P0133, C0123, U0100"},
        NamingCase{"ObdPermanentCodes", 0x7E8, {0x4A, 0x01, 0x81, 0x11}, TransportProtocol::Obd, "Show permanent DTCs response",
                   "1 DTC: B0111"},
        NamingCase{"ObdVin", 0x7E8, Vin(0, {0x49, 0x02, 0x01}), TransportProtocol::Obd, "Request vehicle information response",
                   "VIN = \"WDB1234567F890123\""},
        NamingCase{"ObdNegative", 0x7E8, {0x7F, 0x01, 0x12}, TransportProtocol::Obd, "Show current data NRC",
                   "subFunctionNotSupported (12)"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST(DiagnosticNamingTest, ResponsePendingJoinsTheAnswerItAnnounces)
{
    MessageAssembler assembler;
    Bus bus(assembler);
    IsoTpSending request;
    IsoTpSending response;
    response.identifier = 0x7E8;
    response.flowControlIdentifier = 0x7E0;
    // The request is one single frame (frame 1). The two 0x78 "response pending" answers (frames 2
    // and 3) are folded into the final positive response (frame 4), which counts them in its text
    // and lists all three frames.
    bus.Send(IsoTpFrames(std::vector<uint8_t>{0x31, 0x01, 0x02, 0x03}, request));
    bus.Send(IsoTpFrames(std::vector<uint8_t>{0x7F, 0x31, 0x78}, response));
    bus.Send(IsoTpFrames(std::vector<uint8_t>{0x7F, 0x31, 0x78}, response));
    bus.Send(IsoTpFrames(std::vector<uint8_t>{0x71, 0x01, 0x02, 0x03, 0x00}, response));
    const auto messages = bus.Finish();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].name, "RoutineControl response");
    EXPECT_EQ(messages[1].decoded, "startRoutine routine 0203 (after 2 x response pending)");
    EXPECT_EQ(messages[1].frames, (std::vector<uint32_t>{2, 3, 4}));
}

TEST(DiagnosticNamingTest, ResponsePendingWithoutItsAnswerShowsOnItsOwn)
{
    MessageAssembler assembler;
    Bus bus(assembler);
    IsoTpSending response;
    response.identifier = 0x7E8;
    bus.Send(IsoTpFrames(std::vector<uint8_t>{0x7F, 0x31, 0x78}, response));
    // With no answer after it, the pending response comes out alone once the wait and Expire close
    // it. It is decoded like any other negative response code.
    bus.Wait(6000000);
    assembler.Expire(bus.Now());
    const auto messages = assembler.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].decoded, "requestCorrectlyReceivedResponsePending (78)");
}

// The top two bits of the first byte pick the letter (00 P, 01 C, 10 B, 11 U) and the next two the
// first digit. The remaining twelve bits are three hex digits, so 0x9A is 10 01 1010 and gives B,
// 1, A, then BC.
TEST(ObdTroubleCodeTest, SystemLetterAndDigits)
{
    EXPECT_EQ(TroubleCodeText(0x01, 0x33), "P0133");
    EXPECT_EQ(TroubleCodeText(0x7F, 0xFF), "C3FFF");
    EXPECT_EQ(TroubleCodeText(0x9A, 0xBC), "B1ABC");
    EXPECT_EQ(TroubleCodeText(0xC1, 0x00), "U0100");
}

} // namespace
} // namespace canrx
