#pragma once
// Decoded signals on their way out of the program: which signals of the symbol files in
// use go out (every placement of every message, or those a name pattern picks), and,
// telegram by telegram, the samples of them the telegram carries. Each sample is read by
// the database's own placement decoding, the one the window's watch list and plot read
// by, so an exported value is the value the window shows for that telegram; a signal a
// telegram does not carry (another multiplexor value, too few data bytes) gives no
// sample at all.

#include "store/ListEntry.h"
#include "symbols/SignalExtraction.h"
#include "symbols/SymbolRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace canrx {

class DbcMultiplexState;
class SymbolDatabase;
class SymbolDatabaseSet;
struct PlottedSignal;

// One chosen placement of a signal, in the file (layer of the set) that defines it.
struct ExportedSignal {
    std::size_t layer = 0;
    const SymbolDatabase* database = nullptr;
    const SymbolMessage* message = nullptr;
    const SymbolSignalRef* ref = nullptr;
    const SymbolSignal* signal = nullptr;
    // Placements of one message with the same variant show in the same telegrams: the
    // same multiplexor condition. 0 for those that depend on none.
    uint32_t variant = 0;
    std::string name;  // "Message.Signal"
};

// '*' any run of characters, '?' any one; the rest compared exactly.
bool WildcardMatch(std::string_view pattern, std::string_view text);

// Every placement of every message of the set's files, in file, message and placement
// order, those a pattern matches when patterns are given: a pattern matches the
// message's name (all its signals), the signal's name or "Message.Signal".
std::vector<ExportedSignal> ChooseSignals(const SymbolDatabaseSet& databases, const std::vector<std::string>& patterns);

// The placements of signals the user chose (watched, plotted), in the set's order; a
// signal no file of the set defines (one found by its behaviour) has none.
std::vector<ExportedSignal> ChoosePlacements(const SymbolDatabaseSet& databases, const std::vector<PlottedSignal>& chosen);

// The chosen signals one telegram carries.
struct TelegramSamples {
    struct Sample {
        std::size_t signal = 0;  // index into the chosen signals
        PhysicalValue value;     // raw bits (sign-extended for signed signals) and physical value
    };
    uint64_t micros = 0;     // the telegram's time
    uint8_t channel = 0;
    std::size_t layer = 0;
    uint32_t messageKey = 0;  // of the message that decodes it
    // A J1939 group's telegram: the sender's address; 0x100 for other telegrams.
    uint16_t source = NoSource;
    uint8_t dataBytes = 0;
    std::vector<Sample> samples;  // ordered by variant, then as chosen

    static constexpr uint16_t NoSource = 0x100;
};

class SignalExtractor {
public:
    // `chosen` point into `databases`, which outlives the extractor.
    SignalExtractor(const SymbolDatabaseSet& databases, std::vector<ExportedSignal> chosen);

    const std::vector<ExportedSignal>& Signals() const { return m_signals; }
    // Fills `out` with the samples the telegram carries; false when it carries none.
    // Not to be called from two threads at once.
    bool Take(const ListEntry& telegram, TelegramSamples& out) const;

private:
    // A chosen placement of a DBC-rule message with what reading it takes, side by side
    // with the others of its message: read for every signal of every telegram.
    struct DbcTake {
        DbcBitPlacement bits;
        double scale = 1.0;
        double offset = 0.0;
        const SymbolSignalRef* ref = nullptr;  // its multiplexing
        std::size_t index = 0;                 // into m_signals
        int32_t dataType = 0;
    };
    // The chosen placements of one message, ordered by variant.
    struct MessageTakes {
        std::vector<std::size_t> indices;  // into m_signals
        std::vector<DbcTake> dbc;          // of a DBC-rule message
    };
    // Where telegrams of one identifier on one channel are decoded, found once.
    struct Route {
        int layer = -1;
        uint32_t decodingKey = 0;
        const MessageTakes* chosen = nullptr;  // null: no chosen signal
    };
    const Route& RouteOf(uint32_t key, uint8_t channel) const;
    // The samples of a DBC-rule message's telegram; `shown` null when nothing of it is
    // multiplexed.
    static void TakeDbc(const std::vector<DbcTake>& takes, const uint8_t* data, unsigned dataBytes,
                        const DbcMultiplexState* shown, TelegramSamples& out);

    const SymbolDatabaseSet& m_databases;
    std::vector<ExportedSignal> m_signals;
    // (layer, decoding key) -> the message's chosen placements.
    std::unordered_map<uint64_t, MessageTakes> m_byMessage;
    // (channel, identifier key) -> its route.
    mutable std::unordered_map<uint64_t, Route> m_routes;
};

} // namespace canrx
