#pragma once
// Puts the lists of a tester's XML receive list into a store: scroll entries are
// appended as they stand and every overwrite entry becomes a group of its own, without
// decoding, the add operation or statistics.

#include "document/LogFormat.h"
#include "document/XmlReceiveList.h"

#include <cstddef>
#include <functional>

namespace canrx {

class TelegramStore;

struct XmlImportResult {
    Result result;
    std::size_t entries = 0;  // appended, also those read before a failure
};

// Appends each entry as it is read, so that a large list costs its file, the parsed
// document and the store's rows, never a copy of all entries besides. What was read
// before a failure stays, and the filtered lists are rebuilt then. Overwrite groups are
// numbered on from the groups already there. `beforeFirstEntry` runs once, just before
// the first entry goes into the store, so that a list without one changes nothing.
// The receive list in the log-format table: any XML document is offered to it (the
// lists may stand anywhere in it); one without them is refused when it is read.
const LogFormat& XmlReceiveListFormat();

XmlImportResult ImportXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                     uint32_t windowTextColour, TelegramStore& store,
                                     const std::function<void()>& beforeFirstEntry = {});

} // namespace canrx
