#pragma once
// MainAppLink stands between the TCP client and the rest of the window: it checks the
// main application's interface version, answers its requests, forwards its settings
// pushes to the current document, turns telegram packages into RxTelegram records for
// the user-interface thread and sends this window's requests. One instance lives for the
// whole process (TheMainAppLink()); tests construct their own.
//
// The I/O thread reaches it only through queued calls; it tells the window what happened
// through LinkWindow, each call queued as the window would have received a posted event,
// so the order stays: status before the telegrams that follow it.

#include "link/ControllerStatus.h"
#include "link/LinkPeers.h"
#include "link/StationRecord.h"
#include "link/TcpClient.h"
#include "store/RxTelegram.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <span>
#include <string>
#include <vector>

namespace canrx {

class MainAppLink final : public DocumentLink {
public:
    // Error-frame entries are shed while more records than this wait.
    static constexpr std::size_t ErrorFrameShedLimit = 50;

    MainAppLink();
    ~MainAppLink();
    MainAppLink(const MainAppLink&) = delete;
    MainAppLink& operator=(const MainAppLink&) = delete;

    // What start-up fills in from the command line.
    void SetPort(uint16_t port) { m_port = port; }
    uint16_t Port() const { return m_port; }
    void SetStation(const StationRecord& station) { m_station = station; }
    const StationRecord& Station() const { return m_station; }
    void SetVersionGuid(const std::string& guid) { m_versionGuid = guid; }
    // The name the main application gave itself last; empty until it does. Messages and
    // captions that speak of the main window take it from here.
    const std::string& MainApplicationName() const { return m_mainApplicationName; }

    // The parts of the window the link talks to; null while they do not exist.
    void SetWindow(LinkWindow* window) { m_window = window; }
    void SetDocument(LinkDocument* document) { m_document = document; }

    // Connects to the main application; the window hears of the outcome.
    void StartLink(LinkWindow* window);
    void StopLink();

    // Requests to the main application.
    void Send(const LinkPackage& package);
    void SendFocused();
    void SendClientState(bool up);
    void SendStartController();
    void SendStopController();
    // Does nothing unless the controller is started; toggles by the stored status.
    void PauseReceiving();
    void SendFilter(const IdentifierFilterBlock& filter) override;
    void SendTrigger(const TriggerSettings& trigger) override;
    // Whether the window has a condition on signals for its trigger: the window then runs
    // an identifier or data trigger itself, and the main application is sent it switched
    // off (store/WindowTrigger.h).
    void SetSignalTrigger(bool on) { m_signalTrigger = on; }

    // The close semaphore keeps the main application's close query and the user's own
    // close apart; both only try it.
    bool TryTakeCloseSemaphore() { return m_closeSemaphore.try_acquire(); }
    void ReleaseCloseSemaphore() { m_closeSemaphore.release(); }

    // The pending telegram queue: the package handler and the imports append, the
    // window takes. Appending tells the window that records wait.
    void QueueTelegrams(const std::vector<RxTelegram>& records) override;
    bool TakePending(RxTelegram& record) override;
    // One lock for the whole batch.
    std::size_t TakeAllPending(std::vector<RxTelegram>& records) override;
    std::size_t PendingCount() const override;
    // Error-frame entries dropped by the shed rule so far.
    uint64_t ShedErrorFrames() const { return m_shedErrorFrames; }
    // Packages the connections' receive queues dropped so far, as far as reported to the
    // window (OnPackagesDropped).
    uint64_t DroppedPackages() const { return m_droppedPackages; }

    const ControllerStatus& Status() const { return m_status; }
    // The link came up with a matching version and has not been lost since.
    bool IsUp() const { return m_up; }
    TcpClient& Client() { return m_client; }

    // What the I/O thread reports, on the user-interface thread.
    void OnLinkStatus();
    void OnPackagesReceived();
    // One package as it came off the connection: skipped unless it is for this station.
    void ProcessPackage(std::span<const uint8_t, LinkPackage::Size> bytes);

private:
    bool VersionMatches() const { return m_versionGuid == InterfaceVersionGuid; }
    // Runs the call on the user-interface thread after what is already queued there.
    template <typename Call>
    void Queue(Call call) { QMetaObject::invokeMethod(&m_thread, std::move(call), Qt::QueuedConnection); }
    // Tells the window, queued; nothing without a window, or when it is gone by then.
    template <typename Call>
    void QueueForWindow(Call call)
    {
        if (!m_window)
            return;
        Queue([this, call = std::move(call)] {
            if (m_window)
                call(*m_window);
        });
    }
    // Tells the window of packages the connection dropped since it last looked.
    void ReportDroppedPackages(const std::shared_ptr<TcpConnection>& connection);
    void HandlePackage(const LinkPackage& package);
    void HandleControllerStatus(const LinkPackage& package);
    void HandleTelegrams(const LinkPackage& package);
    void HandleCloseQuery(const LinkPackage& package);
    void HandleFilterFromMain(const LinkPackage& package);
    void HandleTriggerFromMain(const LinkPackage& package);

    QObject m_thread;  // the user-interface thread, for queued calls
    uint16_t m_port = 65535;
    StationRecord m_station;
    std::string m_versionGuid;
    ControllerStatus m_status;
    bool m_up = false;
    mutable std::mutex m_pendingLock;
    // Records from m_pendingFront on wait; a vector whose memory the drain hands back
    // (TakeAllPending swaps), so that reception at the bus limit allocates nothing.
    std::vector<RxTelegram> m_pending;  // guarded by m_pendingLock
    std::size_t m_pendingFront = 0;     // guarded by m_pendingLock
    uint64_t m_shedErrorFrames = 0;
    // The connection whose drop counter was last read and what it said then; a new
    // connection counts from 0.
    std::weak_ptr<TcpConnection> m_dropCountedConnection;
    uint64_t m_dropCountSeen = 0;
    uint64_t m_droppedPackages = 0;
    // Set while a drain of the received packages is queued: one call drains them all.
    std::atomic<bool> m_drainQueued{false};
    std::atomic<bool> m_signalTrigger{false};
    // Set while a telegram notice to the window is queued.
    std::atomic<bool> m_telegramNoticeQueued{false};
    std::binary_semaphore m_closeSemaphore{1};
    std::mutex m_sendLock;
    std::string m_mainApplicationName;
    LinkWindow* m_window = nullptr;
    LinkDocument* m_document = nullptr;
    TcpClient m_client;  // last: its I/O thread ends before the rest goes
};

// The process-wide model.
MainAppLink& TheMainAppLink();

} // namespace canrx
