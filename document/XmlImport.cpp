#include "XmlImport.h"

#include "store/TelegramStore.h"

#include <malloc.h>

namespace canrx {

XmlImportResult ImportXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                     uint32_t windowTextColour, TelegramStore& store)
{
    XmlImportResult import;
    const XmlEntrySink sink{
        [&](const ListEntry& entry) {
            store.AppendLoadedRow(entry);
            ++import.entries;
        },
        [&](const ListEntry& entry) {
            store.AppendLoadedGroup({entry});
            ++import.entries;
        },
    };
    const XmlReceiveList list = ReadXmlReceiveList(path, zone, windowTextColour, &sink);
    // The parsed document's pages lie between the rows made while it lived, where the
    // allocator would keep them resident: half a gigabyte after a list of a million
    // entries. Handing them back keeps the window as small as its rows.
    ::malloc_trim(0);
    if (list.telegramCounter)
        store.SetTelegramCounter(*list.telegramCounter);
    store.RebuildFilteredLists();
    import.result = list.result;
    return import;
}

} // namespace canrx
