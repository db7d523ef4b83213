/*
 * Writes the store's full scroll list through a format's writer in pieces of 4096 records.
 * Progress is reported after each full piece, and the export stops at the first write failure or
 * cancel.
 */
#include "LogExport.h"

#include "store/ScrollTelegrams.h"
#include "store/TelegramStore.h"

#include <vector>

namespace canrx {

Result ExportLog(const TelegramStore& store, const LogFormat& format, const std::filesystem::path& path,
                 uint16_t channel, std::size_t* leftOut, const std::function<bool(double done)>& proceed)
{
    if (!format.openWriter)
        return Result::Failure("the " + std::string(format.name) + " format is read, not written");
    Result opened;
    std::unique_ptr<LogWriter> writer = format.openWriter(path, opened);
    if (!writer)
        return opened;
    // Handed to the writer a piece at a time: a million rows never make a million records.
    constexpr std::size_t Piece = 4096;
    std::vector<LogRecord> records;
    records.reserve(Piece);
    ScrollTelegrams rows(store);
    ListEntry row;
    while (rows.Next(row)) {
        // Channel 0 in a row means it names none, so the caller's channel is used.
        records.push_back({TelegramOfRow(row), row.channel != 0 ? uint16_t(row.channel) : channel});
        if (records.size() == Piece) {
            if (Result written = writer->Write(records); !written)
                return written;
            records.clear();
            // Cancelling returns before Finish, so the writer is never committed.
            if (proceed && !proceed(rows.Done()))
                return Result::Cancelled();
        }
    }
    // The last piece may be partial or empty and still goes to the writer before Finish.
    if (Result written = writer->Write(records); !written)
        return written;
    if (Result finished = writer->Finish(); !finished)
        return finished;
    if (leftOut)
        *leftOut = writer->LeftOutCount();
    return Result::Success();
}

} // namespace canrx
