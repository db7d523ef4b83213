#pragma once
// The telegrams of one or more logs as search commands read them: every format the
// format table reads, several inputs merged by time, one row at a time as the list
// would hold it (numbered, with its channel). What the inputs left out is reported as
// every command reports it (cli/InputReport.h).

#include "cli/InputReport.h"
#include "document/LogFormat.h"
#include "document/LogMerge.h"
#include "store/ListEntry.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace canrx::cli {

class LogTelegrams {
public:
    // Whether the input is the window's document or a log of its lists (which give rows
    // as the window held them, not a recording to stream).
    static bool HoldsLists(const std::filesystem::path& input);

    // False, with the message printed, when an input cannot be opened or holds a
    // receive window's lists rather than a recording.
    bool Open(const std::vector<std::filesystem::path>& inputs, ReportingSwitches reporting);

    // The next CAN telegram, events and error frames passed over; false at the end.
    bool Next(ListEntry& telegram);
    // The same telegram as the log's record, with the number its row would have and its
    // channel, for a reader that needs no row (the record stays valid until the next call).
    struct NumberedRecord {
        const LogRecord* record = nullptr;
        uint32_t number = 0;
        uint8_t channel = 0;
    };
    bool NextRecord(NumberedRecord& telegram);

    // Reports what the inputs left out; false (message printed) when an input could not
    // be read at all or, under --strict, once anything was left out.
    bool Finish();

private:
    std::vector<std::filesystem::path> m_inputs;
    std::vector<const LogFormat*> m_formats;
    std::unique_ptr<LogMerge> m_merge;
    InputWarnings m_warnings;
    std::vector<LogRecord> m_piece;
    std::size_t m_next = 0;
    bool m_more = true;
    uint32_t m_counter = 0;
};

} // namespace canrx::cli
