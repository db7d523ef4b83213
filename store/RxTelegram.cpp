#include "RxTelegram.h"

#include "LittleEndian.h"

#include <algorithm>

namespace canrx {

RxTelegram RxTelegram::FromBytes(std::span<const uint8_t, Size> bytes)
{
    RxTelegram record;
    std::copy(bytes.begin(), bytes.end(), record.m_bytes.begin());
    return record;
}

TimeStamp RxTelegram::Time() const
{
    return {ReadU32(m_bytes, 0), ReadU16(m_bytes, 4), ReadU16(m_bytes, 6)};
}

void RxTelegram::SetTime(const TimeStamp& time)
{
    WriteU32(m_bytes, 0, time.seconds);
    WriteU16(m_bytes, 4, time.milliseconds);
    WriteU16(m_bytes, 6, time.microseconds);
}

uint16_t RxTelegram::Info() const
{
    return ReadU16(m_bytes, 8);
}

void RxTelegram::SetInfo(uint16_t info)
{
    WriteU16(m_bytes, 8, info);
}

EntryKind RxTelegram::Kind() const
{
    return (Info() & RxInfo::EventRecord) ? static_cast<EntryKind>(m_bytes[IdentifierOffset]) : EntryKind::Message;
}

uint32_t RxTelegram::Identifier() const
{
    const auto& b = m_bytes;
    if (IsExtended()) {
        const uint32_t value = (uint32_t(b[10]) << 24) | (uint32_t(b[11]) << 16) | (uint32_t(b[12]) << 8) | b[13];
        return value >> 3;
    }
    const uint32_t value = (uint32_t(b[10]) << 8) | b[11];
    return (value >> 5) & 0x7FF;
}

void RxTelegram::SetIdentifier(uint32_t identifier)
{
    if (IsExtended()) {
        const uint32_t value = identifier << 3;
        m_bytes[10] = static_cast<uint8_t>(value >> 24);
        m_bytes[11] = static_cast<uint8_t>(value >> 16);
        m_bytes[12] = static_cast<uint8_t>(value >> 8);
        m_bytes[13] = static_cast<uint8_t>(value);
    } else {
        const uint16_t value = static_cast<uint16_t>(identifier << 5);
        m_bytes[10] = static_cast<uint8_t>(value >> 8);
        m_bytes[11] = static_cast<uint8_t>(value);
    }
}

std::span<const uint8_t, RxTelegram::DataSize> RxTelegram::Data() const
{
    return std::span<const uint8_t, DataSize>(m_bytes.data() + (IsExtended() ? ExtendedDataOffset : StandardDataOffset),
                                              DataSize);
}

std::span<uint8_t, RxTelegram::DataSize> RxTelegram::Data()
{
    return std::span<uint8_t, DataSize>(m_bytes.data() + (IsExtended() ? ExtendedDataOffset : StandardDataOffset),
                                        DataSize);
}

} // namespace canrx
