/*
 * Formats, checks, clamps and compares CAN identifiers, and keeps one identifier together with its
 * frame format, name and second text. Both setters and the constructor clamp through
 * SetIdentifier, so the stored identifier never exceeds its format's maximum. The setters report
 * whether anything changed. Matches reads the packed form, with bit 31 as the extended marker.
 */
#include "CanIdentifier.h"

#include <algorithm>
#include <cstdio>

namespace canrx {

std::string IdentifierText(uint32_t identifier, bool extended, bool hexadecimal)
{
    if (hexadecimal) {
        // "%08X" / "%03X" without snprintf: the transport layer names identifiers per message.
        static constexpr char Digits[] = "0123456789ABCDEF";
        // Digits start at the format's width and grow while higher nibbles are set. A standard
        // value of 0x1ABC therefore gives "1ABC", not a cut-off "ABC", and eight digits cover all
        // 32 bits.
        int digits = extended ? 8 : 3;
        while (digits < 8 && (identifier >> (4 * digits)) != 0)
            ++digits;
        std::string text(static_cast<std::size_t>(digits), '0');
        for (int i = digits - 1; i >= 0; --i, identifier >>= 4)
            text[static_cast<std::size_t>(i)] = Digits[identifier & 0x0F];
        return text;
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, extended ? "%09u" : "%u", identifier);
    return buffer;
}

bool CanIdentifier::IsValidIdentifier(uint32_t value)
{
    // With bit 31 set, every lower value passes. Without it, the lower 29 bits must fit in 11
    // bits, so 0x800 is rejected.
    if (value & ExtendedKeyBit)
        return true;
    return (value & MaxExtendedIdentifier) <= MaxStandardIdentifier;
}

bool CanIdentifier::Matches(uint32_t value) const
{
    // Both the number and the format must agree: 0x80000123 matches 0x123 only when the format is
    // extended, and plain 0x123 only when it is standard.
    if (!IsValidIdentifier(value) || (value & MaxExtendedIdentifier) != m_identifier)
        return false;
    const bool extended = (value & ExtendedKeyBit) != 0;
    return extended == (m_frameFormat == CanFrameFormat::Extended);
}

std::string CanIdentifier::DisplayName() const
{
    if (m_name == m_secondText)
        return m_name + " (" + IdentifierText() + ")";
    return m_name;
}

bool CanIdentifier::SetName(const std::string& text)
{
    if (text == m_name)
        return false;
    m_name = text;
    return true;
}

int CanIdentifier::FrameFormatStringId() const
{
    return m_frameFormat == CanFrameFormat::Extended ? 225 : 224;
}

bool CanIdentifier::SetFrameFormat(CanFrameFormat format)
{
    if (format == m_frameFormat)
        return false;
    m_frameFormat = format;
    // Re-applying clamps the identifier to the new format's maximum.
    SetIdentifier(m_identifier);
    return true;
}

std::string CanIdentifier::IdentifierText() const
{
    return canrx::IdentifierText(m_identifier, m_frameFormat == CanFrameFormat::Extended);
}

bool CanIdentifier::SetIdentifier(uint32_t value)
{
    // For example, 0x12345 on a standard identifier is stored as 0x7FF, and setting 0x7FF again
    // then returns false.
    const uint32_t clamped = std::min(value, MaximumIdentifier());
    if (clamped == m_identifier)
        return false;
    m_identifier = clamped;
    return true;
}

uint32_t CanIdentifier::MaximumIdentifier() const
{
    return m_frameFormat == CanFrameFormat::Extended ? MaxExtendedIdentifier : MaxStandardIdentifier;
}

} // namespace canrx
