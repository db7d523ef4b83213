#include "RxTelegram.h"

#include "LittleEndian.h"
#include "RegisterIdentifier.h"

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
    return ReadRegisterIdentifier(m_bytes, IdentifierOffset, IsExtended());
}

void RxTelegram::SetIdentifier(uint32_t identifier)
{
    WriteRegisterIdentifier(m_bytes, IdentifierOffset, identifier, IsExtended());
}

std::span<const uint8_t, RxTelegram::DataSize> RxTelegram::Data() const
{
    return std::span<const uint8_t, DataSize>(m_bytes.data() + (IsExtended() ? ExtendedDataOffset : StandardDataOffset),
                                              DataSize);
}

uint32_t RxTelegram::WithheldCount() const
{
    if (Kind() != EntryKind::Overrun)
        return 0;
    return ReadU32(m_bytes, StandardDataOffset);
}

void RxTelegram::SetWithheldCount(uint32_t count)
{
    WriteU32(m_bytes, StandardDataOffset, count);
}

std::span<uint8_t, RxTelegram::DataSize> RxTelegram::Data()
{
    return std::span<uint8_t, DataSize>(m_bytes.data() + (IsExtended() ? ExtendedDataOffset : StandardDataOffset),
                                        DataSize);
}

} // namespace canrx
