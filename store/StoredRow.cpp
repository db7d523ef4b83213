#include "StoredRow.h"

#include <algorithm>

namespace canrx {

namespace {

constexpr uint8_t ExtendedBit = 0x01;
constexpr uint8_t SelfReceivedBit = 0x02;

bool AllFF(const std::array<uint8_t, 16>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
}

bool NeedsExtras(const CanRxEntry& e)
{
    return e.count != 0 || static_cast<uint32_t>(e.kind) > 0xFF || e.extended > 1
        || static_cast<uint32_t>(e.frameType) > 0xFF || e.selfReceived > 1 || !e.name.empty()
        || !e.decodedText.empty() || !AllFF(e.reserved1) || !AllFF(e.reserved2);
}

} // namespace

StoredRow::StoredRow(const CanRxEntry& e)
    : m_time(e.time), m_deltaTime(e.deltaTime), m_number(e.number), m_identifier(e.identifier),
      m_textColour(e.textColour), m_flags(e.flags), m_subIndex(e.subIndex),
      m_kind(static_cast<uint8_t>(e.kind)), m_frameType(static_cast<uint8_t>(e.frameType)),
      m_errorCode(e.errorCode), m_dlc(e.dlc), m_decodeGroup(e.decodeGroup),
      m_bits(static_cast<uint8_t>((e.extended ? ExtendedBit : 0) | (e.selfReceived ? SelfReceivedBit : 0))),
      m_data(e.data)
{
    if (NeedsExtras(e)) {
        m_extras = std::make_shared<const Extras>(Extras{e.count, static_cast<uint32_t>(e.kind), e.extended,
                                                         static_cast<uint32_t>(e.frameType), e.selfReceived,
                                                         e.reserved1, e.reserved2, e.name, e.decodedText});
    }
}

void StoredRow::UnpackInto(CanRxEntry& e) const
{
    e.number = m_number;
    e.time = m_time;
    e.deltaTime = m_deltaTime;
    e.errorCode = m_errorCode;
    e.identifier = m_identifier;
    e.dlc = m_dlc;
    e.data = m_data;
    e.flags = m_flags;
    e.subIndex = m_subIndex;
    e.decodeGroup = m_decodeGroup;
    e.textColour = m_textColour;
    if (m_extras) {
        e.count = m_extras->count;
        e.kind = static_cast<EntryKind>(m_extras->kind);
        e.extended = m_extras->extended;
        e.frameType = static_cast<FrameType>(m_extras->frameType);
        e.selfReceived = m_extras->selfReceived;
        e.reserved1 = m_extras->reserved1;
        e.reserved2 = m_extras->reserved2;
        e.name = m_extras->name;
        e.decodedText = m_extras->decodedText;
    } else {
        e.count = 0;
        e.kind = static_cast<EntryKind>(m_kind);
        e.extended = (m_bits & ExtendedBit) ? 1 : 0;
        e.frameType = static_cast<FrameType>(m_frameType);
        e.selfReceived = (m_bits & SelfReceivedBit) ? 1 : 0;
        e.reserved1.fill(0xFF);
        e.reserved2.fill(0xFF);
        e.name.clear();
        e.decodedText.clear();
    }
}

CanRxEntry StoredRow::Unpack() const
{
    CanRxEntry entry;
    UnpackInto(entry);
    return entry;
}

} // namespace canrx
