// DBC files: any bytes convert or are refused with a line and a reason. The model the
// parser fills keeps its promises (every signal within 64 data bytes, messages of at
// most 64 bytes, warnings folded per kind). What converted decodes any telegram without
// fault, and writes a symbol file that reads back with the same tables.

#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include "symbols/DbcToSymx.h"
#include "symbols/DbcParser.h"
#include "symbols/SymbolFile.h"

namespace {

void CheckModel(std::string_view text)
{
    canrx::dbc::Warnings warnings;
    canrx::dbc::DbcModel model;
    try {
        model = canrx::dbc::ParseDbc(text, warnings);
    } catch (const canrx::dbc::SyntaxError& error) {
        FUZZ_CHECK(error.line >= 1 && error.column >= 1 && !error.what.empty());
        return;
    }
    for (const auto& message : model.messages) {
        FUZZ_CHECK(message.size <= 64 && message.id != 0xC0000000u);
        for (const auto& signal : message.signals) {
            FUZZ_CHECK(signal.length >= 1 && signal.length <= 64 && signal.startBit < 512);
            FUZZ_CHECK(signal.motorola || signal.startBit + signal.length <= 512);
            for (const auto& [from, to] : signal.muxRanges)
                FUZZ_CHECK(from <= to);
        }
    }
    // One warning per kind: a few dozen kinds, plus one per keyword declared in NS_ (on a
    // line each, at most), however many lines each kind concerns.
    FUZZ_CHECK(warnings.size() <= 64 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const canrx::FixedLocaleFormat locale(',');
    canrx::SymbolDatabase database(locale);
    canrx::SymbolFileSideData side;
    CheckModel(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> warnings;
    const auto result =
        canrx::ConvertDbc(std::string_view(reinterpret_cast<const char*>(data), size), database, side, warnings);
    if (!result) {
        FUZZ_CHECK(result.Message().rfind("line ", 0) == 0);
        FUZZ_CHECK(database.Messages().empty() && database.Signals().empty() && warnings.empty());
        return 0;
    }
    for (const auto& warning : warnings)
        FUZZ_CHECK(warning.rfind("line ", 0) == 0);

    canrx::ListEntry telegram;
    for (std::size_t i = 0; i < telegram.data.size(); ++i)
        telegram.data[i] = static_cast<uint8_t>(size > 0 ? data[i % size] * 37 + i : i);
    telegram.dlc = 8;
    std::vector<canrx::ListEntry> rows;
    for (const auto& message : database.Messages()) {
        telegram.extended = (message.key & 0x80000000u) ? 1 : 0;
        telegram.identifier = message.key & 0x1FFFFFFFu;
        rows.clear();
        FUZZ_CHECK(database.ExpandRows(telegram, rows));
        for (const auto& row : rows)
            (void)database.RowText(row);
    }

    const std::string written = canrx::SymbolFileText(database, side, 0);
    canrx::SymbolDatabase reread(locale);
    canrx::SymbolFileSideData rereadSide;
    FUZZ_CHECK(canrx::ReadSymbolText(written, reread, rereadSide).Ok());
    FUZZ_CHECK(reread.Messages().size() == database.Messages().size());
    FUZZ_CHECK(reread.Signals().size() == database.Signals().size());
    for (const auto& message : database.Messages())
        FUZZ_CHECK(reread.FindMessage(message.key)->signalRefs.size() == message.signalRefs.size());
    return 0;
}
