/*
 * Implements the find dialog's search as a wrapping walk over a list's rows. FindRow turns a
 * FindKey into a row test via RowMatchesFindKey and hands it to FindRowWhere. FindRowWhere fetches
 * rows through the caller's rowAt, so the walk works on any list that can fill a row by index.
 */
#include "Find.h"

namespace canrx {

namespace {

std::optional<EntryKind> EventKindOf(FindKind kind)
{
    switch (kind) {
    case FindKind::ErrorFrame: return EntryKind::Error;
    case FindKind::Overrun: return EntryKind::Overrun;
    case FindKind::ControllerStarted: return EntryKind::Start;
    case FindKind::ControllerStopped: return EntryKind::Stop;
    case FindKind::ReceptionStopped: return EntryKind::Pause;
    case FindKind::ReceptionContinued: return EntryKind::Continue;
    case FindKind::BusOff: return EntryKind::BusOff;
    default: return std::nullopt;
    }
}

} // namespace

bool RowMatchesFindKey(const ListEntry& row, const FindKey& key)
{
    // Keys for events, error frames and overruns compare only the row's kind.
    if (const auto kind = EventKindOf(key.kind))
        return row.kind == *kind;
    // Rows the decoder built stand for signals, not for a telegram's identifier or bytes.
    const bool decodedLine = row.Has(EntryFlags::DecodingApplied) && !row.Has(EntryFlags::RawRow);
    if (row.kind != EntryKind::Message || decodedLine)
        return false;
    if (key.kind == FindKind::Identifier) {
        return row.identifier == key.identifier && (row.extended != 0) == (key.frameFormat != 0)
            && (row.frameType == FrameType::Remote) == (key.remote != 0);
    }
    if (key.kind == FindKind::Data) {
        for (std::size_t i = 0; i < key.data.size(); ++i) {
            // Each of the eight key bytes must either be the wildcard or equal the row byte at the
            // same place; a key of all wildcards matches any raw telegram row.
            if (key.data[i] != FindWildcard && key.data[i] != row.data[i])
                return false;
        }
        return true;
    }
    return false;
}

std::optional<int> FindRow(const FindKey& key, int selectedRow, int rowCount,
                           const std::function<bool(int, ListEntry&)>& rowAt,
                           const std::function<bool(int visited)>& proceed)
{
    return FindRowWhere([&key](const ListEntry& row) { return RowMatchesFindKey(row, key); }, key.direction,
                        selectedRow, rowCount, rowAt, proceed);
}

std::optional<int> FindRowWhere(const std::function<bool(const ListEntry&)>& matches, int direction, int selectedRow,
                                int rowCount, const std::function<bool(int, ListEntry&)>& rowAt,
                                const std::function<bool(int visited)>& proceed)
{
    constexpr int AskEvery = 4096;
    if (rowCount <= 0)
        return std::nullopt;
    const int step = direction == 0 ? 1 : -1;
    // Example with 5 rows: downwards from row 4 starts at 0, upwards from row 0 starts at 4, and
    // downwards from selectedRow -1 starts at 0.
    auto wrap = [rowCount](int index) { return index >= rowCount ? 0 : (index < 0 ? rowCount - 1 : index); };
    const int start = wrap(selectedRow + step);
    ListEntry row;
    int index = start;
    int visited = 0;
    do {
        // A row that rowAt cannot fill is skipped, not treated as the end of the list.
        if (rowAt(index, row) && matches(row))
            return index;
        index = wrap(index + step);
        // visited is counted only while proceed is given; with AskEvery 4096, proceed is asked
        // after 4096, 8192 and so on rows.
        if (proceed && ++visited % AskEvery == 0 && !proceed(visited))
            return std::nullopt;
    } while (index != start);
    return std::nullopt;
}

} // namespace canrx
