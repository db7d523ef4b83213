// Document files: any bytes either load, or are refused with a reason and leave the
// document exactly as it was. A loaded file saves and loads again to the same bytes.

#include "document/DocumentFile.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Locale.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"

namespace {

struct Environment {
    canrx::FixedLocaleFormat locale{','};
    canrx::FixedTimeZone zone{0};
    canrx::FixedSystemColours colours;
    canrx::StoreEnvironment Get() { return {locale, zone, colours}; }
};

// A document with a little of everything, so that a refused load has something to keep.
void Fill(canrx::TelegramStore& store)
{
    bool fired = false;
    for (uint32_t i = 0; i < 5; ++i) {
        canrx::RxTelegram record;
        record.SetTime({1000 + i, 0, 0});
        record.SetInfo(2);
        record.SetIdentifier(0x100 + (i % 2));
        record.Data()[0] = static_cast<uint8_t>(i);
        store.AddTelegram(record, fired);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment environment;
    canrx::TelegramStore store(environment.Get());
    Fill(store);
    canrx::IdentifierFilterBlock filter;
    filter.accepted[7] = 0;
    const std::vector<uint8_t> before = canrx::DocumentBytes(store, filter);

    const auto load = canrx::LoadDocumentBytes(std::span<const uint8_t>(data, size), store, filter, 0);
    if (!load.result) {
        FUZZ_CHECK(!load.result.Message().empty());
        FUZZ_CHECK(canrx::DocumentBytes(store, filter) == before);
        return 0;
    }
    const std::vector<uint8_t> saved = canrx::DocumentBytes(store, filter);
    canrx::TelegramStore again(environment.Get());
    canrx::IdentifierFilterBlock againFilter;
    FUZZ_CHECK(canrx::LoadDocumentBytes(saved, again, againFilter, 0).result.Ok());
    FUZZ_CHECK(canrx::DocumentBytes(again, againFilter) == saved);
    return 0;
}
