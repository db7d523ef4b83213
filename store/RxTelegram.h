#pragma once
// The fixed 78-byte record in which the link and the trace import hand telegrams and
// events to the store. The identifier sits in the layout of a CAN controller's receive
// buffer: an info word, then the identifier left-aligned and big-endian in 2 bytes
// (standard) or 4 bytes (extended), then 64 data bytes.

#include "EntryKind.h"
#include "LittleEndian.h"
#include "RegisterIdentifier.h"
#include "TimeStamp.h"

#include <array>
#include <cstdint>
#include <span>

namespace canrx {

namespace RxInfo {
constexpr uint16_t DlcMask = 0x000F;
constexpr uint16_t EventRecord = 0x0010;   // kind in byte 10
constexpr uint16_t Trigger = 0x0020;       // fulfilled the trigger condition
constexpr uint16_t Remote = 0x0040;
constexpr uint16_t Extended = 0x0080;
constexpr uint16_t SelfReceived = 0x0100;
constexpr uint16_t CanFd = 0x0200;
constexpr uint16_t BitRateSwitch = 0x0400;
// The channel of a log with several (1 to 15; 0 when none is known), so that a window
// showing all of them can say where each row came from. The link never sets it. The
// top bit stays unused, so that a journal still tells a damaged record by it.
constexpr uint16_t ChannelMask = 0x7800;
constexpr int ChannelShift = 11;
constexpr uint16_t MaxChannel = ChannelMask >> ChannelShift;
} // namespace RxInfo

class RxTelegram {
public:
    static constexpr std::size_t Size = 78;
    static constexpr std::size_t IdentifierOffset = 10;
    static constexpr std::size_t StandardDataOffset = 12;
    static constexpr std::size_t ExtendedDataOffset = 14;
    static constexpr std::size_t DataSize = 64;

    RxTelegram() { m_bytes.fill(0); }
    static RxTelegram FromBytes(std::span<const uint8_t, Size> bytes);

    std::span<const uint8_t, Size> Bytes() const { return m_bytes; }
    std::span<uint8_t, Size> Bytes() { return m_bytes; }
    uint8_t& operator[](std::size_t offset) { return m_bytes[offset]; }
    uint8_t operator[](std::size_t offset) const { return m_bytes[offset]; }

    TimeStamp Time() const;
    void SetTime(const TimeStamp& time);
    uint16_t Info() const;
    void SetInfo(uint16_t info);

    bool IsExtended() const { return Info() & RxInfo::Extended; }
    uint16_t Channel() const { return static_cast<uint16_t>((Info() & RxInfo::ChannelMask) >> RxInfo::ChannelShift); }
    // A channel above RxInfo::MaxChannel is kept as none.
    void SetChannel(uint16_t channel)
    {
        const uint16_t kept = channel <= RxInfo::MaxChannel ? channel : 0;
        SetInfo(static_cast<uint16_t>((Info() & ~RxInfo::ChannelMask) | (kept << RxInfo::ChannelShift)));
    }
    // Byte 10 for event and error records; 0 (CAN telegram) when info bit 4 is clear.
    EntryKind Kind() const;
    // Identifier of a frame record, taken from the register layout.
    uint32_t Identifier() const;
    // Writes the identifier in the register layout; the extended bit of the info word
    // decides between the 2-byte and the 4-byte form.
    void SetIdentifier(uint32_t identifier);
    std::span<const uint8_t, DataSize> Data() const;
    std::span<uint8_t, DataSize> Data();

    // An overrun record of the main application itself carries how many telegrams it
    // withheld from the window because the window's backlog was full (bytes 12-15,
    // little-endian); a controller's overrun carries 0.
    uint32_t WithheldCount() const;
    void SetWithheldCount(uint32_t count);

    friend bool operator==(const RxTelegram&, const RxTelegram&) = default;

private:
    std::array<uint8_t, Size> m_bytes;
};

// Inline: every reader, writer and the store call these once or more per telegram.
inline TimeStamp RxTelegram::Time() const
{
    return {ReadU32(m_bytes, 0), ReadU16(m_bytes, 4), ReadU16(m_bytes, 6)};
}

inline void RxTelegram::SetTime(const TimeStamp& time)
{
    WriteU32(m_bytes, 0, time.seconds);
    WriteU16(m_bytes, 4, time.milliseconds);
    WriteU16(m_bytes, 6, time.microseconds);
}

inline uint16_t RxTelegram::Info() const
{
    return ReadU16(m_bytes, 8);
}

inline void RxTelegram::SetInfo(uint16_t info)
{
    WriteU16(m_bytes, 8, info);
}

inline EntryKind RxTelegram::Kind() const
{
    return (Info() & RxInfo::EventRecord) ? static_cast<EntryKind>(m_bytes[IdentifierOffset]) : EntryKind::Message;
}

inline uint32_t RxTelegram::Identifier() const
{
    return ReadRegisterIdentifier(m_bytes, IdentifierOffset, IsExtended());
}

inline void RxTelegram::SetIdentifier(uint32_t identifier)
{
    WriteRegisterIdentifier(m_bytes, IdentifierOffset, identifier, IsExtended());
}

inline std::span<const uint8_t, RxTelegram::DataSize> RxTelegram::Data() const
{
    return std::span<const uint8_t, DataSize>(m_bytes.data() + (IsExtended() ? ExtendedDataOffset : StandardDataOffset),
                                              DataSize);
}

inline std::span<uint8_t, RxTelegram::DataSize> RxTelegram::Data()
{
    return std::span<uint8_t, DataSize>(m_bytes.data() + (IsExtended() ? ExtendedDataOffset : StandardDataOffset),
                                        DataSize);
}

} // namespace canrx
