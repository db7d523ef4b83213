#include "MainAppLink.h"

#include "app/MainApplicationName.h"
#include "app/Notifications.h"
#include "app/StringTable.h"
#include "link/Packages.h"
#include "link/ThemeCodes.h"
#include "platform/MessageBoxes.h"

#include <QObject>

#include <algorithm>

namespace canrx {

// The model's hidden window: receives the TCP client's notifications on the
// user-interface thread and hands them to the model.
class MainAppLink::HiddenWindowObject final : public QObject {
public:
    explicit HiddenWindowObject(MainAppLink& model) : m_model(model)
    {
        setObjectName(QStringLiteral("PROTMONCLIENTRXMODELL-{22D24953-FCCD-4539-A822-DCD9CEC9FFE6}"));
    }

    bool event(QEvent* event) override
    {
        const NotificationEvent* notification = AsNotification(event);
        if (!notification)
            return QObject::event(event);
        const NotificationIds& ids = Notifications();
        if (IsNotification(notification->Id(), ids.tcpStatusChanged)) {
            // Only the link this model opened counts; the notification names its port.
            const auto* peer = reinterpret_cast<const PeerIdentity*>(notification->W());
            if (peer && peer->port == m_model.m_port)
                m_model.OnLinkStatus();
            return true;
        }
        if (IsNotification(notification->Id(), ids.tcpPackageReceived)) {
            m_model.OnPackagesReceived();
            return true;
        }
        return QObject::event(event);
    }

private:
    MainAppLink& m_model;
};

MainAppLink::MainAppLink() = default;

MainAppLink::~MainAppLink()
{
    m_client.Disconnect();
}

bool MainAppLink::StartLink(LinkMainFrame* owner)
{
    m_frame = owner;
    m_hiddenWindow = std::make_unique<HiddenWindowObject>(*this);
    m_client.Connect(std::to_string(m_port), m_hiddenWindow.get());
    return true;
}

void MainAppLink::StopLink()
{
    m_client.Disconnect();
    m_hiddenWindow.reset();
}

QObject* MainAppLink::HiddenWindow() const
{
    return m_hiddenWindow.get();
}

QObject* MainAppLink::FrameTarget() const
{
    return m_frame ? m_frame->NotificationTarget() : nullptr;
}

void MainAppLink::ShowStop(const std::string& text) const
{
    if (m_messageBoxes)
        m_messageBoxes->Show(text, MessageIcon::Stop, MessageButtons::Ok);
}

void MainAppLink::Send(const LinkPackage& package)
{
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
    Send(MakeReceivePause(m_station, m_status.receivingStopped == 0));
}

void MainAppLink::SendFilter(const IdentifierFilterBlock& filter)
{
    Send(MakeFilterToMain(m_station, filter));
}

void MainAppLink::SendTrigger(const TriggerSettings& trigger)
{
    Send(MakeTriggerToMain(m_station, trigger.ToBlock()));
}

void MainAppLink::AppendPending(const std::vector<RxTelegram>& records)
{
    const std::lock_guard guard(m_pendingLock);
    m_pending.insert(m_pending.end(), records.begin(), records.end());
}

bool MainAppLink::TakePending(RxTelegram& record)
{
    const std::lock_guard guard(m_pendingLock);
    if (m_pending.empty())
        return false;
    record = m_pending.front();
    m_pending.pop_front();
    return true;
}

std::size_t MainAppLink::TakeAllPending(std::deque<RxTelegram>& records)
{
    const std::lock_guard guard(m_pendingLock);
    const std::size_t count = m_pending.size();
    if (records.empty())
        records.swap(m_pending);
    else {
        records.insert(records.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
    }
    return count;
}

std::size_t MainAppLink::PendingCount() const
{
    const std::lock_guard guard(m_pendingLock);
    return m_pending.size();
}

void MainAppLink::OnLinkStatus()
{
    const NotificationIds& ids = Notifications();
    if (!m_client.IsConnected()) {
        ShowStop(LoadString(IDS_NO_CONNECTION).toStdString());
        PostNotification(FrameTarget(), ids.destroyWindow, 1);
        return;
    }
    if (!VersionMatches()) {
        QString text = LoadString(IDS_WRONG_VERSION);
        text.replace(QStringLiteral("%s"), QString::fromStdString(MainApplicationName()));
        ShowStop(text.toStdString());
        PostNotification(FrameTarget(), ids.destroyWindow, 1);
        return;
    }
    SendClientState(true);
    PostNotification(FrameTarget(), ids.tcpStatusChanged, 0, 0);
}

void MainAppLink::OnPackagesReceived()
{
    const auto connection = m_client.Connection();
    if (!connection)
        return;
    PackageSlot slot;
    while (connection->TakeReceived(slot))
        ProcessPackage(slot.bytes);
}

void MainAppLink::ProcessPackage(std::span<const uint8_t, LinkPackage::Size> bytes)
{
    const LinkPackage package = LinkPackage::FromBytes(bytes);
    if (package.IsFor(m_station))
        HandlePackage(package);
}

void MainAppLink::HandlePackage(const LinkPackage& package)
{
    const NotificationIds& ids = Notifications();
    switch (static_cast<PackageType>(package.type)) {
    case PackageType::StationHost:
        m_station.host = FitText(package.station.host, StationRecord::HostSize - 1);
        m_station.hostValue = StationHostValue(package);
        break;
    case PackageType::StationInfo:
        m_station = StationInfoFromPackage(package);
        PostNotification(FrameTarget(), ids.canHwInfoChanged);
        break;
    case PackageType::MainName:
        SetMainApplicationName(MainNameFromPackage(package));
        if (m_document)
            m_document->UpdateFrameTitles();
        break;
    case PackageType::CloseQuery:
        HandleCloseQuery(package);
        break;
    case PackageType::BringToFront:
        if (m_frame)
            m_frame->BringToFront();
        break;
    case PackageType::Close:
        PostNotification(FrameTarget(), ids.destroyWindow, 0);
        break;
    case PackageType::Theme: {
        const uint32_t code = PayloadU32(package);
        if (m_frame && !ThemeName(code).empty() && code != m_frame->CurrentThemeCode())
            m_frame->InstallTheme(code);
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
    if (!TryTakeCloseSemaphore()) {
        // A close question is already open: show the window that asks it.
        if (m_frame)
            m_frame->BringToFront();
        return;
    }
    const intptr_t result = SendNotification(FrameTarget(), Notifications().canCloseFrame);
    Send(MakeCloseAnswer(package, result != 0));
    ReleaseCloseSemaphore();
}

void MainAppLink::HandleControllerStatus(const LinkPackage& package)
{
    const ControllerStatus status = ControllerStatus::FromPackage(package);
    bool settingsSent = false;
    if (status.available != m_status.available && m_status.started == 0) {
        {
            const std::lock_guard guard(m_pendingLock);
            m_pending.clear();
        }
        const IdentifierFilterBlock filter = m_document ? m_document->ReceiveFilter() : IdentifierFilterBlock::Default();
        const TriggerSettings trigger = m_document ? m_document->Trigger() : TriggerSettings::Default();
        SendFilter(filter);
        SendTrigger(trigger);
        settingsSent = true;
    }
    m_status = status;
    PostNotification(FrameTarget(), Notifications().canStatusChanged, settingsSent ? 1 : 0, 0);
}

void MainAppLink::HandleTelegrams(const LinkPackage& package)
{
    const std::size_t count = TelegramCount(package);
    {
        const std::lock_guard guard(m_pendingLock);
        for (std::size_t i = 0; i < count; ++i) {
            const WireTelegram telegram = TelegramAt(package, i);
            if ((telegram.flags & WireFlags::ErrorFrame) && m_pending.size() > ErrorFrameShedLimit) {
                ++m_shedErrorFrames;
                continue;
            }
            m_pending.push_back(ToRxTelegram(telegram));
        }
    }
    PostNotification(FrameTarget(), Notifications().canMessageReceived);
}

void MainAppLink::HandleFilterFromMain(const LinkPackage& package)
{
    if (!m_document)
        return;
    const IdentifierFilterBlock filter = FilterFromPackage(package);
    if (filter.ToBytes() == m_document->ReceiveFilter().ToBytes())
        return;
    m_document->SetReceiveFilter(filter);
    m_document->SetModified();
    if (m_frame)
        m_frame->RefreshCommandState();
}

void MainAppLink::HandleTriggerFromMain(const LinkPackage& package)
{
    if (!m_document)
        return;
    const TriggerSettings trigger = TriggerSettings::FromBlock(TriggerFromPackage(package));
    if (m_document->SetTrigger(trigger)) {
        m_document->SetModified();
        if (m_frame)
            m_frame->RefreshCommandState();
    }
    if (!trigger.enabled && m_frame)
        m_frame->ResetTriggerMarking();
}

MainAppLink& TheMainAppLink()
{
    static MainAppLink model;
    return model;
}

} // namespace canrx
