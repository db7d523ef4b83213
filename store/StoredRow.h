#pragma once
// The compact form in which the scroll lists keep their rows. A million rows must fit
// in a few hundred megabytes, so the fields every row needs sit inline (120 bytes) and
// the rarely used ones (names, decoded texts, reserved arrays that are not 0xFF,
// counts, out-of-range codes from loaded files) move into an immutable side record
// that copies of the row share. Packing and unpacking are lossless.

#include "store/CanRxEntry.h"

#include <array>
#include <cstdint>
#include <memory>

namespace canrx {

class StoredRow {
public:
    StoredRow() = default;
    explicit StoredRow(const CanRxEntry& entry);

    CanRxEntry Unpack() const;
    void UnpackInto(CanRxEntry& entry) const;

    uint32_t Number() const { return m_number; }
    const TimeStamp& Time() const { return m_time; }

private:
    struct Extras {
        uint32_t count;
        uint32_t kind;
        uint32_t extended;
        uint32_t frameType;
        uint32_t selfReceived;
        std::array<uint8_t, 16> reserved1;
        std::array<uint8_t, 16> reserved2;
        std::string name;
        std::string decodedText;
    };

    std::shared_ptr<const Extras> m_extras;
    TimeStamp m_time = TimeStamp::NoTime();
    TimeStamp m_deltaTime = TimeStamp::NoTime();
    uint32_t m_number = 0;
    uint32_t m_identifier = 0;
    uint32_t m_textColour = 0;
    uint16_t m_flags = 0;
    uint16_t m_subIndex = 0;
    uint8_t m_kind = 0;
    uint8_t m_frameType = 0;
    uint8_t m_errorCode = 0;
    uint8_t m_dlc = 0;
    uint8_t m_decodeGroup = 0;
    uint8_t m_bits = 0;  // bit 0 extended, bit 1 self-received
    std::array<uint8_t, 64> m_data{};
};

} // namespace canrx
