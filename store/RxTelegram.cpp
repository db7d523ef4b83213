/*
 * Out-of-line members of the 78-byte receive record: copying a whole record in from raw bytes, and
 * the withheld count an overrun keeps in bytes 12 to 15.
 */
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

} // namespace canrx
