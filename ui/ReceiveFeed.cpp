/*
 * Moves the records waiting in the link into the document's store, one at a time, on the
 * user-interface thread. During live reception each record first passes the window's trigger,
 * which may mark it or end recording. It then goes to the journal, the highlighter, the bus-load
 * meter and the store, and the trigger's state is gathered into the Drained report. The buffer and
 * its cursor are members, so a drain started by a nested event loop continues where the outer one
 * stood. The import progress window counts the records queued when it opened, steps every 100
 * records and closes once the queue is empty.
 */
#include "ReceiveFeed.h"

#include "platform/StringTable.h"
#include "document/ReceiveJournal.h"
#include "link/MainAppLink.h"
#include "store/BusLoad.h"
#include "store/TelegramStore.h"
#include "ui/ChangeHighlighter.h"
#include "ui/ShownDocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace canrx {

namespace {

// The progress window steps once per this many records.
constexpr int ProgressStep = 100;

} // namespace

ReceiveFeed::ReceiveFeed(MainAppLink& link) : m_link(link)
{
}

ReceiveFeed::~ReceiveFeed() = default;

ReceiveFeed::Drained ReceiveFeed::Drain()
{
    Drained drained;
    // One lock for everything waiting; the records are handled after it is released.
    m_link.TakeAllPending(m_drain);
    // Nothing new and nothing left over: the report says nothing was added, and the new-data flag
    // is left as it was.
    if (m_drainNext == m_drain.size())
        return drained;
    // Without a document the taken records are dropped.
    if (!m_document) {
        m_drain.clear();
        m_drainNext = 0;
        return drained;
    }
    TelegramStore& store = m_document->Store();
    // Each journal file holds as many records as the store's telegram limit.
    if (m_journal)
        m_journal->SetRecordsPerFile(store.TelegramLimit());
    std::size_t processed = 0;
    bool frames = false;
    // Imported records pass through the same queue; the trigger watches reception only.
    const bool receiving = !m_progress && m_link.Status().started != 0;
    while (m_drainNext < m_drain.size()) {
        // A copy, so the trigger mark can be set without touching the buffer; the cursor moves
        // before anything that might skip or re-enter.
        RxTelegram record = m_drain[m_drainNext++];
        // Once the trigger has ended reception, live records are dropped until ReceptionEnded.
        if (m_stoppedByTrigger && receiving)
            continue;
        if (receiving) {
            const WindowTrigger::Outcome outcome = m_trigger.Take(store.Trigger(), record);
            if (outcome.fulfils)
                record.SetInfo(record.Info() | RxInfo::Trigger);
            if (outcome.behaviourDue) {
                m_stoppedByTrigger = true;
                drained.behaviourDue = true;
            }
        }
        if (m_journal)
            m_journal->Append(record);
        if (m_highlighter)
            m_highlighter->Take(record);
        // A record with zero bus time adds nothing to the meter and does not restart the quiet
        // clock.
        if (const uint64_t busNanos = BusNanoseconds(record, store.ChannelBitRates())) {
            m_busLoad.Add(record.Time(), busNanos);
            frames = true;
        }
        bool fired = false;
        if (store.AddTelegram(record, fired))
            m_document->SetModifiedFlag(true);
        // The report keeps "fired" if any record in this drain fired.
        drained.triggerFired = drained.triggerFired || fired;
        const TriggerSettings& trigger = store.Trigger();
        if (trigger.enabled) {
            if (record.Info() & RxInfo::Trigger)
                drained.triggerMarked = true;
            // -1 means the count after the trigger is not running; for example, with after = 10
            // and 7 remaining, the text reads "2/10".
            if (store.RemainingAfterTrigger() != -1)
                drained.countdown = QCoreApplication::translate("MainWindow", "Remaining telegrams: %1/%2")
                                        .arg(int(trigger.after) - store.RemainingAfterTrigger() - 1)
                                        .arg(int(trigger.after));
        }
        // The window advances 100 at a time, at the 100th, 200th and later records.
        if (++processed % ProgressStep == 0 && m_progress)
            m_progress->setValue(m_progress->value() + ProgressStep);
    }
    m_drain.clear();
    m_drainNext = 0;
    if (frames)
        m_sinceNewestFrame.start();
    // The window closes only when the link has nothing more queued, so an import spread over
    // several drains keeps one window.
    if (m_progress && m_link.PendingCount() == 0)
        m_progress.reset();
    m_newData = true;
    drained.added = true;
    return drained;
}

void ReceiveFeed::CountDroppedPackages(uint64_t count)
{
    if (!m_document || count == 0)
        return;
    m_document->Store().Losses().AddDroppedPackages(count, WallClockNow());
    m_document->SetModifiedFlag(true);
}

double ReceiveFeed::BusLoadPercent()
{
    if (m_busLoad.Empty())
        return 0.0;
    // Microseconds since the newest frame arrived; for example, 250 ms of quiet moves the
    // measuring point 250000 µs past the last stamp, and the load falls.
    const uint64_t quiet = m_sinceNewestFrame.isValid() ? uint64_t(m_sinceNewestFrame.nsecsElapsed() / 1000) : 0;
    return m_busLoad.PercentAt(m_busLoad.NewestMicros() + quiet);
}

bool ReceiveFeed::TakeNewData()
{
    return std::exchange(m_newData, false);
}

void ReceiveFeed::QueueSampleTelegrams()
{
    const qint64 ms = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch();
    // Splits milliseconds since the epoch into seconds and milliseconds; for example, 1500 becomes
    // 1 s and 500 ms.
    const TimeStamp stamp{uint32_t(ms / 1000), uint16_t(ms % 1000), 0};
    std::vector<RxTelegram> records(2);
    records[0].SetTime(stamp);
    records[0].SetInfo(8);
    records[0].SetIdentifier(0x123);
    for (std::size_t i = 0; i < 8; ++i)
        records[0].Data()[i] = uint8_t(0x11 * (i + 1));
    records[1].SetTime(stamp);
    records[1].SetInfo(uint16_t(4 | RxInfo::Extended));
    records[1].SetIdentifier(0x18DAF110);
    records[1].Data()[0] = 0x02;
    records[1].Data()[1] = 0x3E;
    m_link.QueueTelegrams(records);
}

void ReceiveFeed::StartImportProgress(QWidget* parent)
{
    // QProgressDialog takes an int range, so the count is clamped to INT_MAX.
    const int queued = int(std::min<std::size_t>(m_link.PendingCount(), INT_MAX));
    // Taken already (a message's own event loop drains the queue): a window opened now
    // would wait for the next telegram to close.
    if (queued == 0) {
        m_progress.reset();
        return;
    }
    m_progress = std::make_unique<QProgressDialog>(LoadString(IDS_LOADING_FILE), QString(), 0, queued, parent);
    // A minimum duration of zero shows the window at once rather than after Qt's delay.
    m_progress->setMinimumDuration(0);
    m_progress->setValue(0);
    m_progress->show();
}

} // namespace canrx
