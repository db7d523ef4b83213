// canrx-cli decode --symbols FILE.symx|FILE.dbc [--separator C]
// Reads telegrams in candump's form (cli/FrameText.h) from standard input, one per line;
// a candump log line is read by its last word. For each telegram prints the message name
// and the decoded rows as the list shows them. What loading the symbol file left out,
// and lines that hold no telegram, are named on standard error.

#include "platform/StringTable.h"
#include "cli/Commands.h"
#include "cli/FrameText.h"

#include "platform/QtPlatform.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include "platform/TextCodec.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace canrx::cli {

namespace {

// No telegram line comes near this (an FD frame in a candump log line is about 200
// characters); a longer line is skipped unread and named by its start.
constexpr std::size_t MaxLineLength = 4096;
constexpr std::size_t QuotedLength = 40;

// Lines of standard input read in blocks: at most MaxLineLength characters of a line
// are kept, the rest of a longer one is passed over without being held.
class LineReader {
public:
    explicit LineReader(int descriptor) : m_descriptor(descriptor) {}

    // False at the end of the input. `tooLong` tells that the line went on beyond what
    // `line` holds.
    bool Next(std::string& line, bool& tooLong)
    {
        line.clear();
        tooLong = false;
        bool any = false;
        for (;;) {
            if (m_at == m_end && !Fill())
                return any;
            any = true;
            const char* start = m_buffer.data() + m_at;
            const std::size_t available = m_end - m_at;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
            const std::size_t length = newline ? static_cast<std::size_t>(newline - start) : available;
            const std::size_t kept = std::min(length, MaxLineLength - std::min(line.size(), MaxLineLength));
            line.append(start, kept);
            tooLong = tooLong || kept < length;
            m_at += length;
            if (newline) {
                ++m_at;
                return true;
            }
        }
    }

private:
    // Takes what has arrived, so that telegrams piped in live are decoded as they come.
    bool Fill()
    {
        m_at = 0;
        m_end = 0;
        ssize_t got;
        do
            got = ::read(m_descriptor, m_buffer.data(), m_buffer.size());
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        m_end = static_cast<std::size_t>(got);
        return true;
    }

    int m_descriptor;
    std::array<char, 1 << 16> m_buffer{};
    std::size_t m_at = 0;
    std::size_t m_end = 0;
};

// The start of a text for a message, control characters shown as escapes.
std::string Quoted(std::string_view text)
{
    const bool cut = text.size() > QuotedLength;
    return "\"" + EscapeControlCharacters(text.substr(0, QuotedLength)) + (cut ? "...\"" : "\"");
}

void PrintDecoded(const SymbolDatabase& decoder, std::string_view input, const ListEntry& telegram)
{
    std::vector<ListEntry> rows;
    const bool defined = decoder.ExpandRows(telegram, rows);
    std::cout << input << "  " << decoder.MessageName(telegram) << "\n";
    if (!defined)
        return;
    for (const auto& row : rows)
        std::cout << "  " << decoder.RowText(row) << "\n";
}

} // namespace

OptionParser DecodeSyntax()
{
    OptionParser syntax("canrx-cli decode", "decode ID#DATA lines from standard input");
    syntax.Value("--symbols", "FILE", "the symbol file that decodes: .symx or .dbc").Required();
    syntax.Value("--separator", "C", "the decimal separator of the values (default: the desktop's)")
        .Takes("one character")
        .Accepts([](const std::string& value) { return value.size() == 1; });
    syntax.Epilogue("The telegrams come on standard input, one per line in candump's form (123#0102, "
                    "18DAF110##1AABB); a candump log line is read by its last word.");
    return syntax;
}

int Decode(const ParsedOptions& options)
{
    const std::string symbolFile = *options.Text("--symbols");
    const auto separatorText = options.Text("--separator");
    const std::optional<char> separator =
        separatorText ? std::optional<char>((*separatorText)[0]) : std::nullopt;

    const SystemLocaleFormat systemLocale;
    const FixedLocaleFormat fixedLocale(separator.value_or(','));
    const LocaleFormat& locale = separator ? static_cast<const LocaleFormat&>(fixedLocale) : systemLocale;
    SymbolDatabase decoder(locale);
    SymbolFileSideData sideData;
    std::vector<std::string> warnings;
    const Result read = ReadAnySymbolFile(symbolFile, decoder, sideData, nullptr, &warnings);
    if (!read) {
        std::fprintf(stderr, "%s\n%s\n", LoadString(IDS_SYMBOL_READ_FAILED).toStdString().c_str(), read.Message().c_str());
        return 1;
    }
    for (const auto& warning : warnings)
        std::fprintf(stderr, "%s: %s\n", symbolFile.c_str(), warning.c_str());

    int failures = 0;
    std::string line;
    bool tooLong = false;
    LineReader input(STDIN_FILENO);
    for (uint64_t lineNumber = 1; input.Next(line, tooLong); ++lineNumber) {
        if (tooLong) {
            std::fprintf(stderr, "line %ju: longer than %zu characters, skipped: %s\n", static_cast<uintmax_t>(lineNumber),
                         MaxLineLength, Quoted(line).c_str());
            ++failures;
            continue;
        }
        const std::string_view word = LastWord(line);
        if (word.empty())
            continue;
        std::string error;
        const auto telegram = ParseFrame(word, error);
        if (!telegram) {
            std::fprintf(stderr, "line %ju: %s: %s\n", static_cast<uintmax_t>(lineNumber), Quoted(word).c_str(),
                         error.c_str());
            ++failures;
            continue;
        }
        PrintDecoded(decoder, word, *telegram);
    }
    std::cout.flush();
    return failures == 0 ? 0 : 1;
}

} // namespace canrx::cli
