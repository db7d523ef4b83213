// The transport layer's bounds under floods and lies, each shown at two sizes by what the
// assembler holds and how many sessions it looked at (never by timings): an extended
// session keeps what came, not what it announced; strays count against the session limit;
// the session to end is found without a scan; an endless message's frame list and a
// stray's payload are cut, and the row says so.

#include "ProtocolTestSupport.h"
#include "protocols/DiagnosticNaming.h"
#include "protocols/MessageRecords.h"
#include "protocols/SparseBytes.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Bus;
using test::Counting;
using test::Raw;

constexpr uint8_t Sender = 0x17;
constexpr uint8_t Receiver = 0x21;

SynthFrame EtpConnection(std::vector<uint8_t> data, uint8_t source = Sender, uint8_t destination = Receiver)
{
    return Raw(J1939IdentifierOf(7, 0xC800, source, destination), std::move(data), true);
}

SynthFrame EtpData(uint8_t sequence, uint8_t fill, uint8_t source = Sender, uint8_t destination = Receiver)
{
    return Raw(J1939IdentifierOf(7, 0xC700, source, destination), {sequence, fill, fill, fill, fill, fill, fill, fill},
               true);
}

std::vector<uint8_t> Little32(uint8_t control, uint32_t value, uint32_t pgn = 0xFF00)
{
    return {control, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24),
            uint8_t(pgn), uint8_t(pgn >> 8), uint8_t(pgn >> 16)};
}

// Request to send 16 MiB, a data packet offset near its end, one packet: three telegrams
// used to make a 16 MiB message of zeros, printed as a 50 MB line.
void AnnounceAndSendNearTheEnd(Bus& bus, uint8_t source)
{
    constexpr uint32_t Size = 16u * 1024u * 1024u;
    constexpr uint32_t LastPackets = Size / 7 - 1;
    bus.Send(EtpConnection(Little32(20, Size), source));
    bus.Send(EtpConnection({22, 1, uint8_t(LastPackets), uint8_t(LastPackets >> 8), uint8_t(LastPackets >> 16), 0x00, 0xFF, 0x00},
                           source));
    bus.Send(EtpData(1, 0xAB, source));
}

TEST(TransportBounds, AnExtendedSessionHoldsWhatCameNotWhatItAnnounced)
{
    MessageAssembler assembler;
    Bus bus(assembler);
    AnnounceAndSendNearTheEnd(bus, Sender);
    EXPECT_LT(assembler.HeldNow().bytes, 1024u) << "nothing is set aside for the announced 16 MiB";
    const auto messages = bus.Finish();
    ASSERT_EQ(messages.size(), 1u);
    const TransportMessage& message = messages[0];
    EXPECT_EQ(message.length, 16u * 1024u * 1024u);
    EXPECT_EQ(message.payload, std::vector<uint8_t>(7, 0xAB)) << "the bytes that came, and only those";
    EXPECT_EQ(message.error, TransportError::MissingFrames);
    EXPECT_EQ(message.errorText, "7 of 16777216 bytes came before the message ended (frames missing); "
                                 "missing bytes 0-16777207, 16777215");
    EXPECT_TRUE(message.decoded.empty());
    const std::string row = MessageRecord(message, MessageRecordFormat::Text);
    EXPECT_LT(row.size(), 400u) << row.substr(0, 200);
    EXPECT_NE(row.find("[16777216] AB AB AB AB AB AB AB  ERROR: 7 of 16777216 bytes"), std::string::npos) << row;
}

// 60 such sessions (a 9 KB log) took 1.08 GB; the memory now follows the telegrams.
TEST(TransportBounds, ManyLyingExtendedSessionsHoldLittleAtTwoSizes)
{
    std::vector<uint64_t> held;
    for (const int sessions : {60, 120}) {
        MessageAssembler assembler;
        Bus bus(assembler);
        for (int i = 0; i < sessions; ++i)
            AnnounceAndSendNearTheEnd(bus, static_cast<uint8_t>(i));
        held.push_back(assembler.HeldNow().bytes);
        EXPECT_EQ(assembler.HeldNow().j1939Sessions, std::size_t(sessions));
        std::size_t printed = 0;
        for (const TransportMessage& message : bus.Finish())
            printed += MessageRecord(message, MessageRecordFormat::Text).size();
        EXPECT_LT(printed, std::size_t(sessions) * 400);
    }
    EXPECT_LT(held[0], 60u * 1024u);
    EXPECT_LE(held[1], 2 * held[0] + 1024) << "linear in the sessions, never in what they announce";
}

TEST(TransportBounds, AHoleInTheMiddleIsNamedAndTheRestKeptInOrder)
{
    auto frames = J1939BroadcastFrames(Counting(30), 0xFECA, 0x00);  // BAM and 5 packets
    frames.erase(frames.begin() + 3);                                 // the third packet: bytes 14-20
    MessageAssembler assembler;
    Bus bus(assembler);
    bus.Send(frames);
    bus.Wait(5000000);
    const auto messages = bus.Finish();
    ASSERT_EQ(messages.size(), 1u);
    std::vector<uint8_t> expected = Counting(30);
    expected.erase(expected.begin() + 14, expected.begin() + 21);
    EXPECT_EQ(messages[0].payload, expected);
    EXPECT_EQ(messages[0].errorText, "sequence number 4 came where 3 was due; 23 of 30 bytes came, missing bytes 14-20");
    EXPECT_TRUE(messages[0].decoded.empty()) << "bytes out of place are not decoded";
}

TEST(TransportBounds, SparseBytesJoinRunsAndNameTheHoles)
{
    SparseBytes bytes;
    const std::vector<uint8_t> seven(7, 1);
    bytes.Write(14, seven);
    bytes.Write(0, seven);
    EXPECT_EQ(bytes.Runs(), 2u);
    EXPECT_FALSE(bytes.IsPrefix());
    const auto missing = bytes.Missing(30);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].first, 7u);
    EXPECT_EQ(missing[0].last, 13u);
    EXPECT_EQ(missing[1].first, 21u);
    EXPECT_EQ(missing[1].last, 29u);
    bytes.Write(7, std::vector<uint8_t>(7, 2));  // fills the hole: one run
    bytes.Write(3, std::vector<uint8_t>(2, 3));  // again: replaces, adds nothing
    EXPECT_EQ(bytes.Runs(), 1u);
    EXPECT_TRUE(bytes.IsPrefix());
    EXPECT_EQ(bytes.Size(), 21u);
    const auto taken = bytes.Take();
    EXPECT_EQ(taken, (std::vector<uint8_t>{1, 1, 1, 3, 3, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1}));
}

// Sessions that never time out on a bus one telegram a millisecond: only the limit ends them.
AssemblerOptions Patient()
{
    AssemblerOptions options;
    options.isoTpTimeoutMicros = 4000000000u;
    options.j1939TimeoutMicros = 4000000000u;
    return options;
}

// Consecutive frames on 0x18DA<target><source> without a first frame, one per key.
SynthFrame StrayConsecutive(uint32_t key)
{
    return Raw(0x18DA0000u | (key & 0xFFFF), {0x21, 1, 2, 3, 4, 5, 6, 7}, true);
}

SynthFrame FirstFrame(uint32_t key)
{
    return Raw(0x18DA0000u | (key & 0xFFFF), {0x10, 0x20, 1, 2, 3, 4, 5, 6}, true);
}

// 1,000,000 distinct stray keys cost 1.17 GB: strays now count against the session limit.
TEST(TransportBounds, StraysCountAgainstTheSessionLimitAtTwoSizes)
{
    for (const uint32_t keys : {20000u, 40000u}) {
        MessageAssembler assembler(Patient());
        Bus bus(assembler);
        std::size_t messages = 0;
        for (uint32_t key = 0; key < keys; ++key) {
            bus.Send(StrayConsecutive(key), static_cast<uint8_t>(key >> 16));
            messages += assembler.TakeMessages().size();
        }
        const MessageAssembler::Held held = assembler.HeldNow();
        EXPECT_EQ(held.isoTpSessions, MessageAssembler::MaxOpenSessions) << keys;
        EXPECT_LT(held.bytes, MessageAssembler::MaxOpenSessions * 256) << keys;
        EXPECT_EQ(messages, keys - MessageAssembler::MaxOpenSessions) << "each stray ended is handed out";
    }
}

// Each new first frame scanned every open session for the oldest (100,000 strays then
// first frames took 60 s): the session to end is now the front of a queue. Looked-at
// sessions per telegram stay at one, at two sizes.
TEST(TransportBounds, TheSessionToEndIsFoundWithoutAScanAtTwoSizes)
{
    for (const uint32_t keys : {50000u, 100000u}) {
        MessageAssembler assembler(Patient());
        Bus bus(assembler);
        for (uint32_t key = 0; key < keys; ++key)
            bus.Send(StrayConsecutive(key), static_cast<uint8_t>(key >> 16));
        for (uint32_t key = 0; key < keys; ++key)
            bus.Send(FirstFrame(key + 7), static_cast<uint8_t>(key >> 16));
        for (uint32_t source = 0; source < keys / 10; ++source)  // J1939 requests to send
            bus.Send(Raw(J1939IdentifierOf(7, 0xEC00, uint8_t(source), uint8_t(source >> 8)), Little32(16, 100),
                         true),
                     static_cast<uint8_t>(source >> 16));
        assembler.TakeMessages();
        const MessageAssembler::Held held = assembler.HeldNow();
        EXPECT_EQ(held.isoTpSessions, MessageAssembler::MaxOpenSessions);
        EXPECT_EQ(held.j1939Sessions, MessageAssembler::MaxOpenSessions);
        // One look per session ended, and one per queue each 100 ms of bus time.
        const uint64_t telegrams = bus.LastNumber();
        EXPECT_LE(held.sessionsVisited, telegrams + telegrams / 100 * 3) << keys;
        EXPECT_GE(held.sessionsVisited, telegrams - 3 * MessageAssembler::MaxOpenSessions) << keys;
    }
}

TEST(TransportBounds, TimedOutSessionsEndInTheOrderOfTheirLastFrame)
{
    MessageAssembler assembler;
    Bus bus(assembler);
    bus.Send(FirstFrame(1));
    bus.Send(FirstFrame(2));
    bus.Send(Raw(0x18DA0001u, {0x21, 1, 2, 3, 4, 5, 6, 7}, true));  // 1 is active after 2
    bus.Wait(3000000);
    bus.Send(Raw(0x123, {1}));  // a later telegram lets them time out
    const auto messages = assembler.TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].identifier, 0x18DA0002u);
    EXPECT_EQ(messages[1].identifier, 0x18DA0001u);
    EXPECT_EQ(messages[0].error, TransportError::Timeout);
    EXPECT_EQ(assembler.HeldNow().isoTpSessions, 0u);
}

// A first frame announcing 2^32 - 1 bytes and endless consecutive frames: the frame list
// grew by 4 bytes per frame (146 MB at 4 M frames). It stops at MaxListedFrames and the
// row says how many more came.
TEST(TransportBounds, AnEndlessSessionsFrameListIsCutAtTwoSizes)
{
    std::vector<uint64_t> held;
    for (const uint32_t frames : {100000u, 200000u}) {
        MessageAssembler assembler;
        Bus bus(assembler);
        bus.Send(Raw(0x7E0, {0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}));
        for (uint32_t i = 0; i < frames; ++i)
            bus.Send(Raw(0x7E0, {uint8_t(0x20 | ((i + 1) & 0x0F)), 1, 2, 3, 4, 5, 6, 7}));
        held.push_back(assembler.HeldNow().bytes);
        const auto messages = bus.Finish();
        ASSERT_EQ(messages.size(), 1u);
        const TransportMessage& message = messages[0];
        EXPECT_EQ(message.error, TransportError::TooLong);
        EXPECT_EQ(message.frames.size(), TransportMessage::MaxListedFrames);
        EXPECT_EQ(message.framesLeftOut, frames + 1 - TransportMessage::MaxListedFrames);
        EXPECT_NE(MessageRecord(message, MessageRecordFormat::Text)
                      .find("CUT: 65536 frames listed, " + std::to_string(frames + 1 - 65536) + " more left out"),
                  std::string::npos);
        EXPECT_NE(MessageRecord(message, MessageRecordFormat::Json).find("\"cut\":\"65536 frames listed"),
                  std::string::npos);
    }
    EXPECT_LE(held[0], TransportMessage::MaxListedFrames * 8);
    EXPECT_EQ(held[0], held[1]) << "the same at both sizes";
}

// Consecutive frames and data packets that belong to no message made a 16 MiB stray.
TEST(TransportBounds, AStraysPayloadIsCutAtTwoSizes)
{
    for (const uint32_t frames : {20000u, 40000u}) {
        MessageAssembler assembler;
        Bus bus(assembler);
        for (uint32_t i = 0; i < frames; ++i) {
            bus.Send(Raw(0x7E0, {uint8_t(0x20 | (i & 0x0F)), 1, 2, 3, 4, 5, 6, 7}));
            bus.Send(EtpData(uint8_t(i), 0x55));
        }
        EXPECT_LE(assembler.HeldNow().bytes, 2 * (TransportMessage::MaxStrayBytes + TransportMessage::MaxListedFrames * 8));
        const auto messages = bus.Finish();
        ASSERT_EQ(messages.size(), 2u);
        for (const TransportMessage& message : messages) {
            EXPECT_EQ(message.error, TransportError::UnexpectedFrame);
            EXPECT_EQ(message.payload.size(), TransportMessage::MaxStrayBytes);
            EXPECT_EQ(message.payload.size() + message.bytesLeftOut, uint64_t(frames) * 7);
            EXPECT_EQ(message.length, frames * 7);
            const std::string row = MessageRecord(message, MessageRecordFormat::Csv);
            EXPECT_NE(row.find("data frames without the start of a message; 4096 bytes kept, " +
                               std::to_string(frames * 7 - 4096) + " more left out"),
                      std::string::npos)
                << row.substr(0, 200);
        }
    }
}

// "Response pending" answers held for the answer they announce count against a limit too,
// and the frames they gather are cut like a message's.
TEST(TransportBounds, HeldPendingAnswersAreBoundedAtTwoSizes)
{
    for (const uint32_t keys : {10000u, 20000u}) {
        MessageAssembler assembler;
        Bus bus(assembler);
        for (uint32_t key = 0; key < keys; ++key)
            bus.Send(Raw(0x18DA0000u | (key & 0xFFFF), {0x03, 0x7F, 0x22, 0x78}, true), static_cast<uint8_t>(key >> 16));
        assembler.TakeMessages();
        EXPECT_EQ(assembler.HeldNow().pendingAnswers, 4096u) << keys;
    }
}

// Two messages on one identifier (two address bytes of mixed addressing) may end in the
// other order than they began: joined as "response pending", their frames still list in
// arrival order (fuzz_isotp found "3 2").
TEST(TransportBounds, JoinedPendingAnswersListTheirFramesInArrivalOrder)
{
    const auto pending = [](std::vector<uint32_t> frames) {
        TransportMessage message;
        message.identifier = 0x18CEF110;
        message.extended = true;
        message.payload = {0x7F, 0x22, 0x78};
        message.length = 3;
        message.frames = std::move(frames);
        return message;
    };
    DiagnosticNaming naming;
    std::vector<TransportMessage> output;
    naming.Name(pending({3, 5, 9}), output);
    naming.Name(pending({2, 4, 10}), output);
    TransportMessage answer = pending({11});
    answer.payload = {0x62, 0xF1, 0x90, 0x41};
    answer.length = 4;
    naming.Name(answer, output);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0].frames, (std::vector<uint32_t>{2, 3, 4, 5, 9, 10, 11}));
}

} // namespace
} // namespace canrx
