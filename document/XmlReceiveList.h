#pragma once
// XML receive lists saved by the handheld tester: its scroll list and its overwrite
// list, read into list rows without decoding.

#include "platform/Locale.h"
#include "platform/Result.h"
#include "store/ListEntry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace canrx {

struct XmlReceiveList {
    Result result;
    // Filled as far as the file could be read: when the overwrite list is missing the
    // scroll list is still here, and an import keeps it.
    std::vector<ListEntry> scroll;
    std::vector<ListEntry> overwrite;     // one group each, 1-based number = position
    std::optional<uint32_t> telegramCounter;  // "RxCount" of the last "Message" entry
};

// Takes each entry as soon as it is read; the list's vectors then stay empty, so that an
// import never holds a large list's entries beside the rows made of them.
struct XmlEntrySink {
    std::function<void(const ListEntry&)> scroll;
    std::function<void(const ListEntry&)> overwrite;
};

XmlReceiveList ReadXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                  uint32_t windowTextColour, const XmlEntrySink* sink = nullptr);
XmlReceiveList ParseXmlReceiveList(std::string_view text, const TimeZoneInfo& zone, uint32_t windowTextColour);

} // namespace canrx
