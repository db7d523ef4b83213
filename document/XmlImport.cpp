#include "XmlImport.h"

#include "store/TelegramStore.h"

namespace canrx {

void ApplyXmlReceiveList(const XmlReceiveList& list, TelegramStore& store)
{
    for (const ListEntry& entry : list.scroll)
        store.AppendLoadedRow(entry);
    if (list.telegramCounter)
        store.SetTelegramCounter(*list.telegramCounter);
    for (const ListEntry& entry : list.overwrite)
        store.AppendLoadedGroup({entry});
    store.RebuildFilteredLists();
}

} // namespace canrx
