#pragma once
// The texts the list views show in each cell of a row, for both view modes. The store
// produces them on request for visible cells only; views hold no row data.

#include "store/ListEntry.h"
#include "store/TelegramDecoder.h"
#include "platform/Translatable.h"

#include <string>

namespace canrx {

class LocaleFormat;
class TimeZoneInfo;

enum class ViewMode : uint32_t { Scroll = 0, Overwrite = 1 };

// Logical columns; the views map their list columns onto these. IdOrName is the
// identifier column with decoding off and the name column with decoding on.
enum class CellColumn { Number, Time, Count, Type, IdOrName, Dlc, Data, Ascii };

struct CellFormat {
    ViewMode mode = ViewMode::Scroll;
    bool decoding = false;  // symbolic decoding: names and decoded texts in place of numbers
    bool identifierHex = true;
    bool dataHex = true;
    bool relativeTime = false;
    ShowRawMode showRaw = ShowRawMode::All;
    const LocaleFormat* locale = nullptr;    // required for absolute and relative time texts
    const TimeZoneInfo* timeZone = nullptr;  // required for absolute time texts
};

std::string CellText(const ListEntry& entry, CellColumn column, const CellFormat& format);

// The words a cell can hold beyond numbers and names come in the user's language
// (platform/Translatable.h), as do error frame texts (store/ErrorFrame.h).
// The data text of a remote frame asking for `length` bytes.
std::string RemoteFrameText(unsigned length);

// Longest data and ASCII texts: 64 bytes as "%03d " without the last blank.
constexpr std::size_t MaxDataTextLength = 64 * 4 - 1;
constexpr std::size_t MaxAsciiTextLength = 64;

// Writes the data text into out (at least MaxDataTextLength characters) and returns its length.
std::size_t FormatDataText(char* out, const ListEntry& entry, bool hexadecimal);
std::size_t FormatAsciiText(char* out, const ListEntry& entry);
// A data byte as the ASCII text shows it. The text is Latin-1: 0x7F to 0x9F are control
// characters there, as below 32, and would paint as empty boxes.
inline char AsciiCharOf(uint8_t byte)
{
    return byte < 32 || (byte >= 0x7F && byte <= 0x9F) ? '.' : static_cast<char>(byte);
}

// Each counted data byte as "%02X " or "%03d ", the trailing blank removed.
void AppendDataText(std::string& text, const ListEntry& entry, bool hexadecimal);
std::string DataText(const ListEntry& entry, bool hexadecimal);
// One character per data byte, bytes below 32 as "."; other bytes unchanged (Latin-1).
void AppendAsciiText(std::string& text, const ListEntry& entry);
std::string AsciiText(const ListEntry& entry);
// Local date and time with microseconds; "-" for a zero or missing stamp.
std::string AbsoluteTimeText(const TimeStamp& stamp, const LocaleFormat& locale, const TimeZoneInfo& timeZone);
// Seconds, milliseconds and microseconds; "-" for a missing stamp.
std::string RelativeTimeText(const TimeStamp& stamp, const LocaleFormat& locale);

} // namespace canrx
