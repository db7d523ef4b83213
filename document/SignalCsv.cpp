/*
 * Writes decoded signals as a semicolon-separated table, buffering the text and writing it to a
 * replacement file once 1 MiB has gathered. OpenSignalCsv builds the writer and calls Begin, which
 * opens the file and buffers the header row. The caller then makes one Start call, which fixes the
 * origin and the first raster moment, then Take calls, each of which updates the cached cell text
 * of the signals the telegram carries. Finish writes any remaining raster rows, flushes and
 * commits the file. AppendSignalCell formats one cell and is shared outside this file.
 */
#include "document/SignalCsv.h"

#include "platform/FileIo.h"
#include "store/CellText.h"
#include "symbols/SignalText.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace canrx {

namespace {

// With a semicolon between cells, a comma decimal separator cannot split a cell.
constexpr char Delimiter = ';';
// Written out when this much text has gathered.
constexpr std::size_t FlushSize = 1u << 20;

// Text without a semicolon, quote, CR or LF goes in bare; otherwise it is wrapped in quotes with
// each inner quote doubled, so a"b becomes "a""b".
void AppendQuoted(std::string& out, const std::string& text)
{
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// to_chars with no format gives the shortest text that reads back as the same double, and 32 bytes
// hold it; only the '.' is swapped, so 2.5 with ',' becomes 2,5.
void AppendDecimal(std::string& out, double value, char separator)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    for (char* c = buffer; c != end; ++c)
        if (*c == '.')
            *c = separator;
    out.append(buffer, end);
}

// Splits microseconds since 1970 into seconds, milliseconds and the remaining microseconds:
// 1234567 gives {1, 234, 567}.
TimeStamp StampOf(uint64_t micros)
{
    const auto subsecond = static_cast<uint32_t>(micros % 1000000u);
    return {static_cast<uint32_t>(micros / 1000000u), static_cast<uint16_t>(subsecond / 1000),
            static_cast<uint16_t>(subsecond % 1000)};
}

// m_cells keeps each signal's last formatted text and is never cleared between rows, so a column
// repeats its last value and stays empty until its first sample.
class SignalCsv final : public SignalOutput {
public:
    // Only a reference to signals is kept, so that vector must outlive the writer.
    SignalCsv(const std::vector<ExportedSignal>& signals, const SignalCsvOptions& options)
        : m_signals(signals), m_options(options), m_cells(signals.size()),
          m_separator(options.locale ? options.locale->DecimalSeparator() : '.')
    {
    }

    Result Begin(const std::filesystem::path& path)
    {
        if (Result begun = FileReplacement::Begin(path, m_file); !begun)
            return begun;
        // The header stays in m_text; nothing reaches the file until a flush.
        AppendQuoted(m_text, m_options.relativeTime ? "Time [s]" : "Time");
        for (const ExportedSignal& signal : m_signals) {
            m_text += Delimiter;
            AppendQuoted(m_text, signal.signal->unit.empty() ? signal.name
                                                             : signal.name + " [" + signal.signal->unit + "]");
        }
        m_text += "\r\n";
        return Result::Success();
    }

    void Start(uint64_t originMicros, uint64_t fromMicros) override
    {
        m_origin = originMicros;
        if (m_options.rasterMicros) {
            const uint64_t step = *m_options.rasterMicros;
            // Rounds up to the first step past the origin at or after fromMicros: origin 1000,
            // from 1250 and step 100 give 1000 + (250 + 99) / 100 * 100 = 1300.
            m_nextRow = m_origin + (fromMicros - m_origin + step - 1) / step * step;
        }
    }

    Result Take(const TelegramSamples& samples) override
    {
        // Grid rows strictly before this telegram are written with the cells as they stood, so a
        // grid moment equal to the telegram's time waits and shows its new values.
        if (m_options.rasterMicros)
            if (Result written = RowsBefore(samples.micros); !written)
                return written;
        for (const TelegramSamples::Sample& sample : samples.samples) {
            std::string& cell = m_cells[sample.signal];
            cell.clear();
            AppendSignalCell(cell, m_signals[sample.signal], sample.value, m_separator);
        }
        m_last = samples.micros;
        m_any = true;
        // Without a raster, each telegram taken gives one row stamped with its own time.
        return m_options.rasterMicros ? Result::Success() : Row(samples.micros);
    }

    // RowsBefore(m_last + 1) includes m_last itself: with step 100 and a last telegram at 1350,
    // rows run through 1300. If any write fails, Commit is skipped.
    Result Finish() override
    {
        // The raster's last row is the last moment a telegram was taken at.
        if (m_options.rasterMicros && m_any)
            if (Result written = RowsBefore(m_last + 1); !written)
                return written;
        if (Result written = Flush(); !written)
            return written;
        return m_file.Commit();
    }

private:
    Result RowsBefore(uint64_t micros)
    {
        for (; m_nextRow < micros; m_nextRow += *m_options.rasterMicros)
            if (Result written = Row(m_nextRow); !written)
                return written;
        return Result::Success();
    }

    Result Row(uint64_t micros)
    {
        // Whole seconds, then six digits of microseconds: 1234567 µs with ',' gives 1,234567.
        if (m_options.relativeTime) {
            const uint64_t since = micros - m_origin;
            char buffer[40];
            const int length = std::snprintf(buffer, sizeof buffer, "%llu%c%06llu",
                                             static_cast<unsigned long long>(since / 1000000u), m_separator,
                                             static_cast<unsigned long long>(since % 1000000u));
            m_text.append(buffer, std::size_t(length));
        } else {
            // Without options, the separator is '.' and the zone is the system's; both are built
            // for each row.
            const FixedLocaleFormat fallbackLocale('.');
            const SystemTimeZone fallbackZone;
            m_text += AbsoluteTimeText(StampOf(micros), m_options.locale ? *m_options.locale : fallbackLocale,
                                       m_options.timeZone ? *m_options.timeZone : fallbackZone);
        }
        for (const std::string& cell : m_cells) {
            m_text += Delimiter;
            m_text += cell;
        }
        m_text += "\r\n";
        return m_text.size() >= FlushSize ? Flush() : Result::Success();
    }

    Result Flush()
    {
        // The buffer is cleared even when the write fails, and the failure is returned.
        const Result written = m_file.Write(std::span(reinterpret_cast<const uint8_t*>(m_text.data()), m_text.size()));
        m_text.clear();
        return written;
    }

    const std::vector<ExportedSignal>& m_signals;
    const SignalCsvOptions m_options;
    std::vector<std::string> m_cells;
    const char m_separator;
    FileReplacement m_file;
    std::string m_text;
    uint64_t m_origin = 0;
    uint64_t m_nextRow = 0;
    uint64_t m_last = 0;
    bool m_any = false;
};

} // namespace

// A value text wins. Next, an unscaled integer that was not clamped is written from its raw bits,
// read as int64 when signed, so all 64 bits survive. Anything else is written as the physical
// double.
void AppendSignalCell(std::string& out, const ExportedSignal& signal, const PhysicalValue& value, char separator)
{
    const SymbolSignal& definition = *signal.signal;
    if (const std::string* text = ValueText(definition, value.bits, signal.message->rule)) {
        AppendQuoted(out, *text);
        return;
    }
    const bool integer = definition.dataType == DataType::Signed || definition.dataType == DataType::Unsigned;
    if (integer && definition.scale == 1.0 && definition.offset == 0.0 && !value.clamped) {
        char buffer[24];
        const auto end = definition.dataType == DataType::Signed
                             ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value.bits)).ptr
                             : std::to_chars(buffer, buffer + sizeof buffer, value.bits).ptr;
        out.append(buffer, end);
        return;
    }
    AppendDecimal(out, value.value, separator);
}

std::unique_ptr<SignalOutput> OpenSignalCsv(const std::filesystem::path& path,
                                            const std::vector<ExportedSignal>& signals,
                                            const SignalCsvOptions& options, Result& result)
{
    auto csv = std::make_unique<SignalCsv>(signals, options);
    result = csv->Begin(path);
    // Null when Begin fails; the cause is left in result.
    return result ? std::move(csv) : nullptr;
}

} // namespace canrx
