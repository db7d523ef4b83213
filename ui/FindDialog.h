#pragma once
// The find dialog: collects the search key (an identifier, a data pattern or a kind of
// event) and the direction. "Find Next" accepts the dialog; the window keeps the key and
// runs the search. Position and size are kept in the settings between sessions.
// Offered a symbol database, it also takes a condition on decoded signals instead of the
// key; a condition that does not compile keeps the dialog open with the fault named.

#include "store/Find.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QRadioButton;

namespace canrx {

class ExpressionEdit;
class SettingsStore;
class SymbolDatabaseSet;
class TelegramKeyEditor;

class FindDialog final : public QDialog {
public:
    // The section and entry under which the dialog's position and size are kept; the
    // section carries the program version.
    static constexpr const char* PositionsSectionPattern = "RxDialogPositions_v%1";
    static constexpr const char* PositionEntry = "DUVUvarizoZeFindDlg";
    static std::string PositionsSection();

    // identifierHex, dataHex: the number formats of the entry, as the lists show them.
    FindDialog(const FindKey& key, bool identifierHex, bool dataHex, SettingsStore& settings,
               QWidget* parent = nullptr);

    // The key as entered, with the chosen direction.
    FindKey Key() const;

    // Adds the entry of a condition on signals, showing `text`.
    void OfferCondition(std::function<const SymbolDatabaseSet*()> symbols, const QString& text);
    // The condition's text as entered (empty: none); null before OfferCondition.
    ExpressionEdit* Condition() const { return m_condition; }

    void accept() override;

    TelegramKeyEditor& Editor() const { return *m_editor; }
    QRadioButton& MoveUp() const { return *m_up; }
    QRadioButton& MoveDown() const { return *m_down; }
    QPushButton& FindNextButton() const { return *m_findNext; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    SettingsStore& m_settings;
    TelegramKeyEditor* m_editor;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QPushButton* m_findNext;
    ExpressionEdit* m_condition = nullptr;
};

} // namespace canrx
