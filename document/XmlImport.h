#pragma once
// Puts the lists of a tester's XML receive list into a store: scroll entries are
// appended as they stand and every overwrite entry becomes a group of its own, without
// decoding, the add operation or statistics.

#include "document/XmlReceiveList.h"

#include <cstddef>

namespace canrx {

class TelegramStore;

struct XmlImportResult {
    Result result;
    std::size_t entries = 0;  // appended, also those read before a failure
};

// Appends each entry as it is read, so that a large list costs its file, the parsed
// document and the store's rows, never a copy of all entries besides. What was read
// before a failure stays; the filtered lists are rebuilt in any case. Overwrite groups are
// numbered on from the groups already there.
XmlImportResult ImportXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                     uint32_t windowTextColour, TelegramStore& store);

} // namespace canrx
