#pragma once
// Puts the lists of a tester's XML receive list into a store: scroll entries are
// appended as they stand and every overwrite entry becomes a group of its own, without
// decoding, the add operation or statistics.

#include "document/XmlReceiveList.h"

namespace canrx {

class TelegramStore;

// Appends what the list holds (also the part read before a failure) and rebuilds the
// filtered lists. Overwrite groups are numbered on from the groups already there.
void ApplyXmlReceiveList(const XmlReceiveList& list, TelegramStore& store);

} // namespace canrx
