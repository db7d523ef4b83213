#pragma once
// The tree of the symbol-file panel: one row per message of a loaded symbol file, sorted
// by identifier (standard before extended for equal numbers), with a check box for its
// enabled flag, and one child per signal placement. With one file the messages are the
// top level; with several, each file is a top-level row with its messages beneath. The
// rows only refer to the databases by key; texts are made when a row is shown, and the
// messages are handed to the view in slices so that a file of many thousand messages
// never blocks it.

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

    struct File {
        QString label;                             // the file row's text
        const SymbolDatabase* database = nullptr;  // null: not read (yet)
    };

    // Call around every change of a database's message table (clear, reload, swap); the
    // model reads the databases given last, none for none.
    void BeginDatabaseChange();
    void EndDatabaseChange(std::vector<File> files);
    void EndDatabaseChange(const SymbolDatabase* database);

    // Identifiers and multiplex values in hexadecimal or decimal.
    void SetNumberFormat(bool identifierHex, bool dataHex);

    // The user switched a message's check box; the receiver stores the flag.
    std::function<void(int file, uint32_t key, bool enabled)> onSwitched;

    // The position of the file a row belongs to among the files given; -1 for none.
    int FileAt(const QModelIndex& index) const;
    // The message key of a message row or of a signal row's parent; None for none.
    uint32_t MessageKeyAt(const QModelIndex& index) const;
    // The signal id of a signal row; None for a message row or none.
    uint32_t SignalIdAt(const QModelIndex& index) const;
    // The placement a signal row shows; null for a message row or none.
    const SymbolSignalRef* PlacementAt(const QModelIndex& index) const;
    // Every message row of every file, fetched or not.
    int MessageCount() const;
    // Whether files are rows of their own (more than one file).
    bool ShowsFiles() const { return m_files.size() > 1; }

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
    // What a row is: a file's, a message's or a signal's, which file it belongs to and,
    // for a signal, its message's row.
    enum class RowKind { File, Message, Signal };
    struct Node {
        RowKind kind;
        int file;
        int messageRow;
    };
    struct FileRows {
        File file;
        std::vector<uint32_t> keys;  // sorted
        int fetched = 0;             // message rows the view has been given
    };
    Node NodeOf(const QModelIndex& index) const;
    quintptr IdOf(const Node& node) const;
    const SymbolMessage* MessageAt(int file, int row) const;
    // The placements of a message that name an existing signal, in placement order.
    std::vector<const SymbolSignalRef*> ShownRefs(const SymbolDatabase& database, const SymbolMessage& message) const;
    // The file whose messages hang under `parent`; -1 when they do not.
    int MessagesUnder(const QModelIndex& parent) const;

    std::vector<FileRows> m_files;
    bool m_identifierHex = true;
    bool m_dataHex = true;
    QIcon m_fileIcon;
    QIcon m_messageIcon;
    QIcon m_signalIcons[3];  // by signal kind
};

} // namespace canrx
