#pragma once
// The watch panel's core: chosen signals and, for each, what it did since the last
// reset - current value, minimum, maximum, mean, how often it changed, when it last
// changed and how many telegrams carried it. Fed telegram by telegram (live) or from a
// whole store (a recording); a telegram costs one hash lookup plus the signals of its
// message that are watched.

#include "store/ScrollCursor.h"
#include "symbols/SignalSampler.h"
#include "symbols/SymbolRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace canrx {

class SymbolDatabaseSet;
class TelegramStore;
struct ListEntry;

// Chosen signals as the settings keep them (the watch panel's, the plot's): one line per
// signal, "key<TAB>signal name", key in hex.
std::string SavedSignalsText(const std::vector<PlottedSignal>& chosen);
// The signals of saved text found (by key and name) in the file that decodes the key
// first, or candidate bit ranges by their names; the lines of the others go to `missing`
// (may be null).
std::vector<PlottedSignal> RestoreSignals(std::string_view text, const SymbolDatabaseSet& databases,
                                          std::vector<std::string>* missing);

struct WatchStatistics {
    uint64_t telegrams = 0;  // carrying the signal (its placement present)
    uint64_t changes = 0;    // telegrams whose value differed from the one before
    uint64_t numbers = 0;    // values that were numbers (not NaN): min, max and mean are of these
    std::optional<double> current;
    double minimum = 0.0;    // meaningful once numbers is not 0
    double maximum = 0.0;
    double sum = 0.0;
    std::optional<double> lastChangeTime;  // seconds of the telegram clock
    // The last telegram that carried the signal, so its text (an enumeration entry, the
    // user's decimal separator) is made only when shown.
    std::array<uint8_t, 64> lastData{};
    uint8_t lastDlc = 0;
    uint8_t lastChannel = 0;  // which file decoded it depends on the channel

    double Mean() const { return numbers ? sum / static_cast<double>(numbers) : 0.0; }
    // Takes one value. NaN (a float signal's) counts as a telegram and a change from a
    // number, but leaves minimum, maximum and mean alone.
    void Take(double value, double time);
};

class WatchList {
public:
    // False when the placement is watched already.
    bool Add(PlottedSignal signal);
    void Remove(std::size_t index);
    void RemoveAll();
    std::size_t Count() const { return m_items.size(); }
    const PlottedSignal& Signal(std::size_t index) const { return m_items[index].signal; }
    const WatchStatistics& Statistics(std::size_t index) const { return m_items[index].statistics; }

    // One CAN telegram; the file that decodes it decides which watched signals it carries.
    void Take(const ListEntry& telegram, const SymbolDatabaseSet& databases);
    // The rows the store gained since the last update (all of them after a reset, a
    // restart or a cleared store); returns whether any statistics changed. `goOn` is
    // asked every few thousand rows: when it answers false the update stops there and the
    // next reads on from there, so that a recording of any size is read in slices.
    bool Update(const TelegramStore& store, const SymbolDatabaseSet& databases,
                const std::function<bool()>& goOn = {});
    // How far the updates read the store's full scroll list: the rows before this one.
    std::size_t RowsRead() const { return m_cursor.Row(); }
    // Statistics back to nothing; the list stays. Live: from the next telegram on.
    void Reset();
    // The next Update reads the whole store again (another document, another database).
    void Restart();

    // The current value as the list would show it (with unit); empty before any value.
    // `databases` decode as the list's rows do (their locale gives the decimal separator).
    std::string CurrentText(std::size_t index, const SymbolDatabaseSet& databases) const;

    // Saved with the settings (SavedSignalsText).
    std::string SavedText() const;
    // Adds the signals of saved text (RestoreSignals).
    void Restore(std::string_view text, const SymbolDatabaseSet& databases, std::vector<std::string>* missing);

private:
    struct Item {
        PlottedSignal signal;
        WatchStatistics statistics;
    };
    void Reindex();
    // Most telegrams of a busy bus carry no watched signal: one bit per key hash says
    // "surely not" before the hash table is asked.
    static uint64_t KeyBit(uint32_t key) { return uint64_t(1) << ((key * 0x9E3779B1u) >> 26); }
    bool MayBeWatched(uint32_t key) const { return (m_keyBits & KeyBit(key)) != 0; }

    std::vector<Item> m_items;
    std::unordered_map<uint32_t, std::vector<std::size_t>> m_byKey;
    uint64_t m_keyBits = 0;
    uint32_t m_lastNumber = 0;
    ScrollCursor m_cursor;
};

} // namespace canrx
