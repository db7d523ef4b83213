#pragma once
// The tree of the symbol-file panel: one top-level row per message of the loaded symbol
// file, sorted by identifier (standard before extended for equal numbers), with a check
// box for its enabled flag, and one child per signal placement. The rows only refer to
// the database by key; texts are made when a row is shown, and the top level is handed
// to the view in slices so that a file of many thousand messages never blocks it.

#include "symbols/SymbolRecords.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <vector>

namespace canrx {

class SymbolDatabase;

class SymbolTreeModel final : public QAbstractItemModel {
public:
    static constexpr uint32_t None = 0xFFFFFFFFu;
    static constexpr int SliceRows = 1000;

    explicit SymbolTreeModel(QObject* parent = nullptr);

    // Call around every change of the database's message table (clear, reload, swap);
    // the model reads the database given last, null for none.
    void BeginDatabaseChange();
    void EndDatabaseChange(const SymbolDatabase* database);

    // Identifiers and multiplex values in hexadecimal or decimal.
    void SetNumberFormat(bool identifierHex, bool dataHex);

    // The user switched a message's check box; the receiver stores the flag.
    std::function<void(uint32_t key, bool enabled)> onSwitched;

    // The message key of a message row or of a signal row's parent; None for none.
    uint32_t MessageKeyAt(const QModelIndex& index) const;
    // The signal id of a signal row; None for a message row or none.
    uint32_t SignalIdAt(const QModelIndex& index) const;
    // The placement a signal row shows; null for a message row or none.
    const SymbolSignalRef* PlacementAt(const QModelIndex& index) const;
    // Every message row, fetched or not.
    int MessageCount() const { return int(m_keys.size()); }

    static QString MessageText(const SymbolMessage& message, bool identifierHex);
    static QString SignalText(const SymbolSignalRef& ref, const SymbolSignal& signal, bool dataHex);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    const SymbolMessage* MessageAt(int row) const;
    // The placements of a message that name an existing signal, in placement order.
    std::vector<const SymbolSignalRef*> ShownRefs(const SymbolMessage& message) const;

    const SymbolDatabase* m_database = nullptr;
    std::vector<uint32_t> m_keys;  // sorted
    int m_fetched = 0;             // top-level rows the view has been given
    bool m_identifierHex = true;
    bool m_dataHex = true;
    QIcon m_messageIcon;
    QIcon m_signalIcons[3];  // by signal kind
};

} // namespace canrx
