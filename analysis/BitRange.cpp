/*
 * Turns a bit range (a message key plus start bit, length, byte order and sign) into text and
 * back, reads its value from telegram data, and words the behaviour search's results.
 * CandidateText writes "identifier start|length@order sign", CandidateSignalName puts "0x" before
 * it, and CandidateOfName parses that form back into the same range. BitRangeValue reads a range
 * through the DBC placement and extraction code. CandidateFoundSignal gives a range the full span
 * of values its bits can hold, which DbcSignalLine then writes out as a signal line.
 */
#include "analysis/BehaviourSearch.h"

#include "platform/Translatable.h"
#include "symbols/DbcPlacement.h"
#include "symbols/SymbolRecords.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>

namespace canrx {

// "@0" marks Motorola and "@1" Intel, then "+" unsigned or "-" signed; start 8, length 12, Intel,
// unsigned gives "8|12@1+".
std::string DbcBitNotation(const BitRange& range)
{
    return std::to_string(range.startBit) + "|" + std::to_string(range.length) + "@" + (range.motorola ? "0" : "1") +
           (range.isSigned ? "-" : "+");
}

std::string CandidateText(const BitRange& range)
{
    char identifier[16];
    const bool extended = (range.messageKey & ExtendedKeyFlag) != 0;
    // Extended keys print eight hex digits and standard keys three, with the flag masked off, so
    // key 0x1A0 with start 8, length 12, Intel, unsigned gives "1A0 8|12@1+". The 16-byte buffer
    // holds eight digits and the terminator.
    std::snprintf(identifier, sizeof identifier, extended ? "%08X" : "%03X", range.messageKey & IdentifierMask);
    return std::string(identifier) + " " + DbcBitNotation(range);
}

std::string CandidateSignalName(const BitRange& range)
{
    return "0x" + CandidateText(range);
}

std::optional<BitRange> CandidateOfName(std::string_view name)
{
    if (!name.starts_with("0x"))
        return std::nullopt;
    const char* at = name.data() + 2;
    const char* const end = name.data() + name.size();
    BitRange range;
    unsigned start = 0;
    unsigned length = 0;
    // Parses a number at `at` in the given base, requires the character after it to be `after`,
    // and steps past that character; it fails when there are no digits, when the value overflows,
    // or when the text ends before the separator.
    const auto number = [&](auto& value, int base, char after) {
        const auto [stop, error] = std::from_chars(at, end, value, base);
        if (error != std::errc() || stop == end || *stop != after)
            return false;
        at = stop + 1;
        return true;
    };
    if (!number(range.messageKey, 16, ' ') || !number(start, 10, '|') || !number(length, 10, '@'))
        return std::nullopt;
    // After the '@' exactly two characters must remain: the order digit and the sign.
    if (end - at != 2 || (at[0] != '0' && at[0] != '1') || (at[1] != '+' && at[1] != '-'))
        return std::nullopt;
    // Eight digits name an extended identifier, as CandidateText writes one.
    const std::size_t digits = name.find(' ') - 2;
    // Any digit count other than eight leaves the extended flag clear. find(' ') cannot fail here,
    // because the first number was parsed up to a space.
    if (digits == 8)
        range.messageKey |= ExtendedKeyFlag;
    // Start and length are parsed as unsigned and range-checked only here, before being narrowed
    // to the BitRange fields.
    if (start > UINT16_MAX || length < 1 || length > 64)
        return std::nullopt;
    range.startBit = uint16_t(start);
    range.length = uint8_t(length);
    range.motorola = at[0] == '0';
    range.isSigned = at[1] == '-';
    return range;
}

std::optional<PlottedSignal> CandidateSignal(const BitRange& range)
{
    return AdHocSignal(range.messageKey, range.startBit, range.length, range.motorola, range.isSigned,
                       CandidateSignalName(range));
}

FoundSignal CandidateFoundSignal(const BitRange& range, const std::string& name)
{
    FoundSignal signal;
    signal.name = name;
    signal.startBit = range.startBit;
    signal.length = range.length;
    signal.motorola = range.motorola;
    signal.isSigned = range.isSigned;
    if (range.isSigned) {
        // Signed length 8 gives -128 to 127. Unsigned length 8 gives a maximum of 255, and the
        // minimum stays as FoundSignal starts it.
        signal.minimum = -std::ldexp(1.0, range.length - 1);
        signal.maximum = std::ldexp(1.0, range.length - 1) - 1;
    } else {
        signal.maximum = std::ldexp(1.0, range.length) - 1;
    }
    return signal;
}

std::string DbcSignalLine(const BitRange& range, const std::string& name)
{
    return FoundSignalLine(CandidateFoundSignal(range, name));
}

std::optional<int64_t> BitRangeValue(const BitRange& range, const uint8_t* data, std::size_t byteCount)
{
    const auto placement = PlaceDbcSignal(range.startBit, range.length, range.motorola, range.isSigned);
    // Nothing when the placement is invalid or the telegram has fewer bytes than the placement
    // needs.
    if (!placement || placement->bytesNeeded > byteCount)
        return std::nullopt;
    // The extraction reads a whole 8-byte window (and one byte beyond when bits spill),
    // so a short telegram is read from a copy padded with zeros.
    std::array<uint8_t, DbcMaxDataBytes + 8> padded{};
    // The copy is capped at DbcMaxDataBytes, so it always fits the padded array.
    std::memcpy(padded.data(), data, std::min<std::size_t>(byteCount, DbcMaxDataBytes));
    // The raw bits go through DbcSignedBits with the placement's sign before the cast to int64_t.
    return static_cast<int64_t>(DbcSignedBits(DbcRawBits(padded.data(), *placement), *placement));
}

std::string BehaviourName(const BehaviourCondition& condition)
{
    switch (condition.behaviour) {
    case Behaviour::Changed:
        return "changed";
    case Behaviour::Unchanged:
        return "unchanged";
    case Behaviour::Increased:
        return "increased";
    case Behaviour::Decreased:
        return "decreased";
    case Behaviour::Equals:
        return "equals " + std::to_string(condition.value);
    }
    return {};
}

std::string CandidateBehaviourText(const BehaviourCondition& condition, const CandidateBehaviour& behaviour)
{
    switch (condition.behaviour) {
    case Behaviour::Unchanged:
        return std::to_string(behaviour.first);
    case Behaviour::Equals:
        // Equals shows no values here, because BehaviourName already names the value.
        return {};
    case Behaviour::Increased:
    case Behaviour::Decreased:
        return std::to_string(behaviour.first) + " -> " + std::to_string(behaviour.last);
    case Behaviour::Changed:
        // Five distinct values, first 0 and last 3, give "3 or more values, 0 -> 3" in the
        // translated wording.
        return (behaviour.distinctValues > 2 ? Translated("BehaviourSearch", "3 or more values")
                                             : Translated("BehaviourSearch", "2 values"))
             + ", " + std::to_string(behaviour.first) + " -> " + std::to_string(behaviour.last);
    }
    return {};
}

std::string EquivalentRangesText(uint32_t equivalents)
{
    // Zero gives empty text, one the singular phrase, and larger counts are substituted into the
    // plural phrase.
    if (equivalents == 0)
        return {};
    if (equivalents == 1)
        return Translated("BehaviourSearch", "and 1 wider range alike");
    return Substituted(Translated("BehaviourSearch", "and %1 wider ranges alike"), {std::to_string(equivalents)});
}

} // namespace canrx
