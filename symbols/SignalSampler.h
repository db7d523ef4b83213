#pragma once
// Gathers the values of the signals a plot shows from a telegram store. Each update takes
// only the rows that arrived since the last one (decoding just the chosen signals of the
// telegrams of their messages, never whole telegrams) and lets go of the samples of
// telegrams the store has dropped; after the store was cleared it starts again. Telegrams
// of another source (a log file read record by record) are taken one at a time, and
// series sampled elsewhere (from such a file) are kept beside the store's own.

#include "symbols/SignalSamples.h"
#include "store/TimeStamp.h"
#include "symbols/SymbolRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

class SymbolDatabase;
class SymbolDatabaseSet;
struct SymbolDatabaseLayer;
struct ListEntry;
class TelegramStore;

// A signal no symbol file defines (a bit range the user found by its behaviour): the
// message and signal records it decodes with, by the DBC rule.
struct AdHocDefinition {
    SymbolMessage message;
    SymbolSignal signal;
};

// One placement of a signal in a message, as the user chose it.
struct PlottedSignal {
    uint32_t messageKey = 0;
    SymbolSignalRef ref;
    std::string name;  // the signal's name when it was chosen
    std::string unit;
    // The symbol file it was chosen from: telegrams another file decodes do not carry it.
    // Empty: whichever file decodes the message.
    std::string file;
    // Set for a signal of no symbol file: it then decodes by itself, whatever the database.
    std::shared_ptr<const AdHocDefinition> adHoc;

    bool SamePlacement(const PlottedSignal& other) const
    {
        return messageKey == other.messageKey && ref == other.ref && file == other.file && bool(adHoc) == bool(other.adHoc);
    }
};

// Where a chosen signal is read in a telegram of its message: the database that decodes
// the telegram, with the message and the signal there (an ad-hoc signal's own records).
struct SignalSource {
    const SymbolDatabase* database = nullptr;
    const SymbolMessage* message = nullptr;
    const SymbolSignal* signal = nullptr;

    std::optional<double> Value(const SymbolSignalRef& ref, const std::array<uint8_t, 64>& data, uint8_t dlc) const;
};
// In one database (a log file's copy of the symbol files); nothing when it lacks the
// message or the signal.
std::optional<SignalSource> FindSignalSource(const SymbolDatabase& database, const PlottedSignal& signal);
// The database of the set that decodes telegrams of the signal's message on `channel`
// (0: the window's), with the message and the signal there; nothing when no file defines
// the message for that channel, the deciding file is not the one the signal was chosen
// from, or it lacks the signal. An ad-hoc signal needs no file.
std::optional<SignalSource> FindSignalSource(const SymbolDatabaseSet& databases, const PlottedSignal& signal,
                                             uint8_t channel);
// The same in the file that decodes the telegram, found already.
std::optional<SignalSource> FindSignalSource(const SymbolDatabaseLayer& decoding, const PlottedSignal& signal);

// The file that decodes one telegram and the key its chosen signals are filed under,
// found once for all of them and only when one asks: a J1939 group's telegram from any
// sender is filed under the group's message, an ad-hoc signal under the identifier.
class TelegramSignals {
public:
    TelegramSignals(const SymbolDatabaseSet& databases, uint32_t key, uint8_t channel);
    // The key of the message that decodes the telegram (its own key when none does).
    uint32_t DecodingKey();
    // Whether the telegram carries the signal, and where to read it then.
    std::optional<SignalSource> Source(const PlottedSignal& signal);

private:
    int Layer();

    const SymbolDatabaseSet& m_databases;
    uint32_t m_key;
    uint8_t m_channel;
    int m_layer = -2;  // not looked up yet
};

// An unscaled integer signal of `length` bits at DBC start bit `startBit` of the message
// `key`; nothing when the bits do not lie within 64 data bytes.
std::optional<PlottedSignal> AdHocSignal(uint32_t key, uint16_t startBit, uint8_t length, bool motorola, bool isSigned,
                                         std::string name);

class SignalSampler {
public:
    // False when the placement is plotted already.
    bool Add(PlottedSignal signal);
    // A series sampled from another source (a log file), kept as it is: updates from the
    // store and restarts leave it alone.
    void AddSampled(PlottedSignal signal, SignalSamples samples);
    void RemoveAll();
    std::size_t Count() const { return m_signals.size(); }
    const PlottedSignal& Signal(std::size_t index) const { return m_signals[index].signal; }
    const SignalSamples& Samples(std::size_t index) const { return m_signals[index].samples; }

    // Takes the rows the store gained; returns whether any series changed.
    bool Update(const TelegramStore& store, const SymbolDatabaseSet& databases);
    // The next update reads the whole store again (another document, another database).
    void Restart();
    // One telegram of a source read in order (a log file), its time counted from the
    // first telegram's whole second as the store's are; `Break` where reception stopped.
    void Take(const ListEntry& telegram, const SymbolDatabase& database);
    void Break();
    // Whether the series came from the store (false: AddSampled).
    bool FromStore(std::size_t index) const { return m_signals[index].fromStore; }

    // Whole seconds since 1970 of plot time 0: the first sampled telegram's second.
    std::optional<uint32_t> OriginSeconds() const { return m_origin; }
    // How often sampling started over; a plot shows everything again after a new start.
    uint32_t Starts() const { return m_starts; }

private:
    struct Series {
        PlottedSignal signal;
        SignalSamples samples;
        bool fromStore = true;
    };
    void TakeValue(Series& series, const SignalSource& source, const std::array<uint8_t, 64>& data, uint8_t dlc,
                   const TimeStamp& time, uint32_t number);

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
