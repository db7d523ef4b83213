#pragma once
// XML receive lists saved by the handheld tester: its scroll list and its overwrite
// list, read into list rows without decoding.

#include "platform/Locale.h"
#include "platform/Result.h"
#include "store/ListEntry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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

// The entries of a list's text one at a time, for a reader that hands them on in pieces.
// The whole text is checked first, so that a malformed document gives no entry at all,
// as a refused file should; the text must outlive the walk.
class XmlReceiveListWalk {
public:
    XmlReceiveListWalk(std::string_view text, const TimeZoneInfo& zone, uint32_t windowTextColour);
    ~XmlReceiveListWalk();

    // Success, or why the list cannot be read (without the file's name). When only the
    // overwrite list is missing the scroll list's entries are still read.
    const Result& Failure() const { return m_result; }
    // The next entry of the scroll list, then of the overwrite list; false after the last.
    bool NextScroll(ListEntry& entry);
    bool NextOverwrite(ListEntry& entry);
    // "RxCount" of the last "Message" entry of the scroll list read so far.
    std::optional<uint32_t> TelegramCounter() const { return m_telegramCounter; }
    // How far into the text the entries read so far reach.
    std::size_t Offset() const;

private:
    struct List;
    bool Next(List* list, bool scroll, ListEntry& entry);

    std::string_view m_text;
    int64_t m_correction = 0;
    uint32_t m_colour = 0;
    Result m_result;
    std::unique_ptr<List> m_scroll;
    std::unique_ptr<List> m_overwrite;
    std::optional<uint32_t> m_telegramCounter;
};

XmlReceiveList ReadXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                  uint32_t windowTextColour, const XmlEntrySink* sink = nullptr);
XmlReceiveList ParseXmlReceiveList(std::string_view text, const TimeZoneInfo& zone, uint32_t windowTextColour);

} // namespace canrx
