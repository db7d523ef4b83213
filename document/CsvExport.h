#pragma once
// CSV export of the list a view shows: scroll or overwrite list (filtered while the
// display filter is in use), laid out by the view's cell format (mode, decoding,
// hexadecimal or decimal, absolute or relative time). ";" separates fields, lines end with CR LF, the
// text is UTF-8.
//
// Fields stand as they are; only a field taken from a symbol file (a name or a decoded
// text) that holds ";", a double quote or a line break is quoted, with inner quotes
// doubled, so that it cannot break the columns; one that begins with "=", "+", "-" or
// "@" gets a leading apostrophe, so that a spreadsheet shows it as text instead of
// running it as a formula.

#include "platform/Result.h"
#include "store/CellText.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace canrx {

class TelegramStore;

// The texts of the header lines and of event rows, in English.
struct CsvTexts {
    std::string number = "No";
    std::string timeAbsolute = "Time stamp (absolute)";
    std::string timeRelative = "Time stamp (relative)";
    std::string type = "Type";
    std::string count = "Count";
    std::string identifierHex = "CAN ID (hex)";
    std::string identifierDec = "CAN ID (dec)";
    std::string dataHex = "Data (hex)";
    std::string dataDec = "Data (dec)";
    std::string name = "Name";
    std::string dataDecoded = "Data (decoded)";
    std::string date = "Date";
    std::string time = "Time";
    std::string byteSuffix = ".Byte";  // "1.Byte" ... "8.Byte"
    std::string overrun = "Overrun";
    std::string error = "Error";
    std::string controllerStarted = "CAN controller started";
    std::string controllerStopped = "CAN controller stopped";
    std::string receiveStopped = "Receive stopped";
    std::string receiveContinued = "Receive continued";
    std::string busOff = "CAN controller - Bus off";
};

// The same texts in the user's language.
CsvTexts TranslatedCsvTexts();

// Columns beyond what the view shows.
struct CsvLayout {
    // A data column for each byte a CAN FD frame carries (up to 64), not only the first 8.
    bool allDataBytes = false;
};

// The whole file as text. The format needs its locale and time zone.
std::string CsvText(const TelegramStore& store, const CellFormat& format,
                    const CsvTexts& texts = TranslatedCsvTexts(), const CsvLayout& layout = {});

// Replaces the file atomically (platform/FileIo.h), so a failed export leaves the old
// file as it was. A file another program holds locked is not replaced: the user learns
// that it is in use.
Result ExportCsv(const TelegramStore& store, const std::filesystem::path& path, const CellFormat& format,
                 const CsvTexts& texts = TranslatedCsvTexts(), const CsvLayout& layout = {});

// The same lines for an export that follows a store as it fills and drops its oldest
// rows, so that a recording of any length goes out through a store that keeps only the
// newest (canrx-cli): the header once, then each stretch of the shown list as it comes.
class CsvRows {
public:
    explicit CsvRows(const CellFormat& format, const CsvTexts& texts = TranslatedCsvTexts(),
                     const CsvLayout& layout = {});
    ~CsvRows();
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    void Header();
    // Rows first .. end - 1 of the list the format's view shows.
    void Rows(const TelegramStore& store, std::size_t first, std::size_t end);
    // What was formatted so far; the caller empties it as it writes it out.
    std::string& Text();

private:
    struct Lines;
    std::unique_ptr<Lines> m_lines;
};

} // namespace canrx
