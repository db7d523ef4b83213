// The document as a viewer of logs of any size: an index of the files instead of the
// telegrams, the store's scroll list paged over it.

#include "document/Document.h"
#include "document/RecordingIndex.h"
#include "platform/Locale.h"

#include <algorithm>

namespace canrx {

bool Document::CanOpenAsRecording(const std::filesystem::path& path)
{
    // The formats that can be indexed keep UTC: the zone plays no part in the answer.
    return RecordingIndex::CanIndex(path, FixedTimeZone());
}

Result Document::OpenRecording(const std::vector<std::filesystem::path>& paths, ImportStart start,
                               LogChannelChoice channels)
{
    Result result;
    std::unique_ptr<RecordingIndex> index = RecordingIndex::Open(paths, channels, m_env.store.timeZone, result);
    if (!index)
        return result;
    StartImport(start, paths.front());
    m_indexed = std::make_shared<RecordingRecords>(std::move(index));
    Store().SetPagedScroll(m_indexed);
    // The viewer holds the files, not a recording of its own to save.
    SetModifiedFlag(false);
    return Result::Success();
}

bool Document::IndexMore(std::size_t maximum)
{
    if (!m_indexed || !Store().IsPaged())
        return false;
    std::vector<LogRecord> taken;
    taken.reserve(std::min<std::size_t>(maximum, 65536));
    const bool more = m_indexed->Index().IndexMore(taken, maximum);
    TelegramStore& store = Store();
    bool triggerFired = false;
    for (const LogRecord& record : taken) {
        // The limit is the document's, not the viewer's: every record is taken.
        store.AddTelegram(m_indexed->StoreForm(record), triggerFired);
    }
    return more;
}

Result Document::ReadRecordingOn()
{
    if (!m_indexed || !Store().IsPaged())
        return Result::Success();
    return m_indexed->Index().ReadOn();
}

const RecordingIndex* Document::IndexedRecording() const
{
    return m_indexed && Store().IsPaged() ? &m_indexed->Index() : nullptr;
}

} // namespace canrx
