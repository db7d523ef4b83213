#include "symbols/SignalText.h"

#include "symbols/SignalExtraction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace canrx {

namespace {

// Large enough for the fixed form of the largest double with 31 decimal places.
constexpr std::size_t FixedBufferSize = 400;

void AppendFixedWithSeparator(std::string& out, double value, int places, char separator)
{
    const std::size_t start = out.size();
    AppendFixed(out, value, places);
    const auto point = out.find('.', start);
    if (point != std::string::npos)
        out[point] = separator;
}

// Integer text of the raw value itself, with the decimal places the signal asks for as
// zeros. A double cannot hold more than 53 bits, so this is what shows every bit of a
// wide signal when scale and offset leave the value unchanged.
template <typename Integer>
void AppendExactDecimal(std::string& out, Integer value, int places, char separator)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
    if (places > 0) {
        out += separator;
        out.append(static_cast<std::size_t>(places), '0');
    }
}

void AppendHexDigits(std::string& out, uint64_t magnitude, unsigned width)
{
    char buffer[17];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, 16).ptr;
    const auto digits = static_cast<unsigned>(end - buffer);
    if (digits < width)
        out.append(width - digits, '0');
    for (const char* digit = buffer; digit != end; ++digit)
        out += (*digit >= 'a') ? static_cast<char>(*digit - 'a' + 'A') : *digit;
}

// Truncation toward zero that stays defined outside the integer range: NaN and values
// beyond it give the value x86 gives, the most negative one.
int64_t TruncateToInt64(double value)
{
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (value >= -limit && value < limit)
        return static_cast<int64_t>(value);
    return std::numeric_limits<int64_t>::min();
}

// Negative values wrap as two's complement, values beyond 2^64 saturate, NaN gives 0.
uint64_t TruncateToUint64(double value)
{
    constexpr double limit = 18446744073709551616.0;  // 2^64
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<uint64_t>::max();
    if (value >= 0)
        return static_cast<uint64_t>(value);
    return static_cast<uint64_t>(TruncateToInt64(value));
}

const std::string* EnumerationEntry(const SymbolSignal& signal, uint64_t bits)
{
    if (SignalByteCount(signal.length) > 4)
        return nullptr;
    const auto entry = signal.enumValues.find(static_cast<uint32_t>(bits));
    if (entry == signal.enumValues.end() || entry->second.empty())
        return nullptr;
    return &entry->second;
}

void AppendIntegerText(std::string& out, const PhysicalValue& value, const SymbolSignal& signal, char separator)
{
    const bool isSigned = signal.dataType == DataType::Signed;
    const unsigned width = 2 * SignalByteCount(signal.length);
    const bool exact = signal.scale == 1.0 && signal.offset == 0.0 && !value.clamped;

    int32_t format = signal.formatType;
    if (format == FormatType::Enumeration) {
        if (const std::string* entry = ValueText(signal, value.bits, PlacementRule::Symx)) {
            out += *entry;
            return;
        }
        format = FormatType::Decimal;
    }

    if (format == FormatType::Decimal) {
        if (!exact)
            AppendFixedWithSeparator(out, value.value, signal.DecimalPlaces(), separator);
        else if (isSigned)
            AppendExactDecimal(out, static_cast<int64_t>(value.bits), signal.DecimalPlaces(), separator);
        else
            AppendExactDecimal(out, value.bits, signal.DecimalPlaces(), separator);
    } else if (format == FormatType::Hexadecimal) {
        if (isSigned) {
            const int64_t number = exact ? static_cast<int64_t>(value.bits) : TruncateToInt64(value.value);
            const uint64_t magnitude = number < 0 ? uint64_t{0} - static_cast<uint64_t>(number)
                                                  : static_cast<uint64_t>(number);
            if (number < 0)
                out += '-';
            out += "0x";
            AppendHexDigits(out, magnitude, width);
        } else {
            out += "0x";
            AppendHexDigits(out, exact ? value.bits : TruncateToUint64(value.value), width);
        }
    } else {
        return;
    }
    AppendUnit(out, signal.unit);
}

} // namespace

namespace {

// Signal values are mostly small numbers with a few decimal places. Scaling them to an
// integer gives the same digits as the correctly rounded conversion whenever the scaled
// value is far enough from a rounding tie: below 2^40 the product is off by at most
// 2^-14, so a fraction more than 2^-10 away from one half rounds the same way.
// Returns false when the general conversion has to decide.
bool AppendFixedScaled(std::string& out, double value, int places)
{
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr uint64_t IntegerPowers[] = {1,      10,      100,      1000,      10000,
                                                 100000, 1000000, 10000000, 100000000, 1000000000};
    if (places < 0 || places > 9 || !std::isfinite(value))
        return false;
    const double scaled = std::fabs(value) * Powers[places];
    if (!(scaled < 0x1p40))
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= 0x1p-10)
        return false;
    const uint64_t digits = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    const uint64_t integerPart = digits / IntegerPowers[places];
    uint64_t fractionPart = digits % IntegerPowers[places];

    char buffer[40];
    char* at = buffer;
    if (std::signbit(value))
        *at++ = '-';  // "-0.00" for small negative values, as the general conversion writes
    at = std::to_chars(at, buffer + 24, integerPart).ptr;
    if (places > 0) {
        *at++ = '.';
        for (int i = places - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + fractionPart % 10);
            fractionPart /= 10;
        }
        at += places;
    }
    out.append(buffer, at);
    return true;
}

} // namespace

void AppendFixed(std::string& out, double value, int places)
{
    if (AppendFixedScaled(out, value, places))
        return;
    char buffer[FixedBufferSize];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    out.append(buffer, result.ptr);
}

void AppendSignalText(std::string& out, uint64_t dataWord, const SymbolSignal& signal, unsigned startBit,
                      char decimalSeparator)
{
    const PhysicalValue value = DecodePhysical(dataWord, signal, startBit);
    if (!value.valid)
        return;
    switch (signal.dataType) {
    case DataType::Signed:
    case DataType::Unsigned:
        AppendIntegerText(out, value, signal, decimalSeparator);
        break;
    case DataType::Float:
    case DataType::Double:
        AppendFixedWithSeparator(out, value.value, 6, decimalSeparator);
        AppendUnit(out, signal.unit);
        break;
    default:
        break;
    }
}

const std::string* ValueText(const SymbolSignal& signal, uint64_t bits, PlacementRule rule)
{
    const bool integer = signal.dataType == DataType::Signed || signal.dataType == DataType::Unsigned;
    if (rule == PlacementRule::Symx)
        return integer && signal.formatType == FormatType::Enumeration ? EnumerationEntry(signal, bits) : nullptr;
    if (!integer || signal.valueTexts.empty())
        return nullptr;
    const auto entry = signal.valueTexts.find(static_cast<int64_t>(bits));
    return entry != signal.valueTexts.end() ? &entry->second : nullptr;
}

void AppendSignalFigure(std::string& out, double value, const SymbolSignal& signal, char decimalSeparator)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    const bool floating = signal.dataType == DataType::Float || signal.dataType == DataType::Double;
    AppendFixedWithSeparator(out, value, floating ? 6 : signal.DecimalPlaces(), decimalSeparator);
}

void AppendUnit(std::string& out, const std::string& unit)
{
    if (unit.empty())
        return;
    const char first = unit.front();
    // "1/min" right after the number would read as part of it.
    if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.' || first == ',')
        out += ' ';
    out += unit;
}

void AppendDbcSignalText(std::string& out, const uint8_t* data, const SymbolSignal& signal,
                         const DbcBitPlacement& placement, char decimalSeparator)
{
    const PhysicalValue value = DecodeDbcPhysical(data, signal, placement);
    if (!value.valid)
        return;
    const bool isSigned = signal.dataType == DataType::Signed;
    if (signal.dataType == DataType::Signed || signal.dataType == DataType::Unsigned) {
        if (const std::string* text = ValueText(signal, value.bits, PlacementRule::Dbc)) {
            out += *text;
            return;
        }
        if (signal.scale == 1.0 && signal.offset == 0.0) {
            if (isSigned)
                AppendExactDecimal(out, static_cast<int64_t>(value.bits), signal.DecimalPlaces(), decimalSeparator);
            else
                AppendExactDecimal(out, value.bits, signal.DecimalPlaces(), decimalSeparator);
        } else {
            AppendFixedWithSeparator(out, value.value, signal.DecimalPlaces(), decimalSeparator);
        }
    } else {
        AppendFixedWithSeparator(out, value.value, 6, decimalSeparator);
    }
    AppendUnit(out, signal.unit);
}

} // namespace canrx
