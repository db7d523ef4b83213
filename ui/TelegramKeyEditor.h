#pragma once
// The editor of a telegram key, shared by the trigger page and the find dialog: the kind
// of key (identifier, data pattern, error frame, overrun and, for searching, the
// controller and reception events), the identifier or data edit in one place, the
// number format, the frame format and the RTR bit. What a kind needs is enabled, the
// rest is not. Identifiers and data patterns each keep their own number format, as the
// view's "CAN ID hex" and "Data hex" switches do.

#include "store/Find.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStackedWidget;

namespace canrx {

class MaskedBytesEdit;
class NumberEdit;

class TelegramKeyEditor final : public QWidget {
public:
    // The trigger offers the four telegram kinds; the search adds the events.
    enum class Offer { TriggerConditions, SearchKeys };

    TelegramKeyEditor(Offer offer, const QString& kindLabel, QWidget* parent = nullptr);

    void SetNumberFormats(bool identifierHex, bool dataHex);
    bool IdentifierHex() const { return m_identifierHex; }
    bool DataHex() const { return m_dataHex; }

    // Data positions holding the wildcard show the placeholder.
    void SetKey(const FindKey& key);
    // The key as entered; positions left as placeholder carry the wildcard, and
    // "hexadecimal" is the number format of the kind's value. Found and direction stay 0.
    FindKey Key() const;

    void SetChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

    // The controls, for the dialogs' layouts and for tests.
    QComboBox& KindCombo() const { return *m_kind; }
    NumberEdit& IdentifierEdit() const { return *m_identifier; }
    MaskedBytesEdit& DataEdit() const { return *m_data; }
    QLabel& ValueLabel() const { return *m_valueLabel; }
    QRadioButton& Hexadecimal() const { return *m_hex; }
    QRadioButton& Decimal() const { return *m_dec; }
    QRadioButton& Standard() const { return *m_standard; }
    QRadioButton& Extended() const { return *m_extended; }
    QRadioButton& Remote0() const { return *m_remote0; }
    QRadioButton& Remote1() const { return *m_remote1; }

private:
    FindKind CurrentKind() const;
    void SelectKind(FindKind kind);
    void UpdateKindTexts();
    void OnKindChanged();
    void OnNumberFormatChosen();
    void OnFrameFormatChosen();
    void ApplyIdentifierFormat();
    void Changed();

    QComboBox* m_kind;
    QLabel* m_valueLabel;
    QStackedWidget* m_values;
    NumberEdit* m_identifier;
    MaskedBytesEdit* m_data;
    QGroupBox* m_formatGroup;
    QGroupBox* m_frameGroup;
    QGroupBox* m_remoteGroup;
    QRadioButton* m_hex;
    QRadioButton* m_dec;
    QRadioButton* m_standard;
    QRadioButton* m_extended;
    QRadioButton* m_remote0;
    QRadioButton* m_remote1;
    bool m_identifierHex = true;
    bool m_dataHex = true;
    bool m_updating = false;
    std::function<void()> m_changed;
};

} // namespace canrx
