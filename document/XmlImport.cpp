#include "XmlImport.h"

#include "store/TelegramStore.h"

#include <malloc.h>

namespace canrx {

XmlImportResult ImportXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                     uint32_t windowTextColour, TelegramStore& store,
                                     const std::function<void()>& beforeFirstEntry)
{
    XmlImportResult import;
    const auto counted = [&] {
        if (import.entries++ == 0 && beforeFirstEntry)
            beforeFirstEntry();
    };
    const XmlEntrySink sink{
        [&](const ListEntry& entry) {
            counted();
            store.AppendLoadedRow(entry);
        },
        [&](const ListEntry& entry) {
            counted();
            store.AppendLoadedGroup({entry});
        },
    };
    const XmlReceiveList list = ReadXmlReceiveList(path, zone, windowTextColour, &sink);
    // The parsed document's pages lie between the rows made while it lived, where the
    // allocator would keep them resident: half a gigabyte after a list of a million
    // entries. Handing them back keeps the window as small as its rows.
    ::malloc_trim(0);
    if (import.entries == 0) {
        import.result = list.result;
        return import;
    }
    if (list.telegramCounter)
        store.SetTelegramCounter(*list.telegramCounter);
    store.RebuildFilteredLists();
    import.result = list.result;
    return import;
}

} // namespace canrx
