/*
 * Turns the rows of a telegram store's scroll or overwrite list into semicolon-separated CSV text,
 * with CR LF at the end of each line. CsvWriter holds the view's cell format and the header texts,
 * and appends a two-line header and then one line per list entry to a string it is given. WriteCsv
 * drives one writer over a whole list and hands the growing text on in pieces; CsvText and
 * ExportCsv send those pieces to a string or to a replaced file. CsvRows keeps a writer alive
 * across calls, so the caller can format stretches of rows while the store changes between them.
 */
#include "CsvExport.h"

#include "document/TextPieces.h"
#include "platform/Locale.h"
#include "platform/Translatable.h"
#include "store/ErrorFrame.h"
#include "store/TelegramStore.h"
#include "store/CanIdentifier.h"
#include "store/FormattedText.h"


namespace canrx {

namespace {

// A field is quoted only when it holds the separator, a double quote, or a line break, because any
// of these would split or end the row.
bool NeedsQuotes(std::string_view field)
{
    return field.find_first_of(";\"\r\n") != std::string_view::npos;
}

// A spreadsheet takes a field that begins with one of these for a formula and runs it;
// names and texts come from symbol files that anyone may have written.
bool LooksLikeFormula(std::string_view field)
{
    return !field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@');
}

// Example: the field =A1;B becomes "'=A1;B", and a"b; becomes "a""b;". The apostrophe goes inside
// the quotes, so the spreadsheet still reads it as part of the text.
void AppendSymbolField(std::string& out, std::string_view field)
{
    const std::string_view apostrophe = LooksLikeFormula(field) ? "'" : "";
    if (!NeedsQuotes(field)) {
        out += apostrophe;
        out += field;
        return;
    }
    out += '"';
    out += apostrophe;
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Writes the rows of one list; the formats of each field follow the view's switches.
class CsvWriter {
public:
    // Only the texts are held by reference, so they must outlive the writer; the format is copied.
    // The byte column count, mode, decoding and separator are read once here, so later changes to
    // the format do not reach this writer.
    CsvWriter(const CellFormat& format, const CsvTexts& texts, const CsvLayout& layout, std::string& out)
        : m_texts(texts), m_out(out), m_format(format)
    {
        m_dataColumns = layout.allDataBytes ? 64u : 8u;
        m_overwrite = format.mode == ViewMode::Overwrite;
        m_decoding = format.decoding;
        m_showRaw = format.showRaw;
        m_separator = m_format.locale->DecimalSeparator();
    }

    // The first header line names the six columns: number, time, an empty column, type or count,
    // identifier or name, and data. The second line puts date and time under the time columns.
    // When not decoding, it also adds one column per data byte, for example ;1.Byte through
    // ;8.Byte for 8 columns.
    void Header()
    {
        const std::string& time = m_format.relativeTime ? m_texts.timeRelative : m_texts.timeAbsolute;
        const std::string& third = m_overwrite ? m_texts.count : m_texts.type;
        const std::string& identifier =
            m_decoding ? m_texts.name : m_format.identifierHex ? m_texts.identifierHex : m_texts.identifierDec;
        const std::string& data = m_decoding ? m_texts.dataDecoded : m_format.dataHex ? m_texts.dataHex : m_texts.dataDec;
        m_out += m_texts.number + ";" + time + ";;" + third + ";" + identifier + ";" + data + "\r\n";
        m_out += ";" + m_texts.date + ";" + m_texts.time;
        if (!m_decoding) {
            m_out += ";;";
            for (unsigned byte = 1; byte <= m_dataColumns; ++byte)
                m_out += ";" + std::to_string(byte) + m_texts.byteSuffix;
        }
        m_out += "\r\n";
    }

    void Row(const ListEntry& e)
    {
        if (m_overwrite)
            OverwriteRow(e);
        else
            ScrollRow(e);
    }

private:
    // Each kind of row keeps to the same columns. Column 1 holds the number or "-", columns 2 and
    // 3 the date and time, column 4 the type (empty for errors and events), column 5 the
    // identifier or "-", and column 6 on the data or text.
    void ScrollRow(const ListEntry& e)
    {
        switch (e.kind) {
        case EntryKind::Message:
            // When decoding is switched on but this message was not decoded, it falls back to the
            // plain row with identifier and data bytes.
            if (m_decoding && e.Has(EntryFlags::DecodingApplied)) {
                DecodedRow(e);
                return;
            }
            NumberDateTimeType(e);
            Semicolon();
            Identifier(e);
            DataFields(e);
            break;
        case EntryKind::Overrun:
            m_out += "-;-;-;;-;" + m_texts.overrun;
            break;
        case EntryKind::Error:
            NumberDateTime(e);
            m_out += ";" + m_texts.error + ";" + ErrorFrameText(e.errorCode);
            break;
        case EntryKind::Start:
        case EntryKind::Stop:
        case EntryKind::Pause:
        case EntryKind::Continue:
        case EntryKind::BusOff:
            m_out += "-;";
            Date(e);
            Semicolon();
            // A bus-off row gets the full time with fractions, relative when the view shows
            // relative time. The other events get only the absolute time of day, to the second.
            if (e.kind == EntryKind::BusOff)
                Time(e);
            else
                EventTime(e);
            m_out += ";;-;" + EventText(e.kind);
            break;
        default:
            return;  // no other kind is ever stored
        }
        m_out += "\r\n";
    }

    // Only messages, overruns and errors have overwrite rows. Their column 4 holds the count
    // instead of the type.
    void OverwriteRow(const ListEntry& e)
    {
        switch (e.kind) {
        case EntryKind::Message:
            if (m_decoding && e.Has(EntryFlags::DecodingApplied)) {
                DecodedRow(e);
                return;
            }
            NumberDateTimeCount(e);
            Semicolon();
            Identifier(e);
            DataFields(e);
            break;
        case EntryKind::Overrun:
            Number(e.number);
            m_out += ";-;-;";
            Number(e.count);
            m_out += ";-;" + m_texts.overrun;
            break;
        case EntryKind::Error:
            NumberDateTimeCount(e);
            m_out += ";" + m_texts.error + ";" + ErrorFrameText(e.errorCode);
            break;
        default:
            return;  // events have no overwrite rows
        }
        m_out += "\r\n";
    }

    void DecodedRow(const ListEntry& e)
    {
        const bool raw = e.Has(EntryFlags::RawRow);
        const bool undefined = e.Has(EntryFlags::Undefined);
        // With any raw display switched on, a decoded sub-row leaves the number, date, time and
        // type columns empty. It does the same for any row past the first (subIndex not 0). An
        // undefined message still starts its own row unless every raw row is shown
        // (ShowRawMode::All). The three semicolons plus the one after them keep the name in column
        // 5.
        const bool continuation = ((!raw && m_showRaw != ShowRawMode::None) || e.subIndex != 0)
                               && (!undefined || m_showRaw == ShowRawMode::All);
        if (continuation) {
            m_out += ";;;";
        } else if (m_overwrite) {
            NumberDateTimeCount(e);
        } else {
            NumberDateTimeType(e);
        }
        Semicolon();
        AppendSymbolField(m_out, e.name);
        Semicolon();
        // The decoded text is written for defined rows that are not the raw one. A raw row or an
        // undefined message instead shows its identifier and data, or the remote frame text.
        if ((!raw || e.subIndex != 0) && !undefined) {
            AppendSymbolField(m_out, e.decodedText);
        } else {
            m_out += "ID:" + IdentifierText(e.identifier, e.extended != 0, m_format.identifierHex) + "  ";
            if (e.frameType == FrameType::Remote)
                m_out += RemoteFrameText(e.dlc);
            else
                AppendDataText(m_out, e, m_format.dataHex);
        }
        m_out += "\r\n";
    }

    // The fields that lead a telegram row: scroll lists end them with the type,
    // overwrite lists with the count.
    void NumberDateTime(const ListEntry& e)
    {
        Number(e.number);
        Semicolon();
        Date(e);
        Semicolon();
        Time(e);
        Semicolon();
    }

    void NumberDateTimeType(const ListEntry& e)
    {
        NumberDateTime(e);
        Type(e);
    }

    void NumberDateTimeCount(const ListEntry& e)
    {
        NumberDateTime(e);
        Number(e.count);
    }

    void Semicolon() { m_out += ';'; }
    void Number(uint32_t value) { AppendFormatted(m_out, "%u", value); }

    // Sets m_dateText as a side effect; Date relies on it being called first. Only the seconds are
    // converted, so the millisecond and microsecond parts are taken straight from the stamp.
    const LocalDateTime& Local(const TimeStamp& stamp)
    {
        // Consecutive rows mostly share their second; the calendar work is done once.
        if (!m_localValid || stamp.seconds != m_localSeconds) {
            m_local = m_format.timeZone->ToLocal(stamp.seconds);
            m_localSeconds = stamp.seconds;
            m_localValid = true;
            m_dateText = m_format.locale->ShortDate(m_local.year, m_local.month, m_local.day);
        }
        return m_local;
    }

    void Date(const ListEntry& e)
    {
        // A row without a time has no date either.
        if (m_format.relativeTime || e.time.IsNoTime()) {
            m_out += '-';
            return;
        }
        Local(e.time);
        m_out += m_dateText;
    }

    void Time(const ListEntry& e)
    {
        const TimeStamp& stamp = m_format.relativeTime ? e.deltaTime : e.time;
        // Zero is a time (the start of the epoch, or no time passed), as in the view.
        if (stamp.IsNoTime()) {
            m_out += '-';
            return;
        }
        if (m_format.relativeTime) {
            // Example with separator ',': 5 s, 12 ms, 7 µs gives "  5,012,007", the seconds
            // right-aligned to at least three places.
            AppendFormatted(m_out, "%3u%c%03u%c%03u", unsigned(stamp.seconds), m_separator,
                            unsigned(stamp.milliseconds), m_separator, unsigned(stamp.microseconds));
        } else {
            const LocalDateTime& local = Local(stamp);
            // Example: 14:03:09 local, 12 ms, 7 µs gives 14:03:09,012,007.
            AppendFormatted(m_out, "%02u:%02u:%02u%c%03u%c%03u", unsigned(local.hour), unsigned(local.minute),
                            unsigned(local.second), m_separator, unsigned(stamp.milliseconds), m_separator,
                            unsigned(stamp.microseconds));
        }
    }

    void EventTime(const ListEntry& e)
    {
        if (e.time.IsNoTime()) {
            m_out += '-';
            return;
        }
        const LocalDateTime& local = Local(e.time);
        AppendFormatted(m_out, "%02u:%02u:%02u", unsigned(local.hour), unsigned(local.minute), unsigned(local.second));
    }

    void Type(const ListEntry& e)
    {
        // At most three parts are possible, one of them a frame-type word, so the array cannot
        // overflow. A self-received extended FD frame gives SR|Ext|FD.
        const char* parts[3];
        std::size_t count = 0;
        if (e.selfReceived)
            parts[count++] = "SR";
        if (e.extended)
            parts[count++] = "Ext";
        if (e.frameType == FrameType::Remote)
            parts[count++] = "RTR";
        else if (e.frameType == FrameType::CanFd)
            parts[count++] = "FD";
        else if (e.frameType == FrameType::CanFdBitRateSwitch)
            parts[count++] = "BRS";
        for (std::size_t i = 0; i < count; ++i) {
            if (i)
                m_out += '|';
            m_out += parts[i];
        }
    }

    void Identifier(const ListEntry& e) { AppendFormatted(m_out, m_format.identifierHex ? "%X" : "%u", e.identifier); }

    void DataFields(const ListEntry& e)
    {
        if (e.frameType == FrameType::Remote) {
            m_out += ";RTR";
            return;
        }
        // When the frame holds more bytes than there are columns, the extra bytes are dropped. For
        // example, without allDataBytes a 64-byte FD frame fills only the first 8 byte columns.
        const unsigned count = std::min<unsigned>(DlcToByteCount(e.dlc), m_dataColumns);
        for (unsigned i = 0; i < count; ++i)
            AppendFormatted(m_out, m_format.dataHex ? ";%02X" : ";%03d", e.data[i]);
    }

    const std::string& EventText(EntryKind kind) const
    {
        switch (kind) {
        case EntryKind::Start:
            return m_texts.controllerStarted;
        case EntryKind::Stop:
            return m_texts.controllerStopped;
        case EntryKind::Pause:
            return m_texts.receiveStopped;
        case EntryKind::Continue:
            return m_texts.receiveContinued;
        // Bus off, and any kind not listed above, gets the bus-off text.
        default:
            return m_texts.busOff;
        }
    }

    const CsvTexts& m_texts;
    std::string& m_out;
    bool m_overwrite = false;
    bool m_decoding = false;
    unsigned m_dataColumns = 8;
    ShowRawMode m_showRaw = ShowRawMode::All;
    CellFormat m_format;
    char m_separator = ',';
    // Cache for Local: the second last converted, its local calendar fields, and its formatted
    // short date.
    bool m_localValid = false;
    uint32_t m_localSeconds = 0;
    LocalDateTime m_local;
    std::string m_dateText;
};

// Hands the text on in pieces; stops when taking one fails.
bool WriteCsv(const TelegramStore& store, const CellFormat& format, const CsvTexts& texts, const CsvLayout& layout,
              const TakeText& take)
{
    // After each entry the buffer is offered to PassFullPiece. A row that cannot be fetched is
    // skipped, but the loop still goes on to the next index. The text left at the end goes out
    // through PassLastPiece.
    std::string out;
    out.reserve(TextPieceSize + 4096);
    CsvWriter writer(format, texts, layout, out);
    writer.Header();
    ListEntry entry;
    if (format.mode == ViewMode::Overwrite) {
        const int rows = store.GetOverwriteRowCount();
        for (int i = 0; i < rows; ++i) {
            if (store.GetOverwriteRow(i, entry))
                writer.Row(entry);
            if (!PassFullPiece(out, take))
                return false;
        }
    } else {
        // The scroll list length follows the display filter, so the export covers just the rows
        // the view lists.
        const std::size_t rows = store.IsDisplayFilterInUse() ? store.FilteredScrollSize() : store.ScrollSize();
        for (std::size_t i = 0; i < rows; ++i) {
            if (store.GetEntry(static_cast<int>(i), entry))
                writer.Row(entry);
            if (!PassFullPiece(out, take))
                return false;
        }
    }
    return PassLastPiece(out, take);
}

} // namespace

// Holds its own copies of the texts and layout, declared before the writer, so they exist before
// it is built. This lets the writer's reference to the texts stay valid for the whole life of the
// CsvRows.
struct CsvRows::Lines {
    Lines(const CellFormat& format, const CsvTexts& givenTexts, const CsvLayout& givenLayout)
        : texts(givenTexts), layout(givenLayout), writer(format, texts, layout, text)
    {
    }
    CsvTexts texts;
    CsvLayout layout;
    std::string text;
    CsvWriter writer;
};

CsvRows::CsvRows(const CellFormat& format, const CsvTexts& texts, const CsvLayout& layout)
    : m_lines(std::make_unique<Lines>(format, texts, layout))
{
}

CsvRows::~CsvRows() = default;

void CsvRows::Header()
{
    m_lines->writer.Header();
}

// Picks the overwrite or scroll list from the store's current display mode, not from the format
// given at construction. Indices are passed on as int, and rows that cannot be fetched are
// skipped.
void CsvRows::Rows(const TelegramStore& store, std::size_t first, std::size_t end)
{
    ListEntry entry;
    const bool overwrite = store.Display().mode == ViewMode::Overwrite;
    for (std::size_t i = first; i < end; ++i)
        if (overwrite ? store.GetOverwriteRow(static_cast<int>(i), entry) : store.GetEntry(static_cast<int>(i), entry))
            m_lines->writer.Row(entry);
}

// The returned string keeps growing with each call to Header or Rows until the caller clears it.
std::string& CsvRows::Text()
{
    return m_lines->text;
}

// Each text is looked up under the CsvExport context; its English wording matches the defaults in
// CsvTexts.
CsvTexts TranslatedCsvTexts()
{
    CsvTexts texts;
    texts.number = Translated("CsvExport", "No");
    texts.timeAbsolute = Translated("CsvExport", "Time stamp (absolute)");
    texts.timeRelative = Translated("CsvExport", "Time stamp (relative)");
    texts.type = Translated("CsvExport", "Type");
    texts.count = Translated("CsvExport", "Count");
    texts.identifierHex = Translated("CsvExport", "CAN ID (hex)");
    texts.identifierDec = Translated("CsvExport", "CAN ID (dec)");
    texts.dataHex = Translated("CsvExport", "Data (hex)");
    texts.dataDec = Translated("CsvExport", "Data (dec)");
    texts.name = Translated("CsvExport", "Name");
    texts.dataDecoded = Translated("CsvExport", "Data (decoded)");
    texts.date = Translated("CsvExport", "Date");
    texts.time = Translated("CsvExport", "Time");
    texts.byteSuffix = Translated("CsvExport", ".Byte");
    texts.overrun = Translated("CsvExport", "Overrun");
    texts.error = Translated("CsvExport", "Error");
    texts.controllerStarted = Translated("CsvExport", "CAN controller started");
    texts.controllerStopped = Translated("CsvExport", "CAN controller stopped");
    texts.receiveStopped = Translated("CsvExport", "Receive stopped");
    texts.receiveContinued = Translated("CsvExport", "Receive continued");
    texts.busOff = Translated("CsvExport", "CAN controller - Bus off");
    return texts;
}

// Collects every piece WriteCsv hands on into one string.
std::string CsvText(const TelegramStore& store, const CellFormat& format, const CsvTexts& texts, const CsvLayout& layout)
{
    return WholeText([&](const TakeText& take) { return WriteCsv(store, format, texts, layout, take); });
}

// LockedTarget::Refuse makes a target file held by another program fail the export instead of
// being replaced.
Result ExportCsv(const TelegramStore& store, const std::filesystem::path& path, const CellFormat& format,
                 const CsvTexts& texts, const CsvLayout& layout)
{
    return ReplaceFileWithText(
        path, [&](const TakeText& take) { return WriteCsv(store, format, texts, layout, take); }, LockedTarget::Refuse);
}

} // namespace canrx
