#pragma once
// What the link to the main application and the window's parts need from each other:
// the link calls the window (LinkWindow) and the current document (LinkDocument), and
// the document calls the link (DocumentLink). Tests use recording ones. Every call
// comes on the user-interface thread.

#include "store/IdentifierFilter.h"
#include "store/RxTelegram.h"
#include "store/Trigger.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace canrx {

class LinkWindow {
public:
    virtual ~LinkWindow() = default;

    // The link is up and the main application speaks our interface version.
    virtual void OnLinkUp() = 0;
    // The link could not be made or speaks another version: show the message, then close
    // at once without questions.
    virtual void OnLinkFailed(const std::string& message) = 0;
    // The link was up and broke: show the message; the recording is the user's to keep.
    virtual void OnLinkLost(const std::string& message) = 0;
    // Telegram records wait in the link's pending queue.
    virtual void OnTelegramsPending() = 0;
    // A new controller status is stored; settingsSent: the identifier filter and the
    // trigger were sent to the main application again.
    virtual void OnControllerStatusChanged(bool settingsSent) = 0;
    // The station record was replaced.
    virtual void OnStationChanged() = 0;
    // The main application asks whether the window may close (the save question said yes).
    virtual bool MayClose() = 0;
    // The main application closes the window in order: save question, then the
    // negotiated close.
    virtual void OnCloseRequested() = 0;

    // Restore the window if it is minimised and bring it to the foreground.
    virtual void BringToFront() = 0;
    // The theme code in use and switching to another one of the theme table.
    virtual uint32_t CurrentThemeCode() const = 0;
    virtual void InstallTheme(uint32_t code) = 0;
    // Update the state of commands and bars after the document's settings changed.
    virtual void RefreshCommandState() = 0;
    // The trigger was switched off by the main application: clear the trigger marking.
    virtual void ResetTriggerMarking() = 0;
    // The receive queue dropped this many packages since the last report: telegrams
    // lost on the way.
    virtual void OnPackagesDropped(uint64_t count) { (void)count; }
};

class LinkDocument {
public:
    virtual ~LinkDocument() = default;
    virtual IdentifierFilterBlock ReceiveFilter() const = 0;
    virtual void SetReceiveFilter(const IdentifierFilterBlock& filter) = 0;
    virtual TriggerSettings Trigger() const = 0;
    // Returns whether anything changed.
    virtual bool SetTrigger(const TriggerSettings& trigger) = 0;
    virtual void SetModified() = 0;
    // The main application's display name changed: refresh the frame titles.
    virtual void UpdateFrameTitles() = 0;
};

// What the document needs from the link: its settings go to the main application, and
// imported records wait in the same queue as received ones, so that the window adds both
// the same way.
class DocumentLink {
public:
    virtual ~DocumentLink() = default;
    virtual void SendFilter(const IdentifierFilterBlock& filter) = 0;
    virtual void SendTrigger(const TriggerSettings& trigger) = 0;
    // Appending tells the window that records wait.
    virtual void QueueTelegrams(const std::vector<RxTelegram>& records) = 0;
    virtual bool TakePending(RxTelegram& record) = 0;
    // Moves every waiting record to the end of `records`; returns how many.
    virtual std::size_t TakeAllPending(std::vector<RxTelegram>& records) = 0;
    virtual std::size_t PendingCount() const = 0;
};

} // namespace canrx
