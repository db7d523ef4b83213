#pragma once
// What the client model needs from the main frame and from the current document. The
// window and the document implement these; tests use recording implementations.

#include "store/IdentifierFilter.h"
#include "store/Trigger.h"

#include <cstdint>

class QObject;

namespace canrx {

class LinkMainFrame {
public:
    virtual ~LinkMainFrame() = default;
    // Where the model posts or sends its notifications to the main frame.
    virtual QObject* NotificationTarget() = 0;
    // Restore the window if it is minimised and bring it to the foreground.
    virtual void BringToFront() = 0;
    // The theme code in use and switching to another one of the theme table.
    virtual uint32_t CurrentThemeCode() const = 0;
    virtual void InstallTheme(uint32_t code) = 0;
    // Update the state of commands and bars after the document's settings changed.
    virtual void RefreshCommandState() = 0;
    // The trigger was switched off by the main application: clear the trigger marking.
    virtual void ResetTriggerMarking() = 0;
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
