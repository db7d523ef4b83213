// Document files: any bytes either load, or are refused with a reason and leave the
// document exactly as it was. A loaded file saves and loads again to the same bytes, and
// exports the same CSV text each time, in both views, decoded or not.

#include "document/CsvExport.h"
#include "document/DocumentFile.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Locale.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"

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

// One message the fuzzer's telegrams may hit, with names a spreadsheet would take for
// formulas and a field separator to quote; every other identifier is undefined.
std::unique_ptr<canrx::SymbolDatabase> Symbols(const canrx::LocaleFormat& locale)
{
    auto database = std::make_unique<canrx::SymbolDatabase>(locale);
    canrx::SymbolSignal signal;
    signal.id = database->NextSignalId();
    signal.name = "-v";
    signal.ApplyAutomaticRange();
    database->AddSignal(signal.id, signal);
    canrx::SymbolMessage message;
    message.key = 0x100;
    message.name = "=Speed;\"km\"";
    canrx::SymbolSignalRef ref;
    ref.signalId = signal.id;
    message.signalRefs.push_back(ref);
    database->SetMessage(message.key, message);
    return database;
}

void ExportsAlike(canrx::TelegramStore& store)
{
    for (const bool decoded : {false, true}) {
        for (const canrx::ViewMode mode : {canrx::ViewMode::Scroll, canrx::ViewMode::Overwrite}) {
            canrx::DisplayOptions display = store.Display();
            display.mode = mode;
            display.decoding.showDecoded = decoded;
            store.SetDisplay(display);
            store.RebuildFilteredLists();
            const canrx::CellFormat format = store.CurrentCellFormat(mode);
            const std::string first = canrx::CsvText(store, format);
            FUZZ_CHECK(first.size() >= 4 && first.compare(first.size() - 2, 2, "\r\n") == 0);
            FUZZ_CHECK(canrx::CsvText(store, format) == first);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment environment;
    canrx::TelegramStore store(environment.Get(), Symbols(environment.locale));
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
    ExportsAlike(store);
    return 0;
}
