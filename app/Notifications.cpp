/*
 * Hands out a process-wide number for each notification name from a mutex-guarded registry, and
 * carries notifications to Qt objects as one custom event type holding that number and two
 * word-sized values. Numbers are given in order from FirstId, and a name asked for again gets its
 * first number. RegisterAll registers the shared catalogue and then the names the program handles,
 * keeping the latter in NotificationIds; Notifications runs it once, at the latest when this
 * file's statics are initialized. PostNotification queues an event, SendNotification delivers it
 * at once and returns the result the handler left, and AsNotification recognises it.
 */
#include "Notifications.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>
#include <string>
#include <unordered_map>

namespace canrx {

namespace {

// Ids start where the system's registered messages start, so they never collide with
// fixed message numbers that tests or callers might use.
constexpr unsigned FirstId = 0xC000;
// Past this the registry is full and RegisterNotification answers 0, which leaves room for 0x4000
// names.
constexpr unsigned LastId = 0xFFFF;

// Maps each name to its number; next is the number the following new name gets.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::string, unsigned> ids;
    unsigned next = FirstId;
};

// A function-local static is built on first call, so registering from another static initializer
// finds it ready whatever the order of initialization.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Registered by the program but neither sent nor handled: the suite's shared list.
constexpr std::string_view SharedOnlyNames[] = {
    "WM_USER_CANCONTROLLER_SETCONFIGURATION-{3D28DA13-3B92-4391-A8DB-CC49AEFCE7DC}",
    "WM_USER_CANCONTROLLER_ADD_CYCLICCANMESSAGE-{DC21CEEC-1D37-46c4-896B-314E8C5FED48}",
    "WM_USER_CANCONTROLLER_REMOVE_CYCLICCANMESSAGE-{21053766-CCC6-4807-9903-36E082A851BC}",
    "WM_USER_CANCONTROLLER_CYCLICCANMESSAGE_RETURN-{B033D3AC-B611-4a43-ADC9-11B0815DD31B}",
    "WM_USER_CANCONTROLLER_SEND_CANMESSAGE-{70B13156-12AB-4bc7-B5B8-E82B23412DF0}",
    "WM_USER_CANCONTROLLER_SEND_CANMESSAGE_RETURN-{FFEFFC5A-16F4-4fdb-9304-090E82AA8695}",
    "WM_USER_CANCONTROLLER_START_CANSEQUENCE-{700D9D88-14F7-4843-895B-4B0FA523A8EA}",
    "WM_USER_CANCONTROLLER_STOPP_CANSEQUENCE-{0346E78D-336A-45da-BADF-FC86BA743611}",
    "WM_USER_CANCONTROLLER_CANSEQUENCE_RETURN-{5B2DB3EA-9174-4a50-95F6-A9BB3A1A9848}",
    "WM_USER_CANMONITOR_CYCLICCANMESSAGE_REPLY-{FFE1AB63-F971-4462-AF05-D57155D36FEC}",
    "WM_USER_CANMONITOR_SPALTEN_AUFFUELLEN-{9D33B134-4E50-41f4-86A4-AA6C1698882B}",
    "WM_USER_OST2BUSINFOCHANGED-{5197D610-85DB-47df-8CFB-D41AB0A1B4BD}",
    "WM_USER_OST2CANMONITORINFOCHANGED-{EC4589D5-0C77-4a2e-BA86-26313B2069C5}",
    "WM_USER_OST2STATUSCHANGED-{E20E5EC8-92D8-481e-8DE2-CCA6EFEC4A7E}",
    "WM_USER_OST2STARTSEQUENCE-{EEA8DE0B-9E2B-494c-A7C1-472859712111}",
    "WM_USER_OST2STOPPSEQUENCE-{EEA8DE0B-9E2B-494c-A7C1-472859712111}",
    "WM_USER_PRINT_OUT1-{4E49B02C-D730-4cd9-9F8E-08896344921A}",
    "WM_USER_PRINT_OUT2-{C0BC2D21-CE64-4d01-B518-C36D99875740}",
    "WM_USER_SCROLLUPDATE-{3314C7A3-AEF9-468f-B907-CD8A59E0401C}",
    "WM_USER_CLEAR_OUTPUT_WIN-{4A4F7AFD-33AE-418a-B116-BF328EC89918}",
    "WM_USER_SHOW_OUTPUT_WIN-{8956A3BC-B7CB-44cc-940E-3252FE0E7B76}",
    "WM_USER_DESTROY_OUTPUT_WIN-{D3F51C23-5960-406d-8E3B-D07A53C5C3B8}",
    "WM_USER_WRONGVERSION-{5323681C-A987-4e45-8AC7-DF245836978C}",
    "WM_USER_CLOSEABOUTDL-{3F92E92B-7145-4646-A28D-0C99BDE8295D}",
    "WM_USER_SHOWCANTYPNOTSUPPORTEDDLG-{BE507954-05F7-47de-A9F1-570FA620320D}",
    "WM_USER_SHOWINDICATOR-{28AA92D8-FA21-40c4-88A4-565845DEFA83}",
    "WM_USER_SHOWSTATUS-{953513BC-2ECA-4cba-ADB9-1A9BBBA1A28D}",
    "WM_USER_DEBUGFROMDEVICE-{21B1F58E-16C5-4446-B0EC-B9DE39DBBADB}",
    "WM_USER_FROMMESSTHREAD_NEWM2READDATA-{D17BA20E-7A4A-4483-A2B7-CFE1E028F0C0}",
    "WM_USER_FROMMESSTHREAD_NEWM3READDATA-{ECF82F40-EA20-4ae2-89CA-776B775332B8}",
    "WM_USER_FROMMESSTHREAD_NEWM5AREADDATA-{941308FA-043A-4b6a-8F3B-EFFE976DB2F8}",
    "WM_USER_FROMMESSTHREAD_NEWM5BREADDATA-{C4FB0F7A-688F-42eb-961A-3292526250A9}",
    "WM_USER_MAINFRAME_PROGRESSTIMEOUT_SETVISIBLE-{D8A468C0-C207-11d4-905E-0090279A3936}",
    "WM_USER_TOACTIVEVIEW_MESSUNGBEGINNT-{9FDB2A7A-BB36-42CC-9084-C783948CF03F}",
    "WM_USER_TOACTIVEVIEW_MESSUNGBEENDET-{AB13E801-92A7-4e7F-B715-DA730C88D40F}",
    "WM_USER_ONLINETRIGGERGRAFIK_INVALIDATE-{6947CCA9-2BE8-406a-AC47-BFCB3994F544}",
    "WM_USER_BALKENGRAFIK_INVALIDATE-{6D3A240E-A4FE-45a4-B887-E7095E26F8DB}",
    "WM_USER_OSZIGRAFIK_INVALIDATE-{53F4156D-C02B-4fa2-8BED-CF8504D9B18D}",
    "WM_USER_OSZIGRAFIK_SETADCSAMPLESVORLAUF-{10E62B7B-9ADF-499b-96F7-51EB9500566A}",
    "WM_USER_GRAFIK_UPDATE_AND_INVALIDATE-{6D3A240E-A4FE-45a4-B887-E7095E26F8DB}",
    "WM_USER_UPDATETRIGGERSYMBOLANZEIGE-{69C24D44-B847-4e00-8A59-EEDA28F7548E}",
    "WM_USER_CEXTTREECTRL_BEGINLABELEDIT-{1B361DB6-D443-415e-97C0-87A35109073D}",
    "LVN_CLISTCTRLEX_BEGINDRAGNDROP-{F84B2DC5-34F7-46aa-87E7-B84A9E14EB83}",
    "LVN_CLISTCTRLEX_ENDDRAGNDROP-{241837B2-414A-44f4-8CDB-72E26F66E289}",
    "LVN_CLISTCTRLEX_CHECKCHANGE-{C2799DB4-7B68-4873-BB3B-F094C97343E9}",
    "LVN_CLISTCTRLEX_KILLFOCUS-{CFA1129E-2F19-433a-8640-70258C0DDA68}",
    "LVN_CLISTCTRLEX_SELCHANGE-{D96875C5-4F34-4a5b-A7CB-C4F0AC8E3DA7}",
    "WM_CLISTCTRLEX_BUTTONCLICKED-{E003B45A-95DA-41c3-914E-92FD267739E4}",
    "WM_CLISTCTRLEX_FILENAMEBUTTONCLICKED-{3D247A45-4A84-4e60-AAFF-A8BF5D07430C}",
    "WM_CLISTCTRLEX_MOVEITEM-{D6388CA0-E558-11d4-905E-0090279A3936}",
};

// The shared names go first so that numbering has a fixed order. If nothing was registered
// earlier, the 50 shared names take 0xC000 to 0xC031 and tcpStatusChanged gets 0xC032.
NotificationIds RegisterAll()
{
    // Their numbers are dropped; registering them only reserves them.
    for (const std::string_view name : SharedOnlyNames)
        RegisterNotification(name);
    NotificationIds ids{};
    ids.tcpStatusChanged = RegisterNotification("WM_USER_TCPCLT_STATUS_CHANGED-{DDA812D2-33EC-4541-90CD-6F3D7D506381}");
    ids.tcpPackageReceived =
        RegisterNotification("WM_USER_TCPCLT_PACKAGE_RECEIVED-{C8B373C2-8C87-4cc8-8CE7-FDC2B1796F01}");
    ids.canMessageReceived =
        RegisterNotification("WM_USER_CANMESSAGE_RECEIVED-{EB2A7BAB-4ECF-47fb-B4E7-C01DBF390EC5}");
    ids.canStatusChanged = RegisterNotification("WM_USER_CANSTATUS_CHANGED-{FAFB2892-6320-48ea-8320-E8613F9C7298}");
    ids.canHwInfoChanged = RegisterNotification("WM_USER_CANHWINFO_CHANGED-{EF260DC1-339B-405F-ADE4-73DFD4FE405C}");
    ids.canCloseFrame =
        RegisterNotification("WM_USER_CANMONITOR_CANCLOSEFRAME-{49E32A06-6E41-4b6d-9698-771E1CF1D2D6}");
    ids.destroyWindow = RegisterNotification("WM_USER_CANMONITOR_DESTROY_WND-{EC7495A7-8D57-4dd6-B709-4B4B59C1E439}");
    // The key is the whole text, so names that share a braced suffix, like importXmlFile and
    // importTraceFile, still get separate numbers.
    ids.importXmlFile = RegisterNotification("WM_USER_IMPORT_FROM_XML_FILE-{F49D55B4-D158-4d63-97D8-1F4E52917E00}");
    ids.importTraceFile =
        RegisterNotification("WM_USER_IMPORT_FROM_TRACE_FILE-{F49D55B4-D158-4d63-97D8-1F4E52917E00}");
    ids.themeAfterChanging =
        RegisterNotification("WM_USER_THEMESWITCH_AFTER_CHANGING-{629C431E-3021-481d-A271-3117007A596B}");
    ids.themeBeforeChanging =
        RegisterNotification("WM_USER_THEMESWITCH_BEFORE_CHANGING-{F2206B52-EAFC-47a4-A218-E02E36C41B65}");
    ids.tabSelectionChanged =
        RegisterNotification("WM_USER_TABPAGECONTAINER_SELECTIONCHANGED-{8EA3D01E-98A2-4B98-850F-BB4D1E96E32B}");
    ids.fileChangeNotifier = RegisterNotification("WM_USER_CFILECHANGENOTIFIER-{DD009D2F-4D02-45a3-A9C0-DC82DA011916}");
    ids.treeBeginDragDrop =
        RegisterNotification("TVN_CRXTREECTRLEX_BEGINDRAGNDROP-{517FF80D-E831-4681-9F43-0FB666A91F4E}");
    ids.treeEndDragDrop = RegisterNotification("TVN_CRXTREECTRLEX_ENDDRAGNDROP-{869558DE-4512-4a50-9346-0237812103BB}");
    ids.treeBeginDragging =
        RegisterNotification("TVN_CRXTREECTRLEX_BEGINDRAGGING-{0C4DE70B-7ACD-4b24-8265-1C281E3901C4}");
    ids.treeMoveMessage = RegisterNotification("WM_CRXTREECTRLEX_MOVEMESSAGE-{84234E8A-B901-4919-8653-A9D2A2F4E5BC}");
    ids.editMaskedValidate = RegisterNotification("CEDITMASKED_VALIDATE-{F80BC118-D7FB-4067-B793-8F979E740EC5}");
    ids.treePropSheetSelectItem =
        RegisterNotification("WM_CTREEPROPSHEET_SELECTITEM-{E003B45A-95DA-41c3-914E-92FD267739E4}");
    return ids;
}

// Registers the whole catalogue while the process starts, before any window exists.
[[maybe_unused]] const NotificationIds& g_registeredAtStart = Notifications();

} // namespace

unsigned RegisterNotification(std::string_view name)
{
    // 0 never names a notification, since numbers start at FirstId; PostNotification and
    // SendNotification drop it, so an empty name is ignored.
    if (name.empty())
        return 0;
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    // Inserts a placeholder only for a new name; a known name keeps and returns its number.
    const auto [it, inserted] = registry.ids.try_emplace(std::string(name), 0);
    if (inserted) {
        if (registry.next > LastId) {
            // The placeholder is removed so that a full registry stores no name with 0. The same
            // name asked for later gets 0 again, because next stays past LastId.
            registry.ids.erase(it);
            return 0;
        }
        // Example: the first new name gets 0xC000 and next becomes 0xC001.
        it->second = registry.next++;
    }
    return it->second;
}

const NotificationIds& Notifications()
{
    // Initialized once, even when threads race, so RegisterAll runs a single time and every caller
    // sees the same numbers.
    static const NotificationIds ids = RegisterAll();
    return ids;
}

NotificationEvent::NotificationEvent(unsigned id, uintptr_t w, intptr_t l)
    : QEvent(EventType()), m_id(id), m_w(w), m_l(l)
{
}

QEvent::Type NotificationEvent::EventType()
{
    // registerEventType is asked once, so every NotificationEvent carries the same type and
    // AsNotification can test for it.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostNotification(QObject* receiver, unsigned id, uintptr_t w, intptr_t l)
{
    // A null receiver or an id of 0, as from a failed registration, is dropped without effect.
    if (!receiver || id == 0)
        return;
    // postEvent takes ownership of the heap event and delivers it later in the receiver's thread.
    QCoreApplication::postEvent(receiver, new NotificationEvent(id, w, l));
}

intptr_t SendNotification(QObject* receiver, unsigned id, uintptr_t w, intptr_t l)
{
    if (!receiver || id == 0)
        return 0;
    // On the stack because sendEvent returns only after the handlers ran, so Result is read
    // afterwards.
    NotificationEvent event(id, w, l);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}

const NotificationEvent* AsNotification(const QEvent* event)
{
    // The type check guards the static_cast; any other event gives nullptr.
    if (!event || event->type() != NotificationEvent::EventType())
        return nullptr;
    return static_cast<const NotificationEvent*>(event);
}

NotificationEvent* AsNotification(QEvent* event)
{
    // Shares the const overload's check; casting const away is sound since the caller's event is
    // not const.
    return const_cast<NotificationEvent*>(AsNotification(static_cast<const QEvent*>(event)));
}

} // namespace canrx
