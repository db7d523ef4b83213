// Trace files: any bytes are read or refused with a reason; every record read is a
// telegram or one of the three event kinds a trace can hold.

#include "document/TraceFile.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const canrx::FixedTimeZone zone(-60);
    constexpr std::size_t limit = 5000;
    const auto result = canrx::ReadTrace(std::span<const uint8_t>(data, size), zone, limit);
    if (!result.ok) {
        FUZZ_CHECK(!result.error.empty());
        FUZZ_CHECK(result.records.empty());
        return 0;
    }
    FUZZ_CHECK(result.records.size() <= limit);
    // A record takes at least 6 bytes.
    FUZZ_CHECK(result.records.size() <= (size - canrx::TraceHeaderSize + 5) / 6 + 1);
    for (const auto& record : result.records) {
        const auto kind = record.Kind();
        FUZZ_CHECK(kind == canrx::EntryKind::Message || kind == canrx::EntryKind::Overrun ||
                   kind == canrx::EntryKind::Error || kind == canrx::EntryKind::BusOff);
    }
    return 0;
}
