/*
 * Runs this window's side of the link to the main application. The TCP client's callbacks only
 * queue calls onto the user-interface thread: OnLinkStatus settles link up, failed or lost, and
 * OnPackagesReceived drains every received package through ProcessPackage and HandlePackage, which
 * dispatch on the type word. Telegram entries land in a mutex-guarded pending vector that the
 * window empties with TakePending or TakeAllPending, while atomic flags keep at most one drain and
 * one telegram notice waiting. Outgoing packages carry the stored station record and are handed to
 * the client under a send lock.
 */
#include "MainAppLink.h"

#include "platform/StringTable.h"
#include "link/Packages.h"
#include "link/ThemeCodes.h"
#include "store/WindowTrigger.h"

#include <QCoreApplication>

#include <algorithm>

namespace canrx {

MainAppLink::MainAppLink() = default;

MainAppLink::~MainAppLink()
{
    m_client.Disconnect();
}

void MainAppLink::StartLink(LinkWindow* window)
{
    m_window = window;
    TcpClientEvents events;
    // The callbacks only queue work, so every handler below runs on the user-interface thread.
    events.statusChanged = [this] { Queue([this] { OnLinkStatus(); }); };
    events.packageReceived = [this] {
        // exchange returns the old value: only the callback that flips the flag from false to true
        // queues a drain; later ones find it already waiting.
        if (!m_drainQueued.exchange(true))
            Queue([this] { OnPackagesReceived(); });
    };
    // The port goes as decimal text, e.g. the default 65535 as "65535".
    m_client.Connect(std::to_string(m_port), std::move(events));
}

void MainAppLink::StopLink()
{
    m_client.Disconnect();
}

void MainAppLink::Send(const LinkPackage& package)
{
    // The slot is built before locking, so the lock covers only the hand-over to the client.
    const PackageSlot slot = PackageSlot::FromPackage(package);
    const std::lock_guard guard(m_sendLock);
    m_client.Send(slot);
}

void MainAppLink::SendFocused()
{
    Send(MakeFocused(m_station));
}

void MainAppLink::SendClientState(bool up)
{
    Send(MakeClientState(m_station, up));
}

void MainAppLink::SendStartController()
{
    Send(MakeStartController(m_station));
}

void MainAppLink::SendStopController()
{
    Send(MakeStopController(m_station));
}

void MainAppLink::PauseReceiving()
{
    if (!m_status.started)
        return;
    // Passes true while receiving is not stopped and false once it is, so each call asks for the
    // opposite of the stored state.
    Send(MakeReceivePause(m_station, m_status.receivingStopped == 0));
}

void MainAppLink::SendFilter(const IdentifierFilterBlock& filter)
{
    Send(MakeFilterToMain(m_station, filter));
}

void MainAppLink::SendTrigger(const TriggerSettings& trigger)
{
    Send(MakeTriggerToMain(m_station, TriggerForMainApplication(trigger, m_signalTrigger).ToBlock()));
}

void MainAppLink::QueueTelegrams(const std::vector<RxTelegram>& records)
{
    {
        const std::lock_guard guard(m_pendingLock);
        m_pending.insert(m_pending.end(), records.begin(), records.end());
    }
    // Each call queues its own notice after the lock is released, unlike the flag-guarded notice
    // of HandleTelegrams.
    QueueForWindow([](LinkWindow& window) { window.OnTelegramsPending(); });
}

bool MainAppLink::TakePending(RxTelegram& record)
{
    const std::lock_guard guard(m_pendingLock);
    if (m_pendingFront == m_pending.size())
        return false;
    record = m_pending[m_pendingFront++];
    // Once every record is taken the vector is emptied and the index reset, so single takes do not
    // leave a growing dead prefix; e.g. the third take of three leaves size 0 and front 0.
    if (m_pendingFront == m_pending.size()) {
        m_pending.clear();
        m_pendingFront = 0;
    }
    return true;
}

std::size_t MainAppLink::TakeAllPending(std::vector<RxTelegram>& records)
{
    const std::lock_guard guard(m_pendingLock);
    const std::size_t count = m_pending.size() - m_pendingFront;
    // Swapping hands the whole buffer over only when the caller's vector is empty and nothing was
    // taken singly; the caller's empty vector, with its capacity, becomes the new m_pending.
    if (records.empty() && m_pendingFront == 0) {
        records.swap(m_pending);
    } else {
        // Otherwise the waiting tail is appended: 10 records with front 4 append 6 and return 6.
        records.insert(records.end(), m_pending.begin() + std::ptrdiff_t(m_pendingFront), m_pending.end());
    }
    m_pending.clear();
    m_pendingFront = 0;
    return count;
}

std::size_t MainAppLink::PendingCount() const
{
    const std::lock_guard guard(m_pendingLock);
    return m_pending.size() - m_pendingFront;
}

void MainAppLink::OnLinkStatus()
{
    if (!m_client.IsConnected()) {
        // m_up tells a link that broke from one that never came up.
        if (m_up) {
            // A recording may be open: the window decides what becomes of it.
            m_up = false;
            // Zeroed, so PauseReceiving does nothing until a new status arrives, and that status
            // compares against available 0.
            m_status = ControllerStatus();
            const std::string text = LoadString(IDS_CONNECTION_LOST).toStdString();
            QueueForWindow([text](LinkWindow& window) { window.OnLinkLost(text); });
            return;
        }
        const std::string text = LoadString(IDS_NO_CONNECTION).toStdString();
        QueueForWindow([text](LinkWindow& window) { window.OnLinkFailed(text); });
        return;
    }
    if (!VersionMatches()) {
        // The main application has not named itself yet: the text names this program.
        QString text = LoadString(IDS_WRONG_VERSION);
        // Each "%s" in the text becomes this program's name.
        text.replace(QStringLiteral("%s"), QCoreApplication::applicationName());
        QueueForWindow([text = text.toStdString()](LinkWindow& window) { window.OnLinkFailed(text); });
        return;
    }
    // Marked up before the client state goes out and before the window hears of it.
    m_up = true;
    SendClientState(true);
    QueueForWindow([](LinkWindow& window) { window.OnLinkUp(); });
}

void MainAppLink::OnPackagesReceived()
{
    // Cleared first: a package queued while this drains queues the next drain.
    m_drainQueued = false;
    const auto connection = m_client.Connection();
    if (!connection)
        return;
    PackageSlot slot;
    while (connection->TakeReceived(slot))
        ProcessPackage(slot.bytes);
    // Drops are checked once per drain, after the packages it found.
    ReportDroppedPackages(connection);
}

void MainAppLink::ReportDroppedPackages(const std::shared_ptr<TcpConnection>& connection)
{
    // An expired or different connection fails the comparison, so a reconnect starts its seen
    // count at 0.
    if (m_dropCountedConnection.lock() != connection) {
        m_dropCountedConnection = connection;
        m_dropCountSeen = 0;
    }
    const uint64_t dropped = connection->DroppedPackages();
    if (dropped <= m_dropCountSeen)
        return;
    // E.g. seen 7 and the counter now 10: 3 are reported and the total grows by 3.
    const uint64_t fresh = dropped - m_dropCountSeen;
    m_dropCountSeen = dropped;
    m_droppedPackages += fresh;
    QueueForWindow([fresh](LinkWindow& window) { window.OnPackagesDropped(fresh); });
}

void MainAppLink::ProcessPackage(std::span<const uint8_t, LinkPackage::Size> bytes)
{
    const LinkPackage package = LinkPackage::FromBytes(bytes);
    if (package.IsFor(m_station))
        HandlePackage(package);
}

void MainAppLink::HandlePackage(const LinkPackage& package)
{
    switch (static_cast<PackageType>(package.type)) {
    case PackageType::StationHost:
        // Only host and hostValue change; the rest of the station record stays and the window is
        // not told.
        m_station.host = FitText(package.station.host, StationRecord::HostSize - 1);
        m_station.hostValue = StationHostValue(package);
        break;
    case PackageType::StationInfo:
        m_station = StationInfoFromPackage(package);
        QueueForWindow([](LinkWindow& window) { window.OnStationChanged(); });
        break;
    case PackageType::MainName:
        m_mainApplicationName = MainNameFromPackage(package);
        // Called directly: this already runs on the user-interface thread.
        if (m_document)
            m_document->UpdateFrameTitles();
        break;
    case PackageType::CloseQuery:
        HandleCloseQuery(package);
        break;
    case PackageType::BringToFront:
        if (m_window)
            m_window->BringToFront();
        break;
    case PackageType::Close:
        QueueForWindow([](LinkWindow& window) { window.OnCloseRequested(); });
        break;
    case PackageType::Theme: {
        const uint32_t code = PayloadU32(package);
        // A code without a theme-table name, or the code already in use, installs nothing.
        if (m_window && !ThemeName(code).empty() && code != m_window->CurrentThemeCode())
            m_window->InstallTheme(code);
        break;
    }
    case PackageType::ControllerStatus:
        if (VersionMatches())
            HandleControllerStatus(package);
        break;
    case PackageType::Telegrams:
        if (VersionMatches())
            HandleTelegrams(package);
        break;
    case PackageType::FilterFromMain:
        HandleFilterFromMain(package);
        break;
    case PackageType::TriggerFromMain:
        HandleTriggerFromMain(package);
        break;
    default:
        break;
    }
}

void MainAppLink::HandleCloseQuery(const LinkPackage& package)
{
    // The semaphore starts at 1; while the user's own close holds it, this query gets no answer
    // here.
    if (!TryTakeCloseSemaphore()) {
        // A close question is already open: show the window that asks it.
        if (m_window)
            m_window->BringToFront();
        return;
    }
    // Without a window the answer is that it may not close.
    const bool mayClose = m_window && m_window->MayClose();
    Send(MakeCloseAnswer(package, mayClose));
    ReleaseCloseSemaphore();
}

void MainAppLink::HandleControllerStatus(const LinkPackage& package)
{
    const ControllerStatus status = ControllerStatus::FromPackage(package);
    bool settingsSent = false;
    // Availability changing while the controller is not started, e.g. stored 0 after a lost link
    // and now 1, drops the pending records and resends the document's filter and trigger, or the
    // defaults without a document.
    if (status.available != m_status.available && m_status.started == 0) {
        {
            const std::lock_guard guard(m_pendingLock);
            m_pending.clear();
            m_pendingFront = 0;
        }
        const IdentifierFilterBlock filter = m_document ? m_document->ReceiveFilter() : IdentifierFilterBlock::Default();
        const TriggerSettings trigger = m_document ? m_document->Trigger() : TriggerSettings::Default();
        SendFilter(filter);
        SendTrigger(trigger);
        settingsSent = true;
    }
    // Stored only after the comparison above used the old value.
    m_status = status;
    QueueForWindow([settingsSent](LinkWindow& window) { window.OnControllerStatusChanged(settingsSent); });
}

void MainAppLink::HandleTelegrams(const LinkPackage& package)
{
    const std::size_t count = TelegramCount(package);
    {
        const std::lock_guard guard(m_pendingLock);
        for (std::size_t i = 0; i < count; ++i) {
            const WireTelegram telegram = TelegramAt(package, i);
            // Error frames are shed while more than 50 records wait: 51 waiting sheds one, 50
            // keeps it; other telegrams are always queued.
            if ((telegram.flags & WireFlags::ErrorFrame) && m_pending.size() - m_pendingFront > ErrorFrameShedLimit) {
                ++m_shedErrorFrames;
                continue;
            }
            m_pending.push_back(ToRxTelegram(telegram));
        }
    }
    // One notice drains everything waiting when it runs: a second one queued behind it
    // would find nothing.
    if (m_window && !m_telegramNoticeQueued.exchange(true))
        Queue([this] {
            // Cleared when the notice runs, so the next telegram package queues a fresh one.
            m_telegramNoticeQueued = false;
            if (m_window)
                m_window->OnTelegramsPending();
        });
}

void MainAppLink::HandleFilterFromMain(const LinkPackage& package)
{
    if (!m_document)
        return;
    const IdentifierFilterBlock filter = FilterFromPackage(package);
    // Compared by serialised bytes: an identical filter changes nothing and marks nothing
    // modified.
    if (filter.ToBytes() == m_document->ReceiveFilter().ToBytes())
        return;
    m_document->SetReceiveFilter(filter);
    m_document->SetModified();
    if (m_window)
        m_window->RefreshCommandState();
}

void MainAppLink::HandleTriggerFromMain(const LinkPackage& package)
{
    if (!m_document)
        return;
    const TriggerSettings trigger = TriggerSettings::FromBlock(TriggerFromPackage(package));
    if (m_document->SetTrigger(trigger)) {
        m_document->SetModified();
        if (m_window)
            m_window->RefreshCommandState();
    }
    // The marking is cleared whenever the trigger arrives switched off, even when the document's
    // trigger did not change.
    if (!trigger.enabled && m_window)
        m_window->ResetTriggerMarking();
}

MainAppLink& TheMainAppLink()
{
    // Constructed on the first call and shared by every later one.
    static MainAppLink model;
    return model;
}

} // namespace canrx
