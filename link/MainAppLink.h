#pragma once
// MainAppLink stands between the TCP client and the rest of the window: it
// checks the main application's interface version, answers its requests, forwards its
// settings pushes to the current document, turns telegram packages into RxTelegram
// records for the user-interface thread and sends this window's requests. One instance
// lives for the whole process (TheMainAppLink()); tests construct their own.

#include "link/ControllerStatus.h"
#include "link/LinkPeers.h"
#include "link/StationRecord.h"
#include "link/TcpClient.h"
#include "link/ThreadBufferPool.h"
#include "store/RxTelegram.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <span>
#include <string>
#include <vector>

class QObject;

namespace canrx {

class MessageBoxes;

class MainAppLink {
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

    // The parts of the window the model talks to; null while they do not exist.
    void SetMainFrame(LinkMainFrame* frame) { m_frame = frame; }
    void SetDocument(LinkDocument* document) { m_document = document; }
    void SetMessageBoxes(MessageBoxes* boxes) { m_messageBoxes = boxes; }

    // Creates the hidden notification object on the calling (user-interface) thread and
    // connects to the main application. The owner becomes the main frame.
    bool StartLink(LinkMainFrame* owner);
    void StopLink();

    // Requests to the main application.
    void Send(const LinkPackage& package);
    void SendFocused();
    void SendClientState(bool up);
    void SendStartController();
    void SendStopController();
    // Does nothing unless the controller is started; toggles by the stored status.
    void PauseReceiving();
    void SendFilter(const IdentifierFilterBlock& filter);
    void SendTrigger(const TriggerSettings& trigger);

    // The close semaphore keeps the main application's close query and the user's own
    // close apart; both only try it.
    bool TryTakeCloseSemaphore() { return m_closeSemaphore.try_acquire(); }
    void ReleaseCloseSemaphore() { m_closeSemaphore.release(); }

    // The pending telegram queue: the package handler and the trace import append, the
    // main frame takes.
    void AppendPending(const std::vector<RxTelegram>& records);
    bool TakePending(RxTelegram& record);
    // Moves every waiting record to the end of `records`; one lock for the whole batch.
    std::size_t TakeAllPending(std::deque<RxTelegram>& records);
    std::size_t PendingCount() const;
    // Error-frame entries dropped by the shed rule so far.
    uint64_t ShedErrorFrames() const { return m_shedErrorFrames; }

    const ControllerStatus& Status() const { return m_status; }
    CThreadBufferPool& BufferPool() { return m_bufferPool; }
    TcpClient& Client() { return m_client; }
    QObject* HiddenWindow() const;

    // Handlers of the hidden window's two notifications (user-interface thread).
    void OnLinkStatus();
    void OnPackagesReceived();
    // One package as it came off the connection: skipped unless it is for this station.
    void ProcessPackage(std::span<const uint8_t, LinkPackage::Size> bytes);

private:
    class HiddenWindowObject;

    bool VersionMatches() const { return m_versionGuid == InterfaceVersionGuid; }
    QObject* FrameTarget() const;
    void ShowStop(const std::string& text) const;
    void HandlePackage(const LinkPackage& package);
    void HandleControllerStatus(const LinkPackage& package);
    void HandleTelegrams(const LinkPackage& package);
    void HandleCloseQuery(const LinkPackage& package);
    void HandleFilterFromMain(const LinkPackage& package);
    void HandleTriggerFromMain(const LinkPackage& package);

    CThreadBufferPool m_bufferPool;
    uint16_t m_port = 65535;
    StationRecord m_station;
    std::string m_versionGuid;
    ControllerStatus m_status;
    mutable std::mutex m_pendingLock;
    std::deque<RxTelegram> m_pending;  // guarded by m_pendingLock
    uint64_t m_shedErrorFrames = 0;
    std::unique_ptr<HiddenWindowObject> m_hiddenWindow;
    std::binary_semaphore m_closeSemaphore{1};
    std::mutex m_sendLock;
    LinkMainFrame* m_frame = nullptr;
    LinkDocument* m_document = nullptr;
    MessageBoxes* m_messageBoxes = nullptr;
    TcpClient m_client;  // last: its I/O thread ends before the rest goes
};

// The process-wide model.
MainAppLink& TheMainAppLink();

} // namespace canrx
