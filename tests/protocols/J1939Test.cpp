// J1939 on generated traffic: identifiers, single-frame groups, broadcast, connection and
// extended transport sessions, diagnostics and address claims, and failing sessions.

#include "ProtocolTestSupport.h"
#include "platform/Locale.h"
#include "protocols/J1939.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Bus;
using test::Counting;
using test::Raw;

// Priority is bits 26-28 (0x0CF00400 >> 26 = 3). A PDU format byte of 0xF0 or more keeps the next
// byte in the group and gives destination 0xFF. Below 0xF0, that byte is the destination and is
// zeroed in the group, so 0x18EA00F9 gives 0xEA00 to 0x00. Data page bits stay in the group:
// 0x19EF2233 gives 0x1EF00.
TEST(J1939IdentifierTest, ReadsPriorityGroupSourceAndDestination)
{
    struct Case {
        uint32_t identifier;
        uint8_t priority;
        uint32_t pgn;
        uint8_t source;
        uint8_t destination;
    };
    for (const Case& c : {Case{0x0CF00400, 3, 0xF004, 0x00, 0xFF}, Case{0x18FECA31, 6, 0xFECA, 0x31, 0xFF},
                          Case{0x18EA00F9, 6, 0xEA00, 0xF9, 0x00}, Case{0x1CECFF17, 7, 0xEC00, 0x17, 0xFF},
                          Case{0x19EF2233, 6, 0x1EF00, 0x33, 0x22}, Case{0x03FFFFFF, 0, 0x3FFFF, 0xFF, 0xFF}}) {
        const J1939Identifier fields = J1939Identifier::From(c.identifier);
        EXPECT_EQ(fields.priority, c.priority) << std::hex << c.identifier;
        EXPECT_EQ(fields.pgn, c.pgn) << std::hex << c.identifier;
        EXPECT_EQ(fields.source, c.source) << std::hex << c.identifier;
        EXPECT_EQ(fields.destination, c.destination) << std::hex << c.identifier;
        EXPECT_EQ(J1939IdentifierOf(c.priority, c.pgn, c.source, c.destination), c.identifier);
    }
}

// Finishing the assembler hands out sessions still open along with completed ones.
std::vector<TransportMessage> Assemble(const std::function<void(Bus&)>& traffic)
{
    MessageAssembler assembler;
    Bus bus(assembler);
    traffic(bus);
    return bus.Finish();
}

// The request's three data bytes are the asked-for group in little-endian order, 0x00FECA = 65226,
// which is named DM1. The unknown PDU2 group 0xFF12 is named by its number, 65298.
TEST(J1939SessionTest, SingleFrameGroupsAreMessagesNamedAndAddressed)
{
    const auto messages = Assemble([](Bus& bus) {
        bus.Send(Raw(0x0CF00400, {0xF0, 0x7D, 0x7D, 0x00, 0x1A, 0x00, 0x0F, 0x7D}, true));
        bus.Send(Raw(0x18EA00F9, {0xCA, 0xFE, 0x00}, true));
        bus.Send(Raw(0x18FF1234, {1, 2}, true));
    });
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].name, "EEC1");
    EXPECT_EQ(messages[0].source, "00");
    EXPECT_EQ(messages[0].target, "FF");
    EXPECT_EQ(messages[1].name, "RQST");
    EXPECT_EQ(messages[1].target, "00");
    EXPECT_EQ(messages[1].decoded, "PGN 65226 DM1");
    EXPECT_EQ(messages[2].name, "PGN 65298");
}

// Each case names the test, sets the payload size, builds the frames from that payload and gives
// the target the message must report.
struct SessionCase {
    const char* name;
    std::size_t bytes;
    std::function<std::vector<SynthFrame>(std::span<const uint8_t>)> frames;
    const char* target;
};

class J1939TransportTest : public testing::TestWithParam<SessionCase> {};

TEST_P(J1939TransportTest, ReassemblesTheGroupFromAllItsFrames)
{
    const SessionCase& c = GetParam();
    // Bytes 3, 10, 17, … step by 7 and wrap at 256, so a misplaced packet shows.
    const std::vector<uint8_t> payload = Counting(c.bytes, 3);
    const auto frames = c.frames(payload);
    const auto messages = Assemble([&](Bus& bus) { bus.Send(frames); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].errorText, "");
    EXPECT_EQ(messages[0].payload, payload);
    // 0xFF00 is 65280, and the sender 0x17 prints as "17".
    EXPECT_EQ(messages[0].name, "PGN 65280");
    EXPECT_EQ(messages[0].source, "17");
    EXPECT_EQ(messages[0].target, c.target);
    EXPECT_EQ(messages[0].frames.size(), frames.size());
}

// 1785 bytes is 255 packets of 7, the broadcast maximum; 5000 bytes needs the extended transport.
INSTANTIATE_TEST_SUITE_P(
    Sessions, J1939TransportTest,
    testing::Values(
        SessionCase{"Broadcast", 20, [](auto p) { return J1939BroadcastFrames(p, 0xFF00, 0x17); }, "FF"},
        SessionCase{"BroadcastLongest", 1785, [](auto p) { return J1939BroadcastFrames(p, 0xFF00, 0x17); }, "FF"},
        SessionCase{"Connection", 100, [](auto p) { return J1939ConnectionFrames(p, 0xFF00, 0x17, 0x21, 4); }, "21"},
        SessionCase{"Extended", 5000, [](auto p) { return J1939ExtendedFrames(p, 0xFF00, 0x17, 0x21); }, "21"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Lamps take two bits each from the top of 0x44: MIL 01, RSL 00, AWL 01, PL 00. In each four-byte
// code the SPN is two bytes little-endian plus the top three bits of the third, so 0x9C + 0xF0·256
// + 7·65536 = 520348. FMI is 0xE4 & 0x1F = 4 and OC is 0x85 & 0x7F = 5.
TEST(J1939DiagnosticsTest, ActiveTroubleCodesWithLampStates)
{
    const std::vector<uint8_t> dm1{0x44, 0xFF, 0x64, 0x00, 0x01, 0x03, 0x9C, 0xF0, 0xE4, 0x85};
    const auto messages = Assemble([&](Bus& bus) { bus.Send(J1939BroadcastFrames(dm1, 0xFECA, 0x00)); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].name, "DM1");
    EXPECT_EQ(messages[0].decoded, "MIL on, RSL off, AWL on, PL off; SPN 100 FMI 1 OC 3; SPN 520348 FMI 4 OC 5");
}

// Zero code bytes add no code. The claim's name is little-endian: identity is 0x45, 0x23 and the
// low five bits of 0x61. Manufacturer is the top three bits of 0x61 plus 0x24·8 = 0x123.
TEST(J1939DiagnosticsTest, SingleFrameDm1WithoutCodesAndAddressClaim)
{
    const auto messages = Assemble([](Bus& bus) {
        bus.Send(Raw(0x18FECA00, {0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}, true));
        // identity 0x12345, manufacturer 0x123, ECU instance 1, function instance 2,
        // function 0 (engine), vehicle system 0x10, industry group 1, arbitrary capable
        bus.Send(Raw(0x18EEFF00, {0x45, 0x23, 0x61, 0x24, 0x11, 0x00, 0x20, 0x90}, true));
    });
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].decoded, "MIL off, RSL off, AWL off, PL off");
    EXPECT_EQ(messages[1].name, "AC");
    EXPECT_EQ(messages[1].decoded,
              "identity 74565, manufacturer 291, ECU instance 1, function instance 2, function 0, vehicle system 16, "
              "vehicle system instance 0, industry group 1, arbitrary address yes");
}

// Four frames bring 21 of 1785 bytes. With no later frame to move the clock, Wait and
// Expire(Now()) end the session by timeout.
TEST(J1939ErrorTest, BroadcastAnnouncingMorePacketsThanComeTimesOut)
{
    auto frames = J1939BroadcastFrames(Counting(1785), 0xFECA, 0x00);
    frames.resize(4);
    MessageAssembler assembler;
    Bus bus(assembler);
    bus.Send(frames);
    bus.Wait(1300000);
    assembler.Expire(bus.Now());
    const auto messages = assembler.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].error, TransportError::Timeout);
    EXPECT_EQ(messages[0].errorText, "21 of 1785 bytes came before the frames stopped (timeout)");
}

// After two packets, the receiver 0x21 sends 0xFF (abort) with reason 0x03, shown as timeout; the
// abort is the fifth listed frame.
TEST(J1939ErrorTest, AbortEndsTheConnectionWithItsReason)
{
    auto frames = J1939ConnectionFrames(Counting(50), 0xFF00, 0x17, 0x21, 2);
    frames.resize(4);  // RTS CTS DT DT
    frames.push_back(Raw(J1939IdentifierOf(7, 0xEC00, 0x21, 0x17), {0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00}, true));
    const auto messages = Assemble([&](Bus& bus) { bus.Send(frames); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].error, TransportError::Aborted);
    EXPECT_EQ(messages[0].errorText, "connection aborted: timeout");
    EXPECT_EQ(messages[0].frames.size(), 5u);
}

// 50 bytes take eight packets, the last holding one byte, so 49 arrive before the closing frame.
TEST(J1939ErrorTest, AnEndOfMessageBeforeTheLastPacketLeavesTheMessageIncomplete)
{
    auto frames = J1939ConnectionFrames(Counting(50), 0xFF00, 0x17, 0x21, 2);
    frames.erase(frames.end() - 2);  // the last data packet, before the end of message
    const auto messages = Assemble([&](Bus& bus) { bus.Send(frames); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].error, TransportError::MissingFrames);
    EXPECT_EQ(messages[0].errorText, "49 of 50 bytes came before the message ended (frames missing)");
}

// Both use the same group and size, so only the source address separates the sessions; a completes
// first because its last packet goes first.
TEST(J1939ErrorTest, InterleavedBroadcastsOfSeveralSendersStayApart)
{
    const auto a = J1939BroadcastFrames(Counting(30, 1), 0xFECA, 0x00);
    const auto b = J1939BroadcastFrames(Counting(30, 2), 0xFECA, 0x03);
    const auto messages = Assemble([&](Bus& bus) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            bus.Send(a[i]);
            bus.Send(b[i]);
        }
    });
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].payload, Counting(30, 1));
    EXPECT_EQ(messages[1].payload, Counting(30, 2));
}

// frames[0] is the announcement, so packets 2 and 3 swap; each still lands by its sequence number.
// Resent packet 1 finds no open session and becomes its own message.
TEST(J1939ErrorTest, PacketsOutOfOrderOrWithoutSessionAreErrors)
{
    auto frames = J1939BroadcastFrames(Counting(30), 0xFECA, 0x00);
    std::swap(frames[2], frames[3]);
    const auto messages = Assemble([&](Bus& bus) {
        bus.Send(frames);
        bus.Send(frames[1]);  // a data packet after the session ended
    });
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].error, TransportError::SequenceError);
    EXPECT_EQ(messages[0].payload, Counting(30)) << "packets land at their own place";
    EXPECT_EQ(messages[1].error, TransportError::UnexpectedFrame);
}

// Size is little-endian, 0x10000000 = 268435456 bytes, with group 0x00FF00; the data packet on
// 0xC700 makes no second message.
TEST(J1939ErrorTest, ExtendedSessionAboveTheLimitIsRefused)
{
    const std::vector<uint8_t> rts{20, 0x00, 0x00, 0x00, 0x10, 0x00, 0xFF, 0x00};  // 256 MB
    const auto messages = Assemble([&](Bus& bus) {
        bus.Send(Raw(J1939IdentifierOf(7, 0xC800, 0x17, 0x21), rts, true));
        bus.Send(Raw(J1939IdentifierOf(7, 0xC700, 0x17, 0x21), {1, 1, 2, 3, 4, 5, 6, 7}, true));
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].error, TransportError::TooLong);
    EXPECT_TRUE(messages[0].payload.empty());
}

// Groups are named from a DBC file: the messages it flags as J1939 parameter groups, or,
// in a file that flags none, every message with a 29-bit identifier.
struct NamingCase {
    const char* name;
    std::string attributes;
    std::vector<std::string> names;
};

class J1939NamingTest : public testing::TestWithParam<NamingCase> {};

TEST_P(J1939NamingTest, NamesGroupsByTheDbcWithTheirSender)
{
    // Bit 31 marks a 29-bit identifier: 2364539904 is 0x8CF00400. VFrameFormat 1 is ExtendedCAN
    // and 3 is J1939PG.
    const std::string dbc = "BU_: Ecu\n"
                            "BO_ 2364539904 EEC1: 8 Ecu\n"   // 0x0CF00400
                            "BO_ 2566852608 Prop: 8 Ecu\n"   // 0x18FF1000
                            "BO_ 2348810243 TSC1: 8 Ecu\n"   // 0x0C000003, PDU1
                            "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n" +
                            GetParam().attributes;
    const FixedLocaleFormat locale('.');
    SymbolDatabase symbols(locale);
    SymbolFileSideData side;
    ASSERT_TRUE(ReadDbcText(dbc, symbols, side).Ok());
    MessageAssembler assembler;
    assembler.SetSymbols(&symbols);
    Bus bus(assembler);
    // No sent identifier equals a DBC one, since each differs in priority, source or destination.
    // Names therefore come by group (0xF004, 0xFF10 and 0, with TSC1's destination byte cleared),
    // with the sender in parentheses.
    bus.Send(Raw(0x18F00417, {1, 2, 3, 4, 5, 6, 7, 8}, true));
    bus.Send(Raw(0x18FF1005, {1, 2, 3, 4, 5, 6, 7, 8}, true));
    bus.Send(Raw(0x0C002A03, {1, 2, 3, 4, 5, 6, 7, 8}, true));
    std::vector<std::string> names;
    for (const TransportMessage& message : bus.Finish())
        names.push_back(message.name);
    EXPECT_EQ(names, GetParam().names);
}

// Prop marked ExtendedCAN loses its name. With only EEC1 flagged J1939PG, Prop and TSC1 show their
// numbers, 65296 = 0xFF10 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, J1939NamingTest,
    testing::Values(
        NamingCase{"NoJ1939Attribute", "", {"EEC1 (17)", "Prop (05)", "TSC1 (03)"}},
        NamingCase{"J1939Network",
                   "BA_ \"ProtocolType\" \"J1939\";\nBA_ \"VFrameFormat\" BO_ 2566852608 1;\n",
                   {"EEC1 (17)", "PGN 65296", "TSC1 (03)"}},
        NamingCase{"OneFlaggedGroup", "BA_ \"VFrameFormat\" BO_ 2364539904 3;\n", {"EEC1 (17)", "PGN 65296", "PGN 0"}}),
    [](const testing::TestParamInfo<NamingCase>& param) { return param.param.name; });

} // namespace
} // namespace canrx
