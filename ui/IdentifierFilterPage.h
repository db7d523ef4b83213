#pragma once
// The filter page of the document settings: which standard identifiers the main
// application passes on. It edits a copy of the document's filter block: the filter
// switch, one mask filter (as mask and value, or bit by bit with the X/0/1 buttons) and
// the two lists "IDs filtered" and "IDs accepted", between which identifiers move one by
// one by one, all at once, or as typed ("100-1FF, 7DF"). While the table was not edited
// by hand it follows the mask filter; switching the mask filter on makes it follow again,
// after the user agreed to give up the IDs moved by hand.

#include "store/IdentifierFilter.h"
#include "ui/DocumentSettingsPage.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace canrx {

class BitButton;
class NumberEdit;

class IdentifierFilterPage final : public DocumentSettingsPage {
public:
    static constexpr int BitCount = 11;

    IdentifierFilterPage(DocumentSettingsHost& host, QWidget* parent = nullptr);

    bool Apply() override;
    const IdentifierFilterBlock& Block() const { return m_block; }

    QCheckBox& EnableFilter() const { return *m_enabled; }
    QCheckBox& MaskFilter() const { return *m_maskOn; }
    NumberEdit& MaskEdit() const { return *m_mask; }
    NumberEdit& ValueEdit() const { return *m_value; }
    BitButton& Bit(int bit) const { return *m_bits[std::size_t(bit)]; }
    QTreeWidget& FilteredList() const { return *m_filteredList; }
    QTreeWidget& AcceptedList() const { return *m_acceptedList; }
    QPushButton& AcceptSelected() const { return *m_accept; }
    QPushButton& FilterSelected() const { return *m_filter; }
    QPushButton& FilterAll() const { return *m_filterAll; }
    QPushButton& AcceptAll() const { return *m_acceptAll; }
    // Identifiers and ranges typed or pasted ("100-1FF, 7DF"), moved in one step.
    QLineEdit& TypedIdentifiers() const { return *m_typed; }
    QPushButton& FilterTyped() const { return *m_filterTyped; }
    QPushButton& AcceptTyped() const { return *m_acceptTyped; }
    // Why the typed text was not taken; hidden while there is no fault.
    QLabel& TypedFault() const { return *m_typedFault; }
    // "Preview on this recording": the settings dialog runs the edited settings.
    QPushButton& PreviewButton() const { return *m_preview; }

protected:
    bool DiffersFromDocument() const override;

private:
    QTreeWidget* MakeList(QWidget* parent);
    void ShowMask();
    void OnMaskEdited();
    void OnBitClicked();
    void OnMaskSwitched();
    void MoveSelected(QTreeWidget& from, bool toAccepted);
    void MoveTyped(bool toAccepted);
    QWidget* MakeTypedRow(QWidget* parent);
    void ListsChanged();
    void FillLists();

    IdentifierFilterBlock m_block;
    QCheckBox* m_enabled;
    QCheckBox* m_maskOn;
    NumberEdit* m_mask;
    NumberEdit* m_value;
    std::array<BitButton*, BitCount> m_bits{};
    QTreeWidget* m_filteredList;
    QTreeWidget* m_acceptedList;
    QPushButton* m_accept;
    QPushButton* m_filter;
    QPushButton* m_filterAll;
    QPushButton* m_acceptAll;
    QPushButton* m_preview;
    QLineEdit* m_typed = nullptr;
    QPushButton* m_filterTyped = nullptr;
    QPushButton* m_acceptTyped = nullptr;
    QLabel* m_typedFault = nullptr;
    bool m_maskOffered = true;
    bool m_updating = false;
};

} // namespace canrx
