/*
 * Formats CAN identifiers, and checks and clamps them for a base identifier object and its CAN
 * subclass. The base accepts no identifier and allows a maximum of 0. CTeilnehmerCAN supplies the
 * rules for format 0 (standard) and 1 (extended). SetIdentifier and SetFrameFormat call the
 * virtual MaximumIdentifier, so the subclass's limits apply. Setters report whether the value
 * changed.
 */
#include "Teilnehmer.h"

#include <algorithm>
#include <cstdio>

namespace canrx {

std::string IdentifierText(uint32_t identifier, bool extended, bool hexadecimal)
{
    // Room for the longest result: 8 hex digits or 10 decimal digits, plus the terminator.
    char buffer[24];
    // Examples: 0x12 standard gives "012", 0x12 extended gives "00000012", and decimal 5 extended
    // gives "000000005".
    if (hexadecimal)
        std::snprintf(buffer, sizeof buffer, extended ? "%08X" : "%03X", identifier);
    else
        std::snprintf(buffer, sizeof buffer, extended ? "%09u" : "%u", identifier);
    return buffer;
}

bool CTeilnehmer::IsValidIdentifier(uint32_t) const
{
    return false;
}

bool CTeilnehmer::Matches(uint32_t) const
{
    return false;
}

std::string CTeilnehmer::DisplayName() const
{
    // When the name equals the second text, the identifier is appended, e.g. "Brake (1A0)".
    if (m_name == m_secondText)
        return m_name + " (" + IdentifierText() + ")";
    return m_name;
}

bool CTeilnehmer::SetName(const std::string& text)
{
    // The second flag is reset even when the name is unchanged.
    m_secondFlag = 0;
    if (text == m_name)
        return false;
    m_name = text;
    return true;
}

int CTeilnehmer::FrameFormatStringId() const
{
    switch (FrameFormat()) {
    case 0:
        return 224;
    case 1:
        return 225;
    default:
        return 0;
    }
}

bool CTeilnehmer::SetFrameFormat(int32_t format)
{
    if (format == m_frameFormat)
        return false;
    m_frameFormat = format;
    // Re-applying clamps the identifier to the new format's maximum.
    SetIdentifier(m_identifier);
    return true;
}

std::string CTeilnehmer::IdentifierText() const
{
    return {};
}

bool CTeilnehmer::SetIdentifier(uint32_t value)
{
    const uint32_t clamped = std::min(value, MaximumIdentifier());
    if (clamped == m_identifier)
        return false;
    m_identifier = clamped;
    return true;
}

uint32_t CTeilnehmer::MaximumIdentifier() const
{
    return 0;
}

bool CTeilnehmerCAN::IsValidIdentifier(uint32_t value) const
{
    // A value marked extended is always valid. Otherwise its low 29 bits must fit the standard
    // range: 0x7FF passes, 0x800 fails.
    if (value & ExtendedKeyBit)
        return true;
    return (value & MaxExtendedIdentifier) <= MaxStandardIdentifier;
}

bool CTeilnehmerCAN::Matches(uint32_t value) const
{
    if (!IsValidIdentifier(value) || (value & MaxExtendedIdentifier) != Identifier())
        return false;
    const bool extended = (value & ExtendedKeyBit) != 0;
    // The marker must agree with the format: bit 31 set needs format 1, clear needs format 0.
    return extended ? FrameFormat() == 1 : FrameFormat() == 0;
}

std::string CTeilnehmerCAN::IdentifierText() const
{
    if (FrameFormat() != 0 && FrameFormat() != 1)
        return {};
    return canrx::IdentifierText(Identifier(), FrameFormat() == 1);
}

uint32_t CTeilnehmerCAN::MaximumIdentifier() const
{
    switch (FrameFormat()) {
    case 0:
        return MaxStandardIdentifier;
    case 1:
        return MaxExtendedIdentifier;
    default:
        // Any other format allows only identifier 0, so SetIdentifier clamps to 0.
        return 0;
    }
}

} // namespace canrx
