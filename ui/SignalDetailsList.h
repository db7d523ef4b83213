#pragma once
// The signal section of the symbol-file panel: the signals of the message selected in the
// tree with their placement and scaling, one row per placement, so that a user sees what
// a decoded value is made of without opening the symbol editor.

#include <QTreeWidget>

#include <cstdint>

namespace canrx {

class SymbolDatabase;

class SignalDetailsList final : public QTreeWidget {
public:
    enum Column { Name, StartBit, Length, Factor, Offset, Unit, ColumnCount };

    explicit SignalDetailsList(QWidget* parent = nullptr);

    // The message's signals in placement order; nothing for no database or no message.
    void ShowMessage(const SymbolDatabase* database, uint32_t messageKey);
};

} // namespace canrx
