#pragma once
// The catalogue of notifications that windows and threads of this program exchange.
// Every name is registered once when the process starts and keeps its id for the life
// of the process; a NotificationEvent carries the id with its two parameters (and, for a
// synchronous send, a result) to a QObject. Posting is the only way another thread
// reaches the user-interface thread.

#include <QEvent>

#include <cstdint>
#include <string_view>

class QObject;

namespace canrx {

// Registers a name and returns its id; the same name always gives the same id. An empty
// name fails and gives 0, which no handler ever matches.
unsigned RegisterNotification(std::string_view name);

// True when a received id is the registered one; an id whose registration failed (0)
// never matches.
inline bool IsNotification(unsigned received, unsigned registered)
{
    return registered != 0 && received == registered;
}

// The names the program sends and handles, registered at start-up.
struct NotificationIds {
    unsigned tcpStatusChanged;        // WM_USER_TCPCLT_STATUS_CHANGED
    unsigned tcpPackageReceived;      // WM_USER_TCPCLT_PACKAGE_RECEIVED
    unsigned canMessageReceived;      // WM_USER_CANMESSAGE_RECEIVED
    unsigned canStatusChanged;        // WM_USER_CANSTATUS_CHANGED
    unsigned canHwInfoChanged;        // WM_USER_CANHWINFO_CHANGED
    unsigned canCloseFrame;           // WM_USER_CANMONITOR_CANCLOSEFRAME
    unsigned destroyWindow;           // WM_USER_CANMONITOR_DESTROY_WND
    unsigned importXmlFile;           // WM_USER_IMPORT_FROM_XML_FILE
    unsigned importTraceFile;         // WM_USER_IMPORT_FROM_TRACE_FILE
    unsigned themeAfterChanging;      // WM_USER_THEMESWITCH_AFTER_CHANGING
    unsigned themeBeforeChanging;     // WM_USER_THEMESWITCH_BEFORE_CHANGING
    unsigned tabSelectionChanged;     // WM_USER_TABPAGECONTAINER_SELECTIONCHANGED
    unsigned fileChangeNotifier;      // WM_USER_CFILECHANGENOTIFIER
    unsigned treeBeginDragDrop;       // TVN_CRXTREECTRLEX_BEGINDRAGNDROP
    unsigned treeEndDragDrop;         // TVN_CRXTREECTRLEX_ENDDRAGNDROP
    unsigned treeBeginDragging;       // TVN_CRXTREECTRLEX_BEGINDRAGGING
    unsigned treeMoveMessage;         // WM_CRXTREECTRLEX_MOVEMESSAGE
    unsigned editMaskedValidate;      // CEDITMASKED_VALIDATE
    unsigned treePropSheetSelectItem; // WM_CTREEPROPSHEET_SELECTITEM
};

// The ids of the names above; all names of the suite's shared list are registered too.
const NotificationIds& Notifications();

// One notification on its way to a QObject: the registered id, the two parameters and,
// when it was sent synchronously, the receiver's answer.
class NotificationEvent final : public QEvent {
public:
    NotificationEvent(unsigned id, uintptr_t w, intptr_t l);

    // The single QEvent type every notification travels as.
    static QEvent::Type EventType();

    unsigned Id() const { return m_id; }
    uintptr_t W() const { return m_w; }
    intptr_t L() const { return m_l; }
    intptr_t Result() const { return m_result; }
    void SetResult(intptr_t result) { m_result = result; }

private:
    unsigned m_id;
    uintptr_t m_w;
    intptr_t m_l;
    intptr_t m_result = 0;
};

// Queues the notification for the receiver's thread; safe from any thread. A null
// receiver or an id whose registration failed posts nothing.
void PostNotification(QObject* receiver, unsigned id, uintptr_t w = 0, intptr_t l = 0);

// Delivers the notification at once on the calling thread (the receiver's) and returns
// its answer; 0 for a null receiver or a failed id.
intptr_t SendNotification(QObject* receiver, unsigned id, uintptr_t w = 0, intptr_t l = 0);

// The notification an event carries, or null when it is something else.
const NotificationEvent* AsNotification(const QEvent* event);
NotificationEvent* AsNotification(QEvent* event);

} // namespace canrx
