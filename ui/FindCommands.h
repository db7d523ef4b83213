#pragma once
// The window's find commands: Find... opens the find dialog with a key taken from the
// selected row, Find Next and Find Previous search again with the last key. The search
// runs over the list the window shows, from its selected row, wrapping around; a found
// row is selected, focused and scrolled into view, and a failed search says so. With a
// symbol database the dialog also takes a condition on decoded signals, which then
// stands for the key until the dialog clears it.

#include "store/Find.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace canrx {

class RecordingReader;

class MessageBoxes;
class SettingsStore;
class SymbolDatabaseSet;
class TelegramListView;

class FindCommands {
public:
    FindCommands(QWidget& window, SettingsStore& settings, MessageBoxes& boxes);

    // Find...: nothing while the list's store is suspended or the list is empty.
    void Find(TelegramListView& view);
    // Find Next (direction 0) and Find Previous (1): acts as Find... until a search found
    // something.
    void FindAgain(TelegramListView& view, int direction);

    // The key of the last search, kept for the window's lifetime.
    const FindKey& LastKey() const { return m_lastKey; }
    // The condition of the last search; empty: the key counts.
    const QString& LastCondition() const { return m_condition; }
    // Where conditions on signals look their signals up.
    void SetSymbols(std::function<const SymbolDatabaseSet*()> symbols) { m_symbols = std::move(symbols); }
    // The reading of a recording's files, which waits while a search walks its rows.
    void SetRecordingReader(RecordingReader* reader) { m_reader = reader; }

private:
    static bool Searchable(TelegramListView& view);
    static std::optional<int> SelectedRow(TelegramListView& view);
    void Search(TelegramListView& view);
    // The row of the shown list that meets the condition; nothing when none does, or
    // when it no longer compiles (the symbol file changed; the fault was shown).
    std::optional<int> SearchCondition(TelegramListView& view, bool& failed,
                                       const std::function<bool(int visited)>& proceed);

    QWidget& m_window;
    SettingsStore& m_settings;
    MessageBoxes& m_boxes;
    FindKey m_lastKey;
    QString m_condition;
    std::function<const SymbolDatabaseSet*()> m_symbols;
    std::optional<int> m_lastFoundRow;
    RecordingReader* m_reader = nullptr;
};

} // namespace canrx
