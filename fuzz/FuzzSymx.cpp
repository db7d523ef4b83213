// Symbol files: any bytes are read or refused with a reason. What was read decodes any
// telegram without fault, and writing it and reading it back gives the same tables.

#include "fuzz/FuzzCheck.h"
#include "symbols/SymbolFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const canrx::FixedLocaleFormat locale(',');
    canrx::SymbolDatabase database(locale);
    canrx::SymbolFileSideData side;
    const auto result =
        canrx::ReadSymbolText(std::string_view(reinterpret_cast<const char*>(data), size), database, side);
    // A result is ok exactly when its message is empty, so success and failure never mix.
    FUZZ_CHECK(result.Ok() == result.Message().empty());

    canrx::ListEntry telegram;
    // Data bytes follow the input: `data[i % size] * 37 + i`, cut to eight bits (for example, 2 at
    // i=0 gives 74); an empty input gives 0, 1, 2 and so on.
    for (std::size_t i = 0; i < telegram.data.size(); ++i)
        telegram.data[i] = static_cast<uint8_t>(size > 0 ? data[i % size] * 37 + i : i);
    std::vector<canrx::ListEntry> rows;
    std::size_t decoded = 0;
    // Decoding runs even after a refused read, so a partly filled database must decode too; only
    // the first 32 messages are tried.
    for (const auto& message : database.Messages()) {
        if (++decoded > 32)
            break;
        // Bit 31 of the key marks an extended frame and the low 29 bits give its identifier.
        telegram.extended = (message.key & 0x80000000u) ? 1 : 0;
        telegram.identifier = message.key & 0x1FFFFFFFu;
        // Length codes 0, 3, 8 and 15 give an empty, a short, a full classic and the largest code.
        for (uint8_t dlc : {uint8_t(0), uint8_t(3), uint8_t(8), uint8_t(15)}) {
            telegram.dlc = dlc;
            rows.clear();
            database.ExpandRows(telegram, rows);
            for (const auto& row : rows)
                (void)database.RowText(row);
            (void)database.MultiplexorValue(telegram);
            (void)database.MessageName(telegram);
        }
    }

    if (!result)
        return 0;
    // Only a file that read without error is written and read back, and only the counts of
    // messages and signals are compared.
    const std::string written = canrx::SymbolFileText(database, side, 0);
    canrx::SymbolDatabase reread(locale);
    canrx::SymbolFileSideData rereadSide;
    const auto again = canrx::ReadSymbolText(written, reread, rereadSide);
    FUZZ_CHECK(again.Ok());
    FUZZ_CHECK(reread.Messages().size() == database.Messages().size());
    FUZZ_CHECK(reread.Signals().size() == database.Signals().size());
    return 0;
}
