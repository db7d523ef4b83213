/*
 * Builds the text of one list cell from a ListEntry. CellText dispatches on the entry kind to
 * separate builders for telegrams, overruns and errors; any other kind shows only its number. The
 * telegram builder weighs the row's own flags (decoding applied, raw row, undefined) with the view
 * mode and the show-raw setting to decide what each column shows. Data and ASCII texts are written
 * into fixed stack buffers and then appended. Time texts go through the format's locale and time
 * zone, with fixed fallbacks when those pointers are null.
 */
#include "CellText.h"

#include "ErrorFrame.h"
#include "CanIdentifier.h"
#include "FormattedText.h"
#include "platform/Locale.h"


namespace canrx {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Values above 0x7FFFFFFF come out negative; for example, 0x80000000 reads "-2147483648".
std::string NumberText(uint32_t value)
{
    // The views print numbers as signed ints.
    return std::to_string(static_cast<int32_t>(value));
}

bool IsDecodedRow(const ListEntry& e)
{
    return e.Has(EntryFlags::DecodingApplied);
}

// Whether a row built by the decoder shows its number and time: the first row of a
// telegram does, and an undefined telegram's rows do unless every raw row is shown.
bool ShowsNumberAndTime(const ListEntry& e, const CellFormat& format)
{
    if (!IsDecodedRow(e))
        return true;
    // Trace: a decoded row with subIndex 0 but no RawRow flag, while showRaw is All, is not first.
    // Unless it is undefined, its number and time cells stay empty.
    const bool first = (e.Has(EntryFlags::RawRow) || format.showRaw == ShowRawMode::None) && e.subIndex == 0;
    return first || (e.Has(EntryFlags::Undefined) && format.showRaw != ShowRawMode::All);
}

std::string TimeText(const ListEntry& e, const CellFormat& format)
{
    // The static fallbacks let a format without a locale or time zone still produce a time text
    // instead of dereferencing null.
    static const FixedLocaleFormat fallbackLocale;
    static const FixedTimeZone fallbackZone;
    const LocaleFormat& locale = format.locale ? *format.locale : fallbackLocale;
    if (format.relativeTime)
        return RelativeTimeText(e.deltaTime, locale);
    return AbsoluteTimeText(e.time, locale, format.timeZone ? *format.timeZone : fallbackZone);
}

std::string PlainDataText(const ListEntry& e, const CellFormat& format)
{
    if (e.frameType == FrameType::Remote)
        return RemoteFrameText(e.dlc);
    return DataText(e, format.dataHex);
}

std::string TelegramCell(const ListEntry& e, CellColumn column, const CellFormat& format)
{
    // Decoding here follows the row's DecodingApplied flag, not format.decoding.
    const bool decoded = IsDecodedRow(e);
    switch (column) {
    case CellColumn::Number:
        return ShowsNumberAndTime(e, format) ? NumberText(e.number) : std::string();
    case CellColumn::Time:
        return ShowsNumberAndTime(e, format) ? TimeText(e, format) : std::string();
    case CellColumn::Count:
        return format.mode == ViewMode::Overwrite ? NumberText(e.count) : std::string();
    case CellColumn::Type:
        return {};
    case CellColumn::IdOrName:
        return decoded ? e.name : IdentifierText(e.identifier, e.extended != 0, format.identifierHex);
    case CellColumn::Dlc:
        // The column shows the byte count from DlcToByteCount, not the DLC code itself.
        return decoded ? std::string() : NumberText(DlcToByteCount(e.dlc));
    case CellColumn::Data:
        if (decoded) {
            // The first raw row and every undefined row put the identifier in front of the raw
            // bytes, as the IdOrName column shows the row's name for decoded rows.
            if ((e.Has(EntryFlags::RawRow) && e.subIndex == 0) || e.Has(EntryFlags::Undefined))
                return "ID:" + IdentifierText(e.identifier, e.extended != 0, format.identifierHex) + "  "
                     + PlainDataText(e, format);
            return e.decodedText;
        }
        return PlainDataText(e, format);
    case CellColumn::Ascii:
        // Remote frames carry no data bytes, and decoded rows other than raw ones show decoded
        // text, so both leave the ASCII cell empty.
        if (e.frameType == FrameType::Remote || (decoded && !e.Has(EntryFlags::RawRow)))
            return {};
        return AsciiText(e);
    }
    return {};
}

std::string OverrunCell(const ListEntry& e, CellColumn column, const CellFormat& format)
{
    // In scroll mode an overrun shows "-" in its number and DLC cells; in overwrite mode it shows
    // its number and count and leaves DLC empty.
    const bool overwrite = format.mode == ViewMode::Overwrite;
    switch (column) {
    case CellColumn::Number:
        return overwrite ? NumberText(e.number) : "-";
    case CellColumn::Count:
        return overwrite ? NumberText(e.count) : std::string();
    case CellColumn::IdOrName:
        return Translated("TelegramListView", "Overrun");
    case CellColumn::Dlc:
        return overwrite ? std::string() : "-";
    case CellColumn::Type:
        return {};
    case CellColumn::Time:
    case CellColumn::Data:
    case CellColumn::Ascii:
        return "-";
    }
    return {};
}

std::string ErrorCell(const ListEntry& e, CellColumn column, const CellFormat& format)
{
    switch (column) {
    case CellColumn::Number:
        return NumberText(e.number);
    case CellColumn::Time:
        return TimeText(e, format);
    case CellColumn::Count:
        return format.mode == ViewMode::Overwrite ? NumberText(e.count) : std::string();
    case CellColumn::IdOrName:
        return Translated("TelegramListView", "Error");
    case CellColumn::Data:
        return ErrorFrameText(e.errorCode);
    // Type, Dlc and Ascii fall here and stay empty.
    default:
        return {};
    }
}

} // namespace

std::string RemoteFrameText(unsigned length)
{
    return Substituted(Translated("TelegramListView", "Remote frame (length = %1)"), {std::to_string(length)});
}

std::string CellText(const ListEntry& entry, CellColumn column, const CellFormat& format)
{
    switch (entry.kind) {
    case EntryKind::Message:
        return TelegramCell(entry, column, format);
    case EntryKind::Overrun:
        return OverrunCell(entry, column, format);
    case EntryKind::Error:
        return ErrorCell(entry, column, format);
    default:
        // Events (and kinds nobody defined) show only "-kind"; the view paints the band.
        if (column == CellColumn::Number)
            return "-" + std::to_string(static_cast<uint32_t>(entry.kind));
        return {};
    }
}

std::size_t FormatDataText(char* out, const ListEntry& entry, bool hexadecimal)
{
    const unsigned count = DlcToByteCount(entry.dlc);
    // Hex bytes take two characters and decimal bytes three, zero-padded (7 as "007"). Each byte
    // after the first is preceded by one blank, and nothing terminates the text.
    char* p = out;
    for (unsigned i = 0; i < count; ++i) {
        if (i != 0)
            *p++ = ' ';
        const uint8_t byte = entry.data[i];
        if (hexadecimal) {
            *p++ = HexDigits[byte >> 4];
            *p++ = HexDigits[byte & 0x0F];
        } else {
            *p++ = static_cast<char>('0' + byte / 100);
            *p++ = static_cast<char>('0' + byte / 10 % 10);
            *p++ = static_cast<char>('0' + byte % 10);
        }
    }
    return static_cast<std::size_t>(p - out);
}

std::size_t FormatAsciiText(char* out, const ListEntry& entry)
{
    const unsigned count = DlcToByteCount(entry.dlc);
    // One character per byte with no terminator; the return value is the only length the caller
    // gets.
    for (unsigned i = 0; i < count; ++i)
        out[i] = AsciiCharOf(entry.data[i]);
    return count;
}

void AppendDataText(std::string& text, const ListEntry& entry, bool hexadecimal)
{
    // MaxDataTextLength fits 64 bytes in decimal: 64 × 3 digits plus 63 blanks makes 255
    // characters.
    char buffer[MaxDataTextLength];
    text.append(buffer, FormatDataText(buffer, entry, hexadecimal));
}

std::string DataText(const ListEntry& entry, bool hexadecimal)
{
    std::string text;
    AppendDataText(text, entry, hexadecimal);
    return text;
}

void AppendAsciiText(std::string& text, const ListEntry& entry)
{
    char buffer[MaxAsciiTextLength];
    text.append(buffer, FormatAsciiText(buffer, entry));
}

std::string AsciiText(const ListEntry& entry)
{
    std::string text;
    AppendAsciiText(text, entry);
    return text;
}

std::string AbsoluteTimeText(const TimeStamp& stamp, const LocaleFormat& locale, const TimeZoneInfo& timeZone)
{
    // Zero is a time (the start of the epoch, as a log may hold it), not the lack of one.
    if (stamp.IsNoTime())
        return "-";
    // Only whole seconds pass through the time zone; milliseconds and microseconds come straight
    // from the stamp, giving for example "12:03:07,045,120" with a comma separator.
    const LocalDateTime local = timeZone.ToLocal(stamp.seconds);
    const char separator = locale.DecimalSeparator();
    std::string text = locale.ShortDate(local.year, local.month, local.day) + "  ";
    AppendFormatted(text, "%02u:%02u:%02u%c%03u%c%03u", unsigned(local.hour), unsigned(local.minute),
                    unsigned(local.second), separator, unsigned(stamp.milliseconds), separator,
                    unsigned(stamp.microseconds));
    return text;
}

std::string RelativeTimeText(const TimeStamp& stamp, const LocaleFormat& locale)
{
    if (stamp.IsNoTime())
        return "-";
    const char separator = locale.DecimalSeparator();
    std::string text;
    // Seconds are padded to three places, so 2 s 5 ms 7 µs with a point separator reads "
    // 2.005.007"; longer counts widen the text.
    AppendFormatted(text, "%3u%c%03u%c%03u", unsigned(stamp.seconds), separator, unsigned(stamp.milliseconds),
                    separator, unsigned(stamp.microseconds));
    return text;
}

} // namespace canrx
