#pragma once
// One CAN identifier with its frame format, a name and a second text. The find dialog,
// the trigger page, the store and the CSV export check, clamp, compare and format
// identifiers through it so that all agree.

#include <cstdint>
#include <string>

namespace canrx {

constexpr uint32_t ExtendedKeyBit = 0x80000000u;
constexpr uint32_t MaxStandardIdentifier = 0x7FF;
constexpr uint32_t MaxExtendedIdentifier = 0x1FFFFFFF;

// Upper-case hexadecimal zero-filled to 3 (standard) or 8 (extended) digits, or decimal:
// standard without leading zeros, extended zero-filled to 9 digits.
std::string IdentifierText(uint32_t identifier, bool extended, bool hexadecimal = true);

enum class CanFrameFormat : int32_t { Standard = 0, Extended = 1 };

class CanIdentifier {
public:
    CanIdentifier() = default;
    CanIdentifier(uint32_t identifier, CanFrameFormat format)
    {
        SetFrameFormat(format);
        SetIdentifier(identifier);
    }

    // Values carry bit 31 as the extended marker and bits 0-28 as the identifier.
    static bool IsValidIdentifier(uint32_t value);
    bool Matches(uint32_t value) const;

    // The name, followed by the identifier text in brackets when it equals the second text.
    std::string DisplayName() const;
    // False when the name is unchanged.
    bool SetName(const std::string& text);
    const std::string& Name() const { return m_name; }
    void SetSecondText(const std::string& text) { m_secondText = text; }

    // String-table id of the format's name (224 "standard", 225 "extended").
    int FrameFormatStringId() const;
    CanFrameFormat FrameFormat() const { return m_frameFormat; }
    // Clamps the identifier to the new format's maximum; false when unchanged.
    bool SetFrameFormat(CanFrameFormat format);

    // Upper-case hexadecimal, 3 digits for standard and 8 for extended identifiers.
    std::string IdentifierText() const;
    uint32_t Identifier() const { return m_identifier; }
    // Clamps to the format's maximum; false when the stored identifier is unchanged.
    bool SetIdentifier(uint32_t value);
    uint32_t MaximumIdentifier() const;

private:
    std::string m_name;
    std::string m_secondText;
    CanFrameFormat m_frameFormat = CanFrameFormat::Standard;
    uint32_t m_identifier = 0;
};

} // namespace canrx
