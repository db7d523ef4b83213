/*
 * Loads an XML receive list into the message store: the scrolled rows, the telegram counter when
 * present, then each overwrite entry as a one-entry group.
 */
#include "XmlImport.h"

#include "store/MessageListe.h"

namespace canrx {

void ApplyXmlReceiveList(const XmlReceiveList& list, CDUVUvarizoZeMessageListe& store)
{
    for (const CanRxEntry& entry : list.scroll)
        store.AppendLoadedRow(entry);
    if (list.telegramCounter)
        store.SetTelegramCounter(*list.telegramCounter);
    for (const CanRxEntry& entry : list.overwrite)
        store.AppendLoadedGroup({entry});
    store.RebuildFilteredLists();
}

} // namespace canrx
