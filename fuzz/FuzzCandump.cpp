// candump logs: any bytes are read line by line; every record read is a frame with an
// identifier of its format or one of the three records a kernel error frame becomes, and
// a frame written back from it reads as the same record.

#include "document/CandumpLog.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLogCheck.h"
#include "store/ListEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr std::size_t limit = 5000;
    const auto log = canrx::ReadCandump(std::string_view(reinterpret_cast<const char*>(data), size), limit);
    FUZZ_CHECK(log.result);
    FUZZ_CHECK(log.records.size() <= limit && log.records.size() == log.recordCount);
    FUZZ_CHECK(log.badLineCount == log.report.skippedCount);
    CheckLogReadReport(log.report);
    FUZZ_CHECK((log.badLineCount == 0) == log.BadLineReport().empty());
    for (const auto& record : log.records) {
        const auto kind = record.Kind();
        FUZZ_CHECK(kind == canrx::EntryKind::Message || kind == canrx::EntryKind::Overrun ||
                   kind == canrx::EntryKind::Error || kind == canrx::EntryKind::BusOff);
        if (kind == canrx::EntryKind::Message)
            FUZZ_CHECK(record.Identifier() <= (record.IsExtended() ? 0x1FFFFFFFu : 0x7FFu));
        uint32_t counter = 0;
        const auto row = canrx::BuildEntry(record, kind, counter, {}, 0);
        std::string line;
        uint64_t lastMicros = record.Time().TotalMicros();
        FUZZ_CHECK(canrx::AppendCandumpLine(line, *row, lastMicros));
        canrx::RxTelegram again;
        const char* error = nullptr;
        line.pop_back();
        FUZZ_CHECK(canrx::ParseCandumpLine(line, again, error) == canrx::CandumpLineKind::Frame);
        // The error state indicator is not kept, so the records can differ only in the
        // code capture byte's rendering: compare the rows the store would show.
        counter = 0;
        FUZZ_CHECK(canrx::BuildEntry(again, again.Kind(), counter, {}, 0) == row);
    }
    return 0;
}
