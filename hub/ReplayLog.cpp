#include "hub/ReplayLog.h"

#include "document/LogFormat.h"

#include <algorithm>
#include <map>

namespace canrx::hub {

ReplayLog ReadReplayLog(const std::filesystem::path& path)
{
    ReplayLog log;
    Result why;
    const LogFormat* format = DetectLogFormat(path, why);
    // Only the spacing of the records matters, so local times need no zone.
    std::unique_ptr<LogReader> reader = format ? format->openReader(path, why) : nullptr;
    if (!reader) {
        log.error = why.Message();
        return log;
    }
    std::map<uint16_t, std::vector<RxTelegram>> byChannel;
    std::vector<LogRecord> piece;
    std::size_t count = 0;
    bool more = true;
    while (more && count < ReplayRecordLimit) {
        piece.clear();
        more = reader->Read(piece, std::min<std::size_t>(4096, ReplayRecordLimit - count));
        for (const LogRecord& record : piece)
            byChannel[record.channel].push_back(record.telegram);
        count += piece.size();
    }
    if (more)
        log.notes.push_back(path.string() + ": only the first " + std::to_string(ReplayRecordLimit)
                            + " records are replayed");
    // As for every import: a file that could not be read at all is an error; damaged
    // records and a rest that could not be read are notes beside what is replayed; a
    // log without telegrams is a log, served to a window that stays empty.
    const Result failure = reader->Failure();
    if (!failure && count == 0) {
        log.error = failure.Message();
        return log;
    }
    if (!failure)
        log.notes.push_back(failure.Message());
    if (const std::string skipped = reader->SkippedText(format->name); !skipped.empty())
        log.notes.push_back(path.string() + ": " + skipped);
    if (count == 0) {
        log.notes.push_back(path.string() + " holds no telegram: its window stays empty");
        byChannel[0];
    }
    bool first = true;
    for (auto& [channel, records] : byChannel) {
        for (const RxTelegram& record : records) {
            // Records without a time (overruns) take their place in the order only.
            if (record.Time().IsNoTime())
                continue;
            const uint64_t micros = record.Time().TotalMicros();
            log.firstMicros = first ? micros : std::min(log.firstMicros, micros);
            log.lastMicros = first ? micros : std::max(log.lastMicros, micros);
            first = false;
        }
        log.channels.push_back({channel, std::make_shared<const std::vector<RxTelegram>>(std::move(records))});
    }
    return log;
}

} // namespace canrx::hub
