#pragma once
// Identifier value objects: one CAN identifier with its frame format, a name and a
// second text. The find dialog, the trigger page, the store and the CSV export check,
// clamp, compare and format identifiers through them so that all agree.
// CTeilnehmer is the format-neutral base whose identifier operations do nothing;
// CTeilnehmerCAN gives them CAN meaning.

#include <cstdint>
#include <string>

namespace canrx {

constexpr uint32_t ExtendedKeyBit = 0x80000000u;
constexpr uint32_t MaxStandardIdentifier = 0x7FF;
constexpr uint32_t MaxExtendedIdentifier = 0x1FFFFFFF;

// Upper-case hexadecimal zero-filled to 3 (standard) or 8 (extended) digits, or decimal:
// standard without leading zeros, extended zero-filled to 9 digits.
std::string IdentifierText(uint32_t identifier, bool extended, bool hexadecimal = true);

class CTeilnehmer {
public:
    CTeilnehmer() = default;
    virtual ~CTeilnehmer() = default;
    CTeilnehmer(const CTeilnehmer&) = default;
    CTeilnehmer& operator=(const CTeilnehmer&) = default;

    // Values carry bit 31 as the extended marker and bits 0-28 as the identifier.
    virtual bool IsValidIdentifier(uint32_t value) const;
    virtual bool Matches(uint32_t value) const;
    virtual std::string DisplayName() const;
    virtual bool SetName(const std::string& text);
    // String-table id of the format's name (224 "standard", 225 "extended"), 0 for none.
    virtual int FrameFormatStringId() const;
    virtual int32_t FrameFormat() const { return m_frameFormat; }
    virtual bool SetFrameFormat(int32_t format);
    virtual std::string IdentifierText() const;
    virtual uint32_t Identifier() const { return m_identifier; }
    virtual bool SetIdentifier(uint32_t value);
    virtual uint32_t Reserved() const { return 0; }
    virtual uint32_t MaximumIdentifier() const;

    const std::string& Name() const { return m_name; }
    void SetSecondText(const std::string& text) { m_secondText = text; }
    int32_t FirstFlag() const { return m_firstFlag; }
    int32_t SecondFlag() const { return m_secondFlag; }

protected:
    explicit CTeilnehmer(int32_t frameFormat) : m_frameFormat(frameFormat) {}

private:
    int32_t m_firstFlag = 1;
    int32_t m_secondFlag = 0;
    std::string m_name;
    std::string m_secondText;
    int32_t m_frameFormat = -1;
    uint32_t m_identifier = 0;
};

class CTeilnehmerCAN : public CTeilnehmer {
public:
    CTeilnehmerCAN() : CTeilnehmer(0) {}
    CTeilnehmerCAN(uint32_t identifier, int32_t frameFormat) : CTeilnehmer(0)
    {
        SetFrameFormat(frameFormat);
        SetIdentifier(identifier);
    }

    bool IsValidIdentifier(uint32_t value) const override;
    bool Matches(uint32_t value) const override;
    std::string IdentifierText() const override;
    uint32_t MaximumIdentifier() const override;
};

} // namespace canrx
