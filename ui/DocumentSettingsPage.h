#pragma once
// One page of the document settings dialog, and what the pages work on. A page shows
// the document's values, compares its controls with them after every change (a page
// that differs is modified, which enables Apply) and takes the differing values over on
// Apply. The filter and trigger pages belong to the computer the CAN interface is
// connected to: from anywhere else they show only a notice.

#include <QWidget>

#include <functional>

class QLabel;

namespace canrx {

class MainAppLink;
class MessageBoxes;
class ShownDocument;
struct DisplayOptions;

// The document, the link and the window's view switches the pages edit, and how the
// window hears of values taken over.
struct DocumentSettingsHost {
    ShownDocument& document;
    MainAppLink& link;
    DisplayOptions& display;
    int pixelsPerInch = 96;
    // The view switches changed: hand them to the store.
    std::function<void()> displayChanged;
    // Update hint 0 (rows and texts) or 1 (columns rebuilt) to every view.
    std::function<void(int)> updateViews;
    std::function<void()> refreshCommands;
    std::function<void()> resetTriggerDisplay;
    // Questions a page asks before it discards what the user edited.
    MessageBoxes* boxes = nullptr;
    // The trigger's condition on decoded signals, which the window runs itself: its text
    // (empty: none), and taking a new one (false, and nothing changed, when it does not
    // compile against the symbol files). Unset: the page offers none.
    std::function<QString()> triggerSignalCondition;
    std::function<bool(const QString&)> setTriggerSignalCondition;
};

class DocumentSettingsPage : public QWidget {
public:
    DocumentSettingsPage(DocumentSettingsHost& host, QWidget* parent);

    bool IsModified() const { return m_modified; }
    // Takes over what differs from the document; returns whether anything did.
    virtual bool Apply() = 0;
    // The sheet hears when the modified state may have changed.
    void SetModifiedHandler(std::function<void()> handler) { m_modifiedHandler = std::move(handler); }

    // Whether the CAN interface is connected to this computer.
    static bool InterfaceIsLocal(const MainAppLink& link);
    // A text of the dialog in the user's language.
    static QString Text(const char* source);

protected:
    // Compares the controls with the document again.
    void Recheck();
    virtual bool DiffersFromDocument() const = 0;
    // Lays the page's controls out in a widget, or, when the interface is not local
    // and the page needs it, the notice in place of them.
    QWidget* Content(const char* remoteNotice);
    int Scaled(int pixels) const { return pixels * m_host.pixelsPerInch / 96; }

    DocumentSettingsHost& m_host;

private:
    std::function<void()> m_modifiedHandler;
    bool m_modified = false;
};

} // namespace canrx
