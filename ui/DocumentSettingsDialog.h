#pragma once
// The document settings: a resizable dialog with a page tree on the left and three
// pages (recording and display, identifier filter, trigger). OK and Apply take over
// what each page changed; Cancel leaves the document as it was.

#include "ui/DocumentSettingsPage.h"

#include <QDialog>

#include <array>

class QDialogButtonBox;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace canrx {

class DocumentDisplayPage;
class IdentifierFilterPage;
class ReceptionPreviewDialog;
class TriggerPage;

class DocumentSettingsDialog final : public QDialog {
public:
    enum class Page { Display = 0, Filter = 1, Trigger = 2 };

    // The dialog keeps its own copy of the host; what the host names must outlive it.
    DocumentSettingsDialog(DocumentSettingsHost host, Page page, QWidget* parent = nullptr);

    // Takes over every page's changes; returns whether anything changed.
    bool Apply();

    Page CurrentPage() const;
    void ShowPage(Page page);

    DocumentDisplayPage& DisplayPage() const { return *m_display; }
    IdentifierFilterPage& FilterPage() const { return *m_filter; }
    TriggerPage& TriggerSettingsPage() const { return *m_trigger; }
    QTreeWidget& PageTree() const { return *m_tree; }
    QPushButton& ApplyButton() const;
    // Runs the filter and trigger as edited (not applied) over the recording in memory.
    void ShowPreview();
    // The preview window; null until the first preview.
    ReceptionPreviewDialog* Preview() const { return m_preview; }

    void accept() override;

private:
    void UpdateApplyButton();

    DocumentSettingsHost m_host;
    QTreeWidget* m_tree;
    QStackedWidget* m_pages;
    QDialogButtonBox* m_buttons;
    DocumentDisplayPage* m_display;
    IdentifierFilterPage* m_filter;
    TriggerPage* m_trigger;
    ReceptionPreviewDialog* m_preview = nullptr;
    std::array<DocumentSettingsPage*, 3> m_all{};
};

} // namespace canrx
