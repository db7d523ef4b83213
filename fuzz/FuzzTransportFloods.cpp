// Floods of transport sessions of a shape the fuzzer chooses with a few numbers rather
// than bytes: first frames or requests to send on many distinct keys, strays without a
// start, endless sessions, extended sessions that announce far more than they send and
// jump with data packet offsets, "response pending" answers on many identifiers, mixed.
// Byte-wise mutation of small inputs with a handful of identifiers never reaches these.
// The input: byte 0 the shape, bytes 1-3 the telegram count, bytes 4-7 an announced
// length, byte 8 how many keys (2^n), byte 9 a step for offsets and sequence numbers,
// byte 10 the time between telegrams; the rest is data the frames carry.
// Whatever the shape: no more sessions than the limit, memory that follows the telegrams
// and never what they announce, messages within their limits, each telegram in at most
// one message; run with -rss_limit_mb=512 so that growth is a finding.

#include "fuzz/FuzzCheck.h"
#include "protocols/MessageAssembler.h"
#include "protocols/TrafficSynthesis.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace {

using canrx::MessageAssembler;
using canrx::TransportFrame;
using canrx::TransportMessage;

enum Shape {
    IsoTpFirstFrames, IsoTpStrays, IsoTpEndless, J1939Requests, J1939LyingExtended, J1939Strays, PendingAnswers,
    Mixed, ShapeCount
};

constexpr uint32_t MostTelegrams = 100000;

struct Plan {
    Shape shape = IsoTpFirstFrames;
    uint32_t telegrams = 0;
    uint32_t announced = 0;
    uint32_t keys = 1;
    uint32_t step = 1;
    uint32_t gapMicros = 100;
    std::span<const uint8_t> data;
};

// The data of the telegram `i`: eight bytes from the input's tail, the first `fixed`
// replaced by the frame's protocol bytes.
std::array<uint8_t, 8> Filler(const Plan& plan, uint32_t i)
{
    std::array<uint8_t, 8> bytes{};
    for (std::size_t b = 0; b < bytes.size() && !plan.data.empty(); ++b)
        bytes[b] = plan.data[(std::size_t(i) * 8 + b) % plan.data.size()];
    return bytes;
}

class Flood {
public:
    explicit Flood(const Plan& plan) : m_plan(plan) {}

    // Telegram `i` of the plan into `frame` (its data in `bytes`).
    void Make(uint32_t i, TransportFrame& frame, std::array<uint8_t, 8>& bytes) const
    {
        const uint32_t key = (i * m_plan.step) % m_plan.keys;
        bytes = Filler(m_plan, i);
        frame.channel = static_cast<uint8_t>(key >> 16);
        frame.extended = true;
        Shape shape = m_plan.shape;
        if (shape == Mixed)
            shape = static_cast<Shape>((i + bytes[0]) % Mixed);
        const uint32_t n = m_plan.announced;
        switch (shape) {
        case IsoTpFirstFrames:
            frame.identifier = 0x18DA0000u | (key & 0xFFFF);
            bytes[0] = static_cast<uint8_t>(0x10 | ((n >> 8) & 0x0F));
            bytes[1] = static_cast<uint8_t>(n);
            break;
        case IsoTpStrays:
            frame.identifier = 0x18DA0000u | (key & 0xFFFF);
            bytes[0] = static_cast<uint8_t>(0x20 | (i & 0x0F));
            break;
        case IsoTpEndless:
            frame.identifier = 0x18DA0000u | (key & 0xFFFF);
            if (i < m_plan.keys) {  // a first frame announcing the 32-bit length per key
                bytes = {0x10, 0x00, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), bytes[6], bytes[7]};
            } else {
                bytes[0] = static_cast<uint8_t>(0x20 | ((i / m_plan.keys + 1) & 0x0F));
            }
            break;
        case J1939Requests:
            frame.identifier = canrx::J1939IdentifierOf(7, 0xEC00, uint8_t(key), uint8_t(key >> 8));
            bytes = {16, uint8_t(n), uint8_t(n >> 8), uint8_t(n / 7 + 1), 255, 0x00, 0xFF, 0x00};
            break;
        case J1939LyingExtended: {
            // Per key: a request to send n bytes, then offsets and single packets.
            const uint32_t phase = (i / m_plan.keys) % 3;
            if (phase == 0) {
                frame.identifier = canrx::J1939IdentifierOf(7, 0xC800, uint8_t(key), uint8_t(key >> 8));
                bytes = {20, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24), 0x00, 0xFF, 0x00};
            } else if (phase == 1) {
                const uint32_t offset = (n / 7) - std::min(n / 7, (i / m_plan.keys) * m_plan.step);
                frame.identifier = canrx::J1939IdentifierOf(7, 0xC800, uint8_t(key), uint8_t(key >> 8));
                bytes = {22, 1, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16), 0x00, 0xFF, 0x00};
            } else {
                frame.identifier = canrx::J1939IdentifierOf(7, 0xC700, uint8_t(key), uint8_t(key >> 8));
                bytes[0] = static_cast<uint8_t>(1 + (i % m_plan.step) % 3);
            }
            break;
        }
        case J1939Strays:
            frame.identifier = canrx::J1939IdentifierOf(7, (i & 1) ? 0xC700 : 0xEB00, uint8_t(key), uint8_t(key >> 8));
            break;
        case PendingAnswers:
            frame.identifier = 0x18DA0000u | (key & 0xFFFF);
            bytes = {0x03, 0x7F, bytes[2], 0x78, 0, 0, 0, 0};
            if (i % 5 == 4)  // now and then the answer itself
                bytes = {0x03, uint8_t(bytes[2] + 0x40), 0x01, 0x02, 0, 0, 0, 0};
            break;
        case Mixed:
        case ShapeCount:
            break;
        }
    }

private:
    const Plan& m_plan;
};

Plan Read(const uint8_t* data, std::size_t size)
{
    Plan plan;
    std::array<uint8_t, 11> head{};
    std::copy_n(data, std::min(size, head.size()), head.begin());
    plan.shape = static_cast<Shape>(head[0] % ShapeCount);
    plan.telegrams = (uint32_t(head[1]) | uint32_t(head[2]) << 8 | uint32_t(head[3]) << 16) % (MostTelegrams + 1);
    plan.announced = uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
    plan.keys = uint32_t(1) << (head[8] % 21);
    plan.step = 1 + head[9];
    plan.gapMicros = 1 + uint32_t(head[10]) * 40;
    if (size > head.size())
        plan.data = std::span<const uint8_t>(data + head.size(), size - head.size());
    return plan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Plan plan = Read(data, size);
    MessageAssembler assembler;
    const Flood flood(plan);
    std::unordered_set<uint32_t> seen;
    uint32_t number = 0;
    uint64_t micros = 1000000;
    const auto collect = [&] {
        for (const TransportMessage& message : assembler.TakeMessages()) {
            FUZZ_CHECK(message.payload.size() <= MessageAssembler::MaxMessageBytes);
            FUZZ_CHECK(message.payload.size() <= uint64_t(number) * 64);
            FUZZ_CHECK(message.frames.size() <= TransportMessage::MaxListedFrames);
            FUZZ_CHECK(!message.frames.empty());
            FUZZ_CHECK(message.frames.size() + message.framesLeftOut <= number);
            if (message.error == canrx::TransportError::UnexpectedFrame)
                FUZZ_CHECK(message.payload.size() <= TransportMessage::MaxStrayBytes);
            if (!message.IsError())
                FUZZ_CHECK(message.payload.size() == message.length);
            else
                FUZZ_CHECK(!message.errorText.empty());
            for (std::size_t i = 0; i < message.frames.size(); ++i) {
                FUZZ_CHECK(message.frames[i] >= 1 && message.frames[i] <= number);
                FUZZ_CHECK(i == 0 || message.frames[i] > message.frames[i - 1]);
                FUZZ_CHECK(seen.insert(message.frames[i]).second);
            }
        }
    };
    const auto checkHeld = [&] {
        const MessageAssembler::Held held = assembler.HeldNow();
        FUZZ_CHECK(held.isoTpSessions <= MessageAssembler::MaxOpenSessions);
        FUZZ_CHECK(held.j1939Sessions <= MessageAssembler::MaxOpenSessions);
        FUZZ_CHECK(held.pendingAnswers <= MessageAssembler::MaxOpenSessions);
        // What the sessions hold follows what came (at most 64 data bytes and a frame
        // number per telegram, twice over for the room vectors grow by, and a little per
        // session), never what they announce.
        const uint64_t sessions = held.isoTpSessions + held.j1939Sessions + held.pendingAnswers;
        FUZZ_CHECK(held.bytes <= uint64_t(number) * 2 * (64 + 4) + sessions * 256);
        // One look per session ended and one per queue each 100 ms of bus time.
        FUZZ_CHECK(held.sessionsVisited <= uint64_t(number) * 4 + 3 * (micros / 100000 + 1));
    };
    std::array<uint8_t, 8> bytes{};
    for (uint32_t i = 0; i < plan.telegrams; ++i) {
        TransportFrame frame;
        flood.Make(i, frame, bytes);
        micros += plan.gapMicros;
        frame.number = ++number;
        frame.time = canrx::TimeStamp{static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros / 1000 % 1000),
                                      static_cast<uint16_t>(micros % 1000)};
        frame.data = bytes;
        assembler.Feed(frame);
        if (i % 4096 == 4095) {
            checkHeld();
            collect();
        }
    }
    checkHeld();
    assembler.Finish();
    collect();
    FUZZ_CHECK(!assembler.HasMessages());
    return 0;
}
