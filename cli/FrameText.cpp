/*
 * Reads one candump-style frame into a list entry for decoding, and takes the last word of a log
 * line. ParseFrame leaves parsing to the candump log reader, translates its cause into the error,
 * refuses error frames, and builds the entry with a fresh counter.
 */
#include "cli/FrameText.h"

#include "document/CandumpLog.h"
#include "platform/Translatable.h"

namespace canrx {

std::string_view LastWord(std::string_view line)
{
    // Trailing blanks, including CR and LF, are dropped first, and a blank line gives an empty
    // view.
    const auto end = line.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos)
        return {};
    line = line.substr(0, end + 1);
    const auto start = line.find_last_of(" \t");
    return start == std::string_view::npos ? line : line.substr(start + 1);
}

std::optional<ListEntry> ParseFrame(std::string_view text, std::string& error)
{
    RxTelegram record;
    const char* cause = nullptr;
    if (!ParseCandumpFrame(text, record, cause)) {
        error = Translated("CandumpLog", cause);
        return std::nullopt;
    }
    if (record.Info() & RxInfo::EventRecord) {
        error = "an error frame has no signals to decode";
        return std::nullopt;
    }
    uint32_t counter = 0;
    return BuildEntry(record, EntryKind::Message, counter, {}, 0);
}

} // namespace canrx
