/*
 * Runs Find..., Find Next and Find Previous over a telegram list view. Find builds a key from the
 * last key or the selected row, lets the find dialog edit it and, when the dialog is accepted,
 * stores the key and the condition and calls Search. FindAgain reuses the stored key with a new
 * direction. Search either hands the key to the store's own search or, with a condition, compiles
 * it against the symbol databases and walks the shown rows, then selects the hit or shows a
 * warning. The last key, the condition and the last found row persist between calls and steer the
 * next one.
 */
#include "FindCommands.h"

#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/ExpressionEdit.h"
#include "ui/FindDialog.h"
#include "ui/TelegramListView.h"
#include "ui/TextContexts.h"
#include "ui/WalkProgress.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPointer>

#include <algorithm>

namespace canrx {

namespace {

// The key a row gives: its telegram, or the kind of its event.
void TakeRow(const ListEntry& row, FindKey& key)
{
    // Only a message row yields an identifier key. Every other kind maps to its event kind and
    // leaves the identifier and data fields as they were in the key passed in.
    switch (row.kind) {
    case EntryKind::Message: {
        key.kind = FindKind::Identifier;
        key.identifier = row.identifier;
        key.frameFormat = row.extended ? 1 : 0;
        key.remote = row.frameType == FrameType::Remote ? 1 : 0;
        // A remote frame carries no data, so every data position becomes a wildcard. Otherwise the
        // DLC gives the byte count, and positions past it are wildcards: a frame of 3 bytes fixes
        // data[0..2] and leaves the rest matching anything.
        const std::size_t length = key.remote ? 0 : DlcToByteCount(row.dlc);
        for (std::size_t i = 0; i < key.data.size(); ++i)
            key.data[i] = i < length ? row.data[i] : FindWildcard;
        break;
    }
    case EntryKind::Overrun: key.kind = FindKind::Overrun; break;
    case EntryKind::Error: key.kind = FindKind::ErrorFrame; break;
    case EntryKind::Start: key.kind = FindKind::ControllerStarted; break;
    case EntryKind::Stop: key.kind = FindKind::ControllerStopped; break;
    case EntryKind::Pause: key.kind = FindKind::ReceptionStopped; break;
    case EntryKind::Continue: key.kind = FindKind::ReceptionContinued; break;
    case EntryKind::BusOff: key.kind = FindKind::BusOff; break;
    }
}

} // namespace

FindCommands::FindCommands(QWidget& window, SettingsStore& settings, MessageBoxes& boxes)
    : m_window(window), m_settings(settings), m_boxes(boxes)
{
}

// A search needs a store that is not suspended and holds at least one item. Find and FindAgain
// check this before Search, which dereferences the store unchecked.
bool FindCommands::Searchable(TelegramListView& view)
{
    const TelegramStore* store = view.Model().Store();
    return store && !store->Suspended() && store->GetItemCount() > 0;
}

// With several rows selected, the first one the selection model reports is taken.
std::optional<int> FindCommands::SelectedRow(TelegramListView& view)
{
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front().row();
}

void FindCommands::Find(TelegramListView& view)
{
    if (!Searchable(view))
        return;
    // Starting from the last key carries its direction, and any field the row does not set, into
    // the dialog.
    FindKey key = m_lastKey;
    const std::optional<int> selected = SelectedRow(view);
    ListEntry row;
    // The selected row replaces the key only when it differs from the row the last search found.
    // Find... right after a hit therefore reopens with the searched key rather than the hit's own
    // telegram. When RowEntry fails, the last key stays.
    if (selected && selected != m_lastFoundRow && view.Model().RowEntry(*selected, row))
        TakeRow(row, key);
    const DisplayOptions& display = view.Model().Store()->Display();
    // The dialog goes with the window should the window go while it is open.
    QPointer<FindDialog> dialog = new FindDialog(key, display.identifierHex, display.dataHex, m_settings, &m_window);
    if (m_symbols)
        dialog->OfferCondition(m_symbols, m_condition);
    // exec runs a nested event loop, so the window, and with it the dialog, may be destroyed
    // before it returns. QPointer then reads null.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return;
    // Key and condition are read before the delete, because the condition edit is owned by the
    // dialog.
    const FindKey entered = dialog->Key();
    const QString condition = dialog->Condition() ? dialog->Condition()->Text().trimmed() : QString();
    delete dialog;
    // A cancelled dialog leaves the stored key and condition untouched.
    if (!accepted)
        return;
    m_lastKey = entered;
    m_condition = condition;
    Search(view);
}

void FindCommands::FindAgain(TelegramListView& view, int direction)
{
    // The direction is stored before the fallback to Find, so the dialog opens with Move Up
    // checked for 1 and Move Down otherwise.
    m_lastKey.direction = direction;
    if (!m_lastKey.found) {
        Find(view);
        return;
    }
    if (Searchable(view))
        Search(view);
}

void FindCommands::Search(TelegramListView& view)
{
    TelegramStore& store = *view.Model().Store();
    if (!view.Model().InStep())
        view.OnUpdate(TelegramListView::HintRowCount);
    // The store counts its rows now; a frozen list shows those of its last refresh.
    const std::optional<int> selected = SelectedRow(view);
    // Over a recording read from its files the search reads them again: with progress.
    std::unique_ptr<WalkProgress> walk;
    std::function<bool(int)> proceed;
    // Paged stores report progress as visited rows over the row count. The count is clamped to at
    // least 1 against division by zero: 1250 of 5000 rows gives 0.25.
    if (store.IsPaged()) {
        walk = std::make_unique<WalkProgress>(m_window, FindText::tr("Searching the recording..."), m_reader);
        const double rows = std::max(1, store.GetItemCount());
        proceed = [&walk, rows](int visited) { return walk->Proceed(double(visited) / rows); };
    }
    std::optional<int> found;
    bool failed = false;
    if (!m_condition.isEmpty()) {
        found = SearchCondition(view, failed, proceed);
    } else {
        const std::optional<int> inStore =
            store.Find(m_lastKey, selected ? view.Model().StoreRow(*selected) : -1, proceed);
        // A store row that the shown list does not contain (RowOfStoreRow below 0) counts as not
        // found.
        if (inStore && view.Model().RowOfStoreRow(*inStore) >= 0)
            found = view.Model().RowOfStoreRow(*inStore);
    }
    // Cancelled is read before the reset closes the progress. A cancelled walk changes neither the
    // found state nor the selection.
    const bool cancelled = walk && walk->Cancelled();
    walk.reset();
    if (cancelled)
        return;
    // A condition that no longer compiles was named already; Find Next opens the dialog.
    m_lastKey.found = found.has_value() || (!m_condition.isEmpty() && !failed);
    if (failed)
        return;
    if (!found) {
        // Clearing the last found row lets the next Find... take the selected row's key again.
        m_lastFoundRow.reset();
        if (!m_condition.isEmpty()) {
            m_boxes.Show(FindText::tr("No telegram meets the condition %1.").arg(m_condition).toStdString(),
                         MessageIcon::Warning, MessageButtons::Ok);
            return;
        }
        // QT_TRANSLATE_NOOP only marks both texts for translation. The translate call below looks
        // up the chosen one in the FindDialog context.
        const char* text = m_lastKey.kind == FindKind::Identifier
                             ? QT_TRANSLATE_NOOP("FindDialog", "The requested CAN-ID can not be found.")
                             : QT_TRANSLATE_NOOP("FindDialog", "The requested search key can not be found.");
        m_boxes.Show(QCoreApplication::translate("FindDialog", text).toStdString(), MessageIcon::Warning,
                     MessageButtons::Ok);
        return;
    }
    m_lastFoundRow = *found;
    view.SelectAndShow(*found);
}

std::optional<int> FindCommands::SearchCondition(TelegramListView& view, bool& failed,
                                                 const std::function<bool(int visited)>& proceed)
{
    // Without a symbol source, or when it yields no database set, the search fails with no message
    // shown.
    const SymbolDatabaseSet* databases = m_symbols ? m_symbols() : nullptr;
    if (!databases) {
        failed = true;
        return std::nullopt;
    }
    const auto compiled = BoundCondition::Compile(m_condition.toStdString(), *databases);
    if (const auto* error = std::get_if<ExpressionError>(&compiled)) {
        failed = true;
        m_boxes.Show(QString::fromStdString(ExpressionErrorText(*error)).toStdString(), MessageIcon::Warning,
                     MessageButtons::Ok);
        return std::nullopt;
    }
    const BoundCondition& condition = std::get<BoundCondition>(compiled);
    TelegramListModel& model = view.Model();
    const std::optional<int> selected = SelectedRow(view);
    // A decoded telegram shows several rows of one identifier and data: its first row stands for it.
    return FindRowWhere(
        [&condition](const ListEntry& row) {
            // Only message rows can match.
            return row.kind == EntryKind::Message && (!row.Has(EntryFlags::DecodingApplied) || row.subIndex == 0)
                && condition.Matches(row);
        },
        m_lastKey.direction, selected.value_or(-1), model.rowCount(),
        [&model](int index, ListEntry& row) { return model.RowEntry(index, row); }, proceed);
}

} // namespace canrx
