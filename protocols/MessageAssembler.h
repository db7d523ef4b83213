#pragma once
// The listen-only transport layer: fed with received telegrams in arrival order, it
// reassembles ISO-TP and J1939 messages, names and decodes them (UDS, OBD-II, J1939
// diagnostics, address claims, parameter groups of a J1939 DBC) and hands out every
// finished message and every failed one. It never sends and never answers.
//
// Memory stays bounded whatever arrives: at most MaxOpenSessions sessions are open at a
// time (the oldest is ended with an error when more begin), and a message announcing more
// than MaxMessageBytes is refused with an error message at once.
//
// Cheap enough to run in the window at the bus limit: a telegram that is neither
// diagnostic nor J1939 costs one table look-up.

#include "protocols/TransportMessage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

class SymbolDatabase;
struct ListEntry;
class StoredRow;
class RxTelegram;

// An ISO-TP pair the user names: data on `txIdentifier`, flow control and answers on
// `rxIdentifier` (both directions are read). With `addressByte` the identifiers use
// extended or mixed addressing and the first data byte carries the address.
struct DeclaredPair {
    uint32_t txIdentifier = 0;
    bool txExtended = false;
    uint32_t rxIdentifier = 0;
    bool rxExtended = false;
    bool addressByte = false;

    friend bool operator==(const DeclaredPair&, const DeclaredPair&) = default;
};

// "7E0:7E8", "18DA00F1:18DAF100" (eight digits or above 0x7FF: extended), with an
// optional "x" suffix on the pair ("6F1:6F2x") for extended or mixed addressing. Nothing
// when the text is no pair.
std::optional<DeclaredPair> ParseDeclaredPair(std::string_view text);
std::string DeclaredPairText(const DeclaredPair& pair);

struct AssemblerOptions {
    bool isoTp = true;
    bool j1939 = true;
    // The diagnostic conventions: 0x7DF and 0x7E0-0x7E7 with their answers 8 above,
    // 0x18DB33F1 and 0x18DA<target><source>.
    bool discoverConventionalPairs = true;
    std::vector<DeclaredPair> declaredPairs;
    // ISO-TP: the longest wait between a first frame or flow control and the next frame
    // (N_Bs/N_Cr are 1 s); J1939: between packets of a session (T1 is 750 ms, T2/T3 1.25 s).
    uint32_t isoTpTimeoutMicros = 1000000;
    uint32_t j1939TimeoutMicros = 1250000;
};

class MessageAssembler {
public:
    static constexpr std::size_t MaxMessageBytes = 16u * 1024u * 1024u;
    static constexpr std::size_t MaxOpenSessions = 4096;

    explicit MessageAssembler(AssemblerOptions options = {});
    ~MessageAssembler();
    MessageAssembler(const MessageAssembler&) = delete;
    MessageAssembler& operator=(const MessageAssembler&) = delete;

    const AssemblerOptions& Options() const;
    // Takes effect for the next telegram; the ISO-TP sessions open until then end as
    // incomplete messages.
    void SetDeclaredPairs(std::vector<DeclaredPair> pairs);
    // The 29-bit messages of a DBC name J1939 messages by their PGN (null: none). Read
    // once: call again after the symbol file changed.
    void SetSymbols(const SymbolDatabase* symbols);

    // Reads one telegram. Error frames and events are passed over by the caller (or by
    // the ListEntry/StoredRow forms, which skip them).
    void Feed(const TransportFrame& frame);
    void Feed(const ListEntry& entry);
    void Feed(const StoredRow& row);

    // Ends, as timed out, every session whose last frame is older than the timeout at
    // `now` (the time of the latest telegram, or the clock when the bus is quiet).
    void Expire(const TimeStamp& now);
    // At the end of a file: every open session ends as incomplete.
    void Finish();

    // The messages finished or failed since the last call, in the order they ended.
    std::vector<TransportMessage> TakeMessages();
    bool HasMessages() const;

    // Forgets every open session and every message not yet taken (the lists were cleared).
    void Reset();

    // What the open sessions hold, for the tests and benchmarks of the memory bound:
    // sessions of each layer, answers held for "response pending", and the bytes of their
    // payloads and frame lists. Walks every session.
    struct Held {
        std::size_t isoTpSessions = 0;
        std::size_t j1939Sessions = 0;
        std::size_t pendingAnswers = 0;
        uint64_t bytes = 0;
        // Sessions looked at to find the one to end (the table full, or timed out), since
        // the assembler began: what a flood costs beyond one look-up per telegram.
        uint64_t sessionsVisited = 0;
    };
    Held HeldNow() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A TransportFrame over a row of the store; nothing for events, error frames and remote
// frames. The frame's data span points into the row.
std::optional<TransportFrame> FrameOf(const ListEntry& entry);
std::optional<TransportFrame> FrameOf(const StoredRow& row);
// The same over a record read from a log, numbered and on the channel its row would have.
std::optional<TransportFrame> FrameOf(const RxTelegram& telegram, uint32_t number, uint8_t channel);

} // namespace canrx
