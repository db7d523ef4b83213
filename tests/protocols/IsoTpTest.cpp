// ISO-TP reassembly on generated sessions: each addressing mode, classic and CAN FD, and
// the ways a session goes wrong.

#include "ProtocolTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Bus;
using test::Counting;
using test::Raw;

// One addressing case: how the frames are sent, which identifier pairs are declared to the
// assembler, the payload size, and the source and target texts the message must report.
struct AddressingCase {
    const char* name;
    IsoTpSending sending;
    std::vector<DeclaredPair> declared;
    std::size_t payloadBytes;
    const char* source;
    const char* target;
};

// These small builders copy an IsoTpSending and change one aspect, so a case reads as nested calls
// such as Blocks(Sending(...), 2).
IsoTpSending Sending(uint32_t identifier, bool extended, std::optional<uint32_t> flowControl)
{
    IsoTpSending sending;
    sending.identifier = identifier;
    sending.extended = extended;
    sending.flowControlIdentifier = flowControl;
    return sending;
}

IsoTpSending WithAddress(IsoTpSending sending, uint8_t address, uint8_t flowControlAddress)
{
    sending.addressByte = address;
    sending.flowControlAddress = flowControlAddress;
    return sending;
}

IsoTpSending Fd(IsoTpSending sending, std::size_t frameBytes)
{
    sending.fd = true;
    sending.frameBytes = frameBytes;
    return sending;
}

IsoTpSending Blocks(IsoTpSending sending, uint8_t blockSize)
{
    sending.blockSize = blockSize;
    return sending;
}

class IsoTpAddressingTest : public testing::TestWithParam<AddressingCase> {};

TEST_P(IsoTpAddressingTest, ReassemblesThePayloadFromAllItsFrames)
{
    const AddressingCase& c = GetParam();
    AssemblerOptions options;
    options.j1939 = false;
    options.declaredPairs = c.declared;
    MessageAssembler assembler(options);
    Bus bus(assembler);
    // A generated payload of the case's size, which the reassembled message must match byte for
    // byte and in length.
    const std::vector<uint8_t> payload = Counting(c.payloadBytes, 0x31);
    const std::vector<SynthFrame> frames = IsoTpFrames(payload, c.sending);
    bus.Send(frames);
    const std::vector<TransportMessage> messages = bus.Finish();

    ASSERT_EQ(messages.size(), 1u);
    const TransportMessage& message = messages[0];
    EXPECT_EQ(message.errorText, "");
    EXPECT_EQ(message.payload, payload);
    EXPECT_EQ(message.length, payload.size());
    EXPECT_EQ(message.source, c.source);
    EXPECT_EQ(message.target, c.target);
    EXPECT_EQ(message.identifier, c.sending.identifier);
    // Frames are numbered from 1 in the order the bus sent them. A message built from every frame,
    // flow control included, therefore lists 1 to n.
    std::vector<uint32_t> numbers(frames.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<uint32_t>(i + 1);
    EXPECT_EQ(message.frames, numbers) << "every frame, flow control included, in arrival order";
}

// A declared pair of the 11-bit identifiers 0x6F1 and 0x612 with its last flag set, used by the
// cases that put an address byte before the ISO-TP data.
const DeclaredPair ExtendedPair{0x6F1, false, 0x612, false, true};

// The sizes sit at format limits. 7 bytes is the most a classic single frame holds, 4095 the most
// a 12-bit first-frame length announces, and 5000 and 10000 need the 32-bit length. On CAN FD, 40
// bytes still go in one single frame with the escaped length. With 29-bit fixed addressing the low
// two bytes are target then source, so 0x18DAF110 goes from 10 to F1. A functional request on
// 0x7DF without flow control reports the target range 7E8-7EF.
INSTANTIATE_TEST_SUITE_P(
    Modes, IsoTpAddressingTest,
    testing::Values(
        AddressingCase{"NormalSingle", Sending(0x7E0, false, 0x7E8), {}, 3, "7E0", "7E8"},
        AddressingCase{"NormalSeven", Sending(0x7E8, false, 0x7E0), {}, 7, "7E8", "7E0"},
        AddressingCase{"NormalMulti", Sending(0x7E8, false, 0x7E0), {}, 20, "7E8", "7E0"},
        AddressingCase{"NormalLongest12Bit", Sending(0x7E3, false, 0x7EB), {}, 4095, "7E3", "7EB"},
        AddressingCase{"NormalBlocks", Blocks(Sending(0x7E8, false, 0x7E0), 2), {}, 100, "7E8", "7E0"},
        AddressingCase{"Functional", Sending(0x7DF, false, std::nullopt), {}, 2, "7DF", "7E8-7EF"},
        AddressingCase{"NormalFixed", Sending(0x18DAF110, true, 0x18DA10F1), {}, 40, "10", "F1"},
        AddressingCase{"NormalFixedFunctional", Sending(0x18DB33F1, true, std::nullopt), {}, 2, "F1", "33"},
        AddressingCase{"MixedFixed", WithAddress(Sending(0x18CEF110, true, 0x18CE10F1), 0x05, 0x05), {}, 30, "10", "F1"},
        AddressingCase{"ExtendedDeclared", WithAddress(Sending(0x6F1, false, 0x612), 0x12, 0xF1), {ExtendedPair}, 25, "6F1", "12"},
        AddressingCase{"ExtendedDeclaredSingle", WithAddress(Sending(0x6F1, false, 0x612), 0x12, 0xF1), {ExtendedPair}, 6, "6F1", "12"},
        AddressingCase{"Declared29Bit", Sending(0x1234567, true, 0x1234568),
                       {DeclaredPair{0x1234567, true, 0x1234568, true, false}}, 50, "01234567", "01234568"},
        AddressingCase{"FdEscapeSingle", Fd(Sending(0x7E8, false, 0x7E0), 64), {}, 40, "7E8", "7E0"},
        AddressingCase{"FdMulti", Fd(Sending(0x7E8, false, 0x7E0), 64), {}, 300, "7E8", "7E0"},
        AddressingCase{"FdBeyond4095", Fd(Sending(0x7E8, false, 0x7E0), 64), {}, 10000, "7E8", "7E0"},
        AddressingCase{"Classic32BitLength", Sending(0x7E8, false, 0x7E0), {}, 5000, "7E8", "7E0"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Outcome wraps the messages. Assemble runs the given traffic through a fresh assembler and
// returns what Finish yields, so each test starts with no open sessions.
struct Outcome {
    std::vector<TransportMessage> messages;
};

Outcome Assemble(const std::function<void(Bus&)>& traffic, AssemblerOptions options = {})
{
    MessageAssembler assembler(options);
    Bus bus(assembler);
    traffic(bus);
    return {bus.Finish()};
}

// Builds a multi-frame session on the identifier, with its flow control on the identifier minus 8.
// A classic first frame carries 6 bytes and each consecutive frame 7, so 30 bytes become a first
// frame, a flow control and four consecutive frames.
std::vector<SynthFrame> Multi(std::size_t bytes, uint32_t identifier = 0x7E8)
{
    return IsoTpFrames(Counting(bytes), Sending(identifier, false, identifier - 8));
}

TEST(IsoTpErrorTest, ConsecutiveFrameOutOfOrderMarksTheMessageAndKeepsAllItsFrames)
{
    auto frames = Multi(30);  // FF, FC, CF1..CF4
    // Swapping indices 3 and 4 exchanges CF2 and CF3, so sequence number 3 arrives where 2 is due;
    // the message still keeps all six frames.
    std::swap(frames[3], frames[4]);
    const auto outcome = Assemble([&](Bus& bus) { bus.Send(frames); });
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].error, TransportError::SequenceError);
    EXPECT_EQ(outcome.messages[0].errorText, "sequence number 3 came where 2 was due");
    EXPECT_EQ(outcome.messages[0].frames.size(), frames.size());
}

TEST(IsoTpErrorTest, ANewFirstFrameEndsTheOpenMessageAsIncomplete)
{
    auto first = Multi(30);
    // The first frame's 6 bytes and CF1's 7 make 13 of the 30 announced bytes. The next first
    // frame on the same identifier then closes the session.
    first.resize(3);  // FF, FC, CF1
    const auto second = Multi(10);
    const auto outcome = Assemble([&](Bus& bus) {
        bus.Send(first);
        bus.Send(second);
    });
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0].error, TransportError::MissingFrames);
    EXPECT_EQ(outcome.messages[0].errorText, "13 of 30 bytes came before the message ended (frames missing)");
    EXPECT_EQ(outcome.messages[0].payload, std::vector<uint8_t>(Counting(13)));
    EXPECT_FALSE(outcome.messages[1].IsError());
}

TEST(IsoTpErrorTest, FirstFrameWithoutConsecutiveFramesTimesOut)
{
    auto frames = Multi(30);
    // Only the first frame and flow control are sent. After waiting 900000 the session is still
    // open; after 200000 more it expires as a timeout holding frames 1 and 2.
    frames.resize(2);
    MessageAssembler assembler;
    Bus bus(assembler);
    bus.Send(frames);
    bus.Wait(900000);
    assembler.Expire(bus.Now());
    EXPECT_FALSE(assembler.HasMessages()) << "within the timeout";
    bus.Wait(200000);
    assembler.Expire(bus.Now());
    const auto messages = assembler.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].error, TransportError::Timeout);
    EXPECT_EQ(messages[0].frames, (std::vector<uint32_t>{1, 2}));
}

TEST(IsoTpErrorTest, LateConsecutiveFrameEndsTheMessageAndShowsOnItsOwn)
{
    // Twenty bytes split as 6 + 7 + 7. The wait before the last consecutive frame times out the
    // session, so that frame finds nothing open and is reported alone.
    const auto frames = Multi(20);  // FF FC CF CF
    const auto outcome = Assemble([&](Bus& bus) {
        bus.Send(frames[0]);
        bus.Send(frames[1]);
        bus.Send(frames[2]);
        bus.Wait(2000000);
        bus.Send(frames[3]);
    });
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0].error, TransportError::Timeout);
    EXPECT_EQ(outcome.messages[1].error, TransportError::UnexpectedFrame);
}

TEST(IsoTpErrorTest, StrayConsecutiveFramesMakeOneErrorMessage)
{
    // 40 bytes give a first frame, a flow control and five consecutive frames. Sending only the
    // five consecutive frames yields one error message holding all five, and the single frame sent
    // after them is read normally.
    const auto frames = Multi(40);
    const auto outcome = Assemble([&](Bus& bus) {
        for (std::size_t i = 2; i < frames.size(); ++i)
            bus.Send(frames[i]);
        bus.Send(IsoTpFrames(Counting(3), Sending(0x7E8, false, 0x7E0)));
    });
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0].error, TransportError::UnexpectedFrame);
    EXPECT_EQ(outcome.messages[0].frames.size(), frames.size() - 2);
    EXPECT_EQ(outcome.messages[0].errorText, "data frames without the start of a message");
    EXPECT_FALSE(outcome.messages[1].IsError());
}

TEST(IsoTpErrorTest, FlowControlOverflowEndsTheMessageWithTheReason)
{
    const auto outcome = Assemble([&](Bus& bus) {
        bus.Send(Multi(100)[0]);
        // 0x32 on the flow control identifier is a flow control with status 2, overflow, which
        // ends the session at frame 2.
        bus.Send(Raw(0x7E0, {0x32, 0, 0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}));
    });
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].error, TransportError::Overflow);
    EXPECT_EQ(outcome.messages[0].frames, (std::vector<uint32_t>{1, 2}));
}

TEST(IsoTpErrorTest, FirstFrameClaimingFourGigabytesIsRefusedWithoutKeepingData)
{
    const auto outcome = Assemble([&](Bus& bus) {
        // A zero 12-bit length in a first frame means a 32-bit length follows, here 0xFFFFFFFF.
        // The message is refused as TooLong with no payload kept. All 40 frames stay attached to
        // it: the first frame plus 39 consecutive ones with wrapping sequence numbers.
        bus.Send(Raw(0x7E8, {0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02}));
        for (uint8_t i = 1; i < 40; ++i)
            bus.Send(Raw(0x7E8, {static_cast<uint8_t>(0x20 | (i & 0x0F)), 1, 2, 3, 4, 5, 6, 7}));
    });
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].error, TransportError::TooLong);
    EXPECT_EQ(outcome.messages[0].length, 0xFFFFFFFFu);
    EXPECT_TRUE(outcome.messages[0].payload.empty());
    EXPECT_EQ(outcome.messages[0].frames.size(), 40u);
}

TEST(IsoTpErrorTest, LengthsThatLieAreErrorsWithWhatTheFrameHeld)
{
    const auto outcome = Assemble([&](Bus& bus) {
        bus.Send(Raw(0x7E8, {0x07, 0x62, 0xF1}));        // seven announced, two present
        bus.Send(Raw(0x7E8, {0x00, 0x62, 0xF1, 0x90}));  // zero length, classic frame
        bus.Send(Raw(0x7E8, {0x10, 0x03, 1, 2, 3, 4, 5, 6}));  // first frame of what fits a single one
    });
    // Each bad frame becomes its own BadLength message. The first frame announcing 3 bytes keeps
    // only those 3 of the 6 it carries.
    ASSERT_EQ(outcome.messages.size(), 3u);
    for (const TransportMessage& message : outcome.messages)
        EXPECT_EQ(message.error, TransportError::BadLength) << message.errorText;
    // Each says what is wrong with its frame.
    EXPECT_EQ(outcome.messages[0].errorText, "a single frame says 7 data bytes but holds 2");
    EXPECT_EQ(outcome.messages[1].errorText, "a single frame says 0 data bytes; it must hold at least one");
    EXPECT_EQ(outcome.messages[2].errorText, "a first frame announces 3 bytes, which a single frame carries");
    EXPECT_EQ(outcome.messages[0].payload, (std::vector<uint8_t>{0x62, 0xF1}));
    EXPECT_EQ(outcome.messages[2].payload, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(IsoTpErrorTest, InterleavedSessionsOnSeveralIdentifiersStayApart)
{
    // Frames of the sessions on 0x7E8 and 0x7E9 alternate one by one, and both must come out whole
    // with the same payload.
    const auto a = Multi(30, 0x7E8);
    const auto b = Multi(30, 0x7E9);
    const auto outcome = Assemble([&](Bus& bus) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            bus.Send(a[i]);
            bus.Send(b[i]);
        }
    });
    ASSERT_EQ(outcome.messages.size(), 2u);
    for (const TransportMessage& message : outcome.messages) {
        EXPECT_FALSE(message.IsError()) << message.errorText;
        EXPECT_EQ(message.payload, Counting(30));
    }
}

TEST(IsoTpErrorTest, ChannelsKeepTheirSessionsApart)
{
    const auto frames = Multi(20);
    MessageAssembler assembler;
    Bus bus(assembler);
    for (const SynthFrame& frame : frames) {
        // The same frames sent on channels 1 and 2 form two complete messages, one per channel,
        // with no sequence error from their interleaving.
        bus.Send(frame, 1);
        bus.Send(frame, 2);
    }
    const auto messages = bus.Finish();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].channel, 1);
    EXPECT_EQ(messages[1].channel, 2);
    EXPECT_FALSE(messages[0].IsError());
    EXPECT_FALSE(messages[1].IsError());
}

TEST(IsoTpPairTest, OnlyConventionalOrDeclaredIdentifiersCarryIsoTp)
{
    AssemblerOptions options;
    options.j1939 = false;
    // Without a declared pair, 0x123 yields no message. Declaring "123:456" makes the same frame a
    // message targeting 456. Turning off conventional discovery with no declared pairs leaves even
    // 0x7E0 unread.
    const auto undeclared = Assemble([](Bus& bus) { bus.Send(Raw(0x123, {0x02, 0x10, 0x01})); }, options);
    EXPECT_TRUE(undeclared.messages.empty());
    options.declaredPairs = {*ParseDeclaredPair("123:456")};
    const auto declared = Assemble([](Bus& bus) { bus.Send(Raw(0x123, {0x02, 0x10, 0x01})); }, options);
    ASSERT_EQ(declared.messages.size(), 1u);
    EXPECT_EQ(declared.messages[0].target, "456");
    options.discoverConventionalPairs = false;
    options.declaredPairs.clear();
    EXPECT_TRUE(Assemble([](Bus& bus) { bus.Send(Raw(0x7E0, {0x02, 0x10, 0x01})); }, options).messages.empty());
}

TEST(IsoTpPairTest, DeclaredPairTexts)
{
    struct Case {
        const char* text;
        std::optional<std::string> parsedBack;
    };
    // Parsing keeps the number of digits, writes hex in upper case and keeps a trailing "x". It
    // refuses a missing partner, two equal identifiers, a non-hex digit, 0x20000000 (above the
    // 29-bit maximum 0x1FFFFFFF) and an empty first identifier.
    for (const Case& c : {Case{"7E0:7E8", "7E0:7E8"}, Case{"18da00f1:18DAF100", "18DA00F1:18DAF100"},
                          Case{"6F1:612x", "6F1:612x"}, Case{"00000123:456", "00000123:456"}, Case{"7E0", std::nullopt},
                          Case{"7E0:7E0", std::nullopt}, Case{"7E0:G00", std::nullopt}, Case{"20000000:1", std::nullopt},
                          Case{":7E8", std::nullopt}}) {
        const auto pair = ParseDeclaredPair(c.text);
        ASSERT_EQ(pair.has_value(), c.parsedBack.has_value()) << c.text;
        if (pair) {
            EXPECT_EQ(DeclaredPairText(*pair), *c.parsedBack);
        }
    }
}

} // namespace
} // namespace canrx
