#pragma once
// Gathers the values of the signals a plot shows from a telegram store. Each update takes
// only the rows that arrived since the last one (decoding just the chosen signals of the
// telegrams of their messages, never whole telegrams) and lets go of the samples of
// telegrams the store has dropped; after the store was cleared it starts again.

#include "symbols/SignalSamples.h"
#include "symbols/SymbolRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

class SymbolDatabase;
class SymbolDatabaseSet;
struct SymbolDatabaseLayer;
struct ListEntry;
class TelegramStore;

// One placement of a signal in a message, as the user chose it.
struct PlottedSignal {
    uint32_t messageKey = 0;
    SymbolSignalRef ref;
    std::string name;  // the signal's name when it was chosen
    std::string unit;
    // The symbol file it was chosen from: telegrams another file decodes do not carry it.
    // Empty: whichever file decodes the message.
    std::string file;

    bool SamePlacement(const PlottedSignal& other) const
    {
        return messageKey == other.messageKey && ref == other.ref && file == other.file;
    }
};

// Where a chosen signal is read in a telegram of its message.
struct SignalSource {
    const SymbolDatabase* database = nullptr;
    const SymbolMessage* message = nullptr;
    const SymbolSignal* signal = nullptr;
};
// The database of the set that decodes telegrams of the signal's message on `channel`
// (0: the window's), with the message and the signal there; nothing when no file defines
// the message for that channel, the deciding file is not the one the signal was chosen
// from, or it lacks the signal.
std::optional<SignalSource> FindSignalSource(const SymbolDatabaseSet& databases, const PlottedSignal& signal,
                                             uint8_t channel);
// The same in the file that decodes the telegram, found already.
std::optional<SignalSource> FindSignalSource(const SymbolDatabaseLayer& decoding, const PlottedSignal& signal);

class SignalSampler {
public:
    // False when the placement is plotted already.
    bool Add(PlottedSignal signal);
    void RemoveAll();
    std::size_t Count() const { return m_signals.size(); }
    const PlottedSignal& Signal(std::size_t index) const { return m_signals[index].signal; }
    const SignalSamples& Samples(std::size_t index) const { return m_signals[index].samples; }

    // Takes the rows the store gained; returns whether any series changed.
    bool Update(const TelegramStore& store, const SymbolDatabaseSet& databases);
    // The next update reads the whole store again (another document, another database).
    void Restart();

    // Whole seconds since 1970 of plot time 0: the first sampled telegram's second.
    std::optional<uint32_t> OriginSeconds() const { return m_origin; }
    // How often sampling started over; a plot shows everything again after a new start.
    uint32_t Starts() const { return m_starts; }

private:
    struct Series {
        PlottedSignal signal;
        SignalSamples samples;
    };

    std::vector<Series> m_signals;
    std::optional<uint32_t> m_origin;
    uint32_t m_lastNumber = 0;  // the last telegram taken
    uint32_t m_starts = 0;
};

// The placement `ref` of message `key` of the database read from `file`, as a plot shows
// it; nothing when the database lacks the message or the signal.
std::optional<PlottedSignal> PlottedSignalOf(const SymbolDatabase& database, uint32_t key, const SymbolSignalRef& ref,
                                             const std::string& file = {});
// What a list row stands for, in the file that decodes it: a one-signal decoded row its
// signal, any other row of a known message every signal of the message.
std::vector<PlottedSignal> PlottedSignalsOfRow(const SymbolDatabaseSet& databases, const ListEntry& row);

} // namespace canrx
