#pragma once
// What the link to the main application needs from the window and from the current
// document. The window and the document implement these; tests use recording ones.
// Every call comes on the user-interface thread.

#include "store/IdentifierFilter.h"
#include "store/Trigger.h"

#include <cstdint>
#include <string>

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

} // namespace canrx
