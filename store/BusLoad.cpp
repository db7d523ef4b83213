#include "BusLoad.h"

#include "store/RxTelegram.h"

namespace canrx {

namespace {

// Acknowledge slot and delimiter, end of frame and interframe space.
constexpr uint32_t TailBits = 1 + 1 + 7 + 3;

// Stuff bits the worst pattern needs in a stretch of n stuffed bits: one after the first
// five equal bits, then one after every four more (each stuff bit starts the next run).
uint32_t WorstStuffBits(uint32_t n)
{
    return n == 0 ? 0 : (n - 1) / 4;
}

FrameBits ClassicBits(bool remote, bool extended, uint8_t dlc)
{
    const uint32_t dataBits = remote ? 0 : 8u * DlcToByteCount(dlc > 8 ? 8 : dlc);
    // Start of frame, arbitration, control, data and CRC are stuffed; the CRC delimiter
    // and the tail are not.
    const uint32_t header = extended ? 1 + 11 + 1 + 1 + 18 + 1 + 2 + 4 : 1 + 11 + 1 + 1 + 1 + 4;
    const uint32_t stuffed = header + dataBits + 15;
    return {stuffed + WorstStuffBits(stuffed) + 1 + TailBits, 0};
}

FrameBits FdBits(bool bitRateSwitch, bool extended, uint8_t dlc)
{
    const uint32_t bytes = DlcToByteCount(dlc);
    // Up to the bit-rate switch: start of frame, identifier, SRR and IDE (extended), RRS,
    // FDF, res, BRS.
    const uint32_t arbitration = extended ? 1 + 11 + 1 + 1 + 18 + 1 + 1 + 1 + 1 : 1 + 11 + 1 + 1 + 1 + 1 + 1;
    // ESI, DLC and the data are stuffed dynamically as well.
    const uint32_t dataField = 1 + 4 + 8 * bytes;
    const uint32_t stuffTotal = WorstStuffBits(arbitration + dataField);
    const uint32_t stuffArbitration = WorstStuffBits(arbitration);
    // Stuff count (3 bits and parity), the CRC, and the fixed stuff bits: one before the
    // stuff count and one after every fourth bit of stuff count and CRC.
    const uint32_t crc = bytes <= 16 ? 17 : 21;
    const uint32_t crcField = 4 + crc + 1 + (4 + crc) / 4;
    const uint32_t nominal = arbitration + stuffArbitration + TailBits;
    // The rate switches back at the CRC delimiter's sample point.
    const uint32_t dataPhase = dataField + (stuffTotal - stuffArbitration) + crcField + 1;
    if (bitRateSwitch)
        return {nominal, dataPhase};
    return {nominal + dataPhase, 0};
}

uint64_t Nanoseconds(uint32_t bits, uint32_t rate)
{
    return rate == 0 ? 0 : (uint64_t(bits) * 1000000000u + rate / 2) / rate;
}

} // namespace

FrameBits FrameBitCount(FrameType type, bool extended, uint8_t dlc)
{
    switch (type) {
    case FrameType::Data: return ClassicBits(false, extended, dlc);
    case FrameType::Remote: return ClassicBits(true, extended, dlc);
    case FrameType::CanFd: return FdBits(false, extended, dlc);
    case FrameType::CanFdBitRateSwitch: return FdBits(true, extended, dlc);
    }
    return ClassicBits(false, extended, dlc);
}

uint64_t FrameNanoseconds(const FrameBits& bits, const BitRates& rates)
{
    return Nanoseconds(bits.nominal, rates.nominal) + Nanoseconds(bits.data, rates.data);
}

uint64_t BusNanoseconds(const ListEntry& row, const BitRates& rates)
{
    if (row.kind != EntryKind::Message)
        return 0;
    return FrameNanoseconds(FrameBitCount(row.frameType, row.extended != 0, row.dlc), rates);
}

uint64_t BusNanoseconds(const RxTelegram& record, const BitRates& rates)
{
    if (record.Kind() != EntryKind::Message)
        return 0;
    const uint16_t info = record.Info();
    return FrameNanoseconds(
        FrameBitCount(FrameTypeOf(info), record.IsExtended(), static_cast<uint8_t>(info & RxInfo::DlcMask)), rates);
}

void BusLoadMeter::Add(const TimeStamp& time, uint64_t busNanos)
{
    if (time.IsNoTime() || busNanos == 0)
        return;
    const uint64_t micros = time.TotalMicros();
    if (!m_frames.empty() && micros + WindowMicros <= m_frames.back().first)
        Clear();
    if (m_frames.size() == MaxFrames) {
        m_sumNanos -= m_frames.front().second;
        m_frames.pop_front();
    }
    m_frames.emplace_back(micros, busNanos);
    m_sumNanos += busNanos;
}

double BusLoadMeter::PercentAt(uint64_t nowMicros)
{
    // A frame belongs to the second (now - 1 s, now].
    while (!m_frames.empty() && m_frames.front().first + WindowMicros <= nowMicros) {
        m_sumNanos -= m_frames.front().second;
        m_frames.pop_front();
    }
    return double(m_sumNanos) / 1e7;  // ns per second -> percent
}

void BusLoadMeter::Clear()
{
    m_frames.clear();
    m_sumNanos = 0;
}

} // namespace canrx
