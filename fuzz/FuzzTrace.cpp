// Trace files: any bytes are read or refused with a reason; every record read is a
// telegram or one of the three event kinds a trace can hold.

#include "document/TraceFile.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const canrx::FixedTimeZone zone(-60);
    constexpr std::size_t limit = 5000;
    const auto trace = canrx::ReadTrace(std::span<const uint8_t>(data, size), zone, limit);
    if (!trace.result) {
        FUZZ_CHECK(!trace.result.Message().empty());
        FUZZ_CHECK(trace.records.empty());
        return 0;
    }
    FUZZ_CHECK(trace.records.size() <= limit);
    // A record takes at least 6 bytes.
    FUZZ_CHECK(trace.records.size() <= (size - canrx::TraceHeaderSize + 5) / 6 + 1);
    for (const auto& record : trace.records) {
        const auto kind = record.Kind();
        FUZZ_CHECK(kind == canrx::EntryKind::Message || kind == canrx::EntryKind::Overrun ||
                   kind == canrx::EntryKind::Error || kind == canrx::EntryKind::BusOff);
    }
    return 0;
}
