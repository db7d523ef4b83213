// DBC files: any bytes convert or are refused with a line and a reason. What converted
// decodes any telegram without fault, and writes a symbol file that reads back with the
// same tables.

#include "fuzz/FuzzCheck.h"
#include "symbols/DbcToSymx.h"
#include "symbols/SymbolFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const canrx::FixedLocaleFormat locale(',');
    canrx::SymbolDatabase database(locale);
    canrx::SymbolFileSideData side;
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
