/*
 * Turns trace records into wire telegrams and replays them with times relative to the log's first
 * record. NextTime and Take both go through RecordMicros, which measures a record from m_origin
 * and lets a record without a time take the time of the one taken before it. Take stamps each
 * telegram with the current pass's start plus that offset and, when looping, wraps to the first
 * record and moves the pass start on by m_cycleLength.
 */
#include "hub/TraceSource.h"

namespace canrx::hub {

WireTelegram ToWireTelegram(const RxTelegram& record)
{
    WireTelegram telegram;
    const uint16_t info = record.Info();
    // The trigger bit is kept for event records and frames alike.
    if (info & RxInfo::Trigger)
        telegram.flags2 |= WireFlags::TriggerFulfilled;
    if (info & RxInfo::EventRecord) {
        switch (record.Kind()) {
        case EntryKind::Error:
            telegram.flags = WireFlags::ErrorFrame;
            telegram.data[0] = record[11];
            break;
        case EntryKind::Overrun:
            telegram.flags = WireFlags::Overrun;
            break;
        default:
            telegram.flags = WireFlags::Event;
            telegram.data[0] = record[10];
            break;
        }
        return telegram;
    }
    // These RxInfo bits are copied to the same bit positions of the wire flags, with no
    // translation.
    telegram.flags = info & (RxInfo::DlcMask | RxInfo::SelfReceived | RxInfo::CanFd | RxInfo::BitRateSwitch);
    if (info & RxInfo::Remote)
        telegram.flags |= WireFlags::Remote;
    telegram.identifier = record.Identifier() | ((info & RxInfo::Extended) ? WireExtendedBit : 0);
    const auto data = record.Data();
    std::copy(data.begin(), data.end(), telegram.data.begin());
    return telegram;
}

TraceSource::TraceSource(std::shared_ptr<const std::vector<RxTelegram>> records, bool loop)
    : m_records(std::move(records)), m_loop(loop)
{
    if (!m_records->empty()) {
        m_origin = (*m_records)[0].Time().TotalMicros();
        // Example: a last record 2,500 µs after the first gives a pass of 3,500 µs, so the next
        // pass starts 1 ms after the last record.
        m_cycleLength = RecordMicros(m_records->size() - 1) + 1000;
    }
}

TraceSource::TraceSource(std::shared_ptr<const std::vector<RxTelegram>> records, bool loop, uint64_t logFirstMicros,
                         uint64_t logLastMicros)
    : m_records(std::move(records)), m_loop(loop), m_cycleLength(logLastMicros - logFirstMicros + 1000),
      m_origin(logFirstMicros)
{
}

uint64_t TraceSource::RecordMicros(std::size_t index) const
{
    // Relative to the first record; a record stamped earlier than it counts as at the
    // start, and one without a time (an overrun) comes with the record before it.
    const TimeStamp stamp = (*m_records)[index].Time();
    if (stamp.IsNoTime())
        return m_lastDue;
    const uint64_t time = stamp.TotalMicros();
    // Example: with the origin at 1,000 µs, a record at 900 µs counts as 0 and one at 1,250 µs as
    // 250.
    return time > m_origin ? time - m_origin : 0;
}

std::optional<uint64_t> TraceSource::NextTime() const
{
    if (m_next >= m_records->size())
        return std::nullopt;
    return m_cycleStart + RecordMicros(m_next);
}

WireTelegram TraceSource::Take()
{
    WireTelegram telegram = ToWireTelegram((*m_records)[m_next]);
    m_lastDue = RecordMicros(m_next);
    telegram.timeMicros = m_cycleStart + m_lastDue;
    // Without looping m_next stays at the end, so NextTime reports nothing and the source has
    // ended.
    if (++m_next == m_records->size() && m_loop) {
        m_next = 0;
        m_cycleStart += m_cycleLength;
    }
    return telegram;
}

} // namespace canrx::hub
