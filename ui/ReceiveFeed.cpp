#include "ReceiveFeed.h"

#include "app/StringTable.h"
#include "link/MainAppLink.h"
#include "store/TelegramStore.h"
#include "ui/FrameDocument.h"

#include <QCoreApplication>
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

ReceiveFeed::Drained ReceiveFeed::Drain(bool discard)
{
    Drained drained;
    // One lock for everything waiting; the records are handled after it is released.
    m_link.TakeAllPending(m_drain);
    if (m_drain.empty())
        return drained;
    if (discard || !m_document) {
        m_drain.clear();
        return drained;
    }
    TelegramStore& store = m_document->Store();
    std::size_t processed = 0;
    while (!m_drain.empty()) {
        const RxTelegram record = m_drain.front();
        m_drain.pop_front();
        bool fired = false;
        if (store.AddTelegram(record, fired))
            m_document->SetModifiedFlag(true);
        drained.triggerFired = drained.triggerFired || fired;
        const TriggerSettings& trigger = store.Trigger();
        if (trigger.enabled) {
            if (record.Info() & RxInfo::Trigger)
                drained.triggerMarked = true;
            if (store.RemainingAfterTrigger() != -1)
                drained.countdown = QCoreApplication::translate("MainWindow", "Remaining telegrams: %1/%2")
                                        .arg(int(trigger.after) - store.RemainingAfterTrigger() - 1)
                                        .arg(int(trigger.after));
        }
        if (++processed % ProgressStep == 0 && m_progress)
            m_progress->setValue(m_progress->value() + ProgressStep);
    }
    if (m_progress && m_link.PendingCount() == 0)
        m_progress.reset();
    m_newData = true;
    drained.added = true;
    return drained;
}

bool ReceiveFeed::TakeNewData()
{
    return std::exchange(m_newData, false);
}

void ReceiveFeed::StartImportProgress(QWidget* parent)
{
    const int queued = int(std::min<std::size_t>(m_link.PendingCount(), INT_MAX));
    m_progress = std::make_unique<QProgressDialog>(LoadString(IDS_LOADING_FILE), QString(), 0, queued, parent);
    m_progress->setMinimumDuration(0);
    m_progress->setValue(0);
    m_progress->show();
}

} // namespace canrx
