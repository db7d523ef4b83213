#pragma once
// How long a CAN frame keeps the bus busy, and the bus load over the last second.
//
// A frame's length counts every bit from start of frame to the end of the interframe
// space, with as many stuff bits as the worst bit pattern would need, so the load is an
// upper bound of what the bus carried (a bus at 100 % would need the worst data in every
// frame). CAN FD frames with the bit-rate switch spend their data phase (ESI, DLC, data,
// stuff count, CRC and its delimiter) at the data-phase rate, everything else at the
// nominal rate. Error frames, overruns and events are not frames on the bus here.

#include "store/ListEntry.h"
#include "store/TimeStamp.h"

#include <cstdint>
#include <deque>
#include <utility>

namespace canrx {

class RxTelegram;

// The channel's bit rates in bit/s. They belong to the document until the main
// application can tell them.
struct BitRates {
    static constexpr uint32_t DefaultNominal = 500000;
    static constexpr uint32_t DefaultData = 2000000;
    uint32_t nominal = DefaultNominal;
    uint32_t data = DefaultData;  // CAN FD data phase with the bit-rate switch
    friend bool operator==(const BitRates&, const BitRates&) = default;
};

// Bits of one frame at each rate.
struct FrameBits {
    uint32_t nominal = 0;
    uint32_t data = 0;  // only frames with the bit-rate switch have any
    uint32_t Total() const { return nominal + data; }
    friend bool operator==(const FrameBits&, const FrameBits&) = default;
};

FrameBits FrameBitCount(FrameType type, bool extended, uint8_t dlc);
// Time the frame occupies the bus, in nanoseconds; 0 for a rate of 0.
uint64_t FrameNanoseconds(const FrameBits& bits, const BitRates& rates);

// What a list row costs on the bus: 0 for anything that is not a CAN telegram.
uint64_t BusNanoseconds(const ListEntry& row, const BitRates& rates);
uint64_t BusNanoseconds(const RxTelegram& record, const BitRates& rates);

// The frames of the last second and the share of it they kept the bus busy. The second
// ends at a time the caller names, so that the load falls when the bus goes quiet.
class BusLoadMeter {
public:
    static constexpr uint64_t WindowMicros = 1000000;
    // Frames kept at most, whatever their stamps say (a trace whose stamps stand still).
    static constexpr std::size_t MaxFrames = 1u << 17;

    // A frame received at `time` that took `busNanos`. A stamp a whole window before the
    // newest one means the time base started again: what came before is forgotten.
    void Add(const TimeStamp& time, uint64_t busNanos);
    // Load in percent of the second that ends at nowMicros (in the stamps' time base).
    double PercentAt(uint64_t nowMicros);
    // The stamp of the newest frame in microseconds; 0 before the first.
    uint64_t NewestMicros() const { return m_frames.empty() ? 0 : m_frames.back().first; }
    bool Empty() const { return m_frames.empty(); }
    void Clear();

private:
    std::deque<std::pair<uint64_t, uint64_t>> m_frames;  // stamp in µs, bus time in ns
    uint64_t m_sumNanos = 0;
};

} // namespace canrx
