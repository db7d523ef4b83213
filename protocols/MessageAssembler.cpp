/*
 * Turns logged or received CAN frames into transport messages. Each Feed converts its input to a
 * TransportFrame, sweeps timeouts at most once per ExpiryStepMicros of frame time, and routes the
 * frame. Identifiers that DiagnosticPairs classifies go to the ISO-TP reassembler, whose messages
 * pass through DiagnosticNaming into the shared output. Other 29-bit frames go to the J1939
 * reassembler, which writes to the output directly. Callers drain the output with TakeMessages;
 * Expire, Finish and Reset work on the stages ISO-TP first, then naming, then J1939.
 */
#include "protocols/MessageAssembler.h"

#include "protocols/DiagnosticPairs.h"
#include "protocols/DiagnosticNaming.h"
#include "protocols/IsoTpReassembler.h"
#include "protocols/J1939Reassembler.h"
#include "protocols/J1939Symbols.h"
#include <memory>
#include "store/ListEntry.h"
#include "store/StoredRow.h"

#include <algorithm>

namespace canrx {

namespace {

// Sessions are checked for their timeout at most this often (in telegram time), so that
// a quiet session costs nothing per telegram.
constexpr uint64_t ExpiryStepMicros = 100000;

} // namespace

// Members are built in declaration order, so options is ready before pairs and the reassemblers
// read it, and both output vectors exist before the reassemblers bind references to them.
struct MessageAssembler::State {
    explicit State(AssemblerOptions assemblerOptions)
        : options(std::move(assemblerOptions)),
          pairs(options.discoverConventionalPairs, options.declaredPairs),
          isoTp(isoTpOutput, options.isoTpTimeoutMicros),
          j1939(output, options.j1939TimeoutMicros)
    {
    }

    AssemblerOptions options;
    DiagnosticPairs pairs;
    // ISO-TP messages are named (and response-pending answers joined) on their way from
    // isoTpOutput to output.
    std::vector<TransportMessage> isoTpOutput;
    std::vector<TransportMessage> output;
    IsoTpReassembler isoTp;
    J1939Reassembler j1939;
    DiagnosticNaming naming;
    const SymbolDatabase* symbols = nullptr;
    // Frame time of the last sweep started by Feed; 0 after Reset.
    uint64_t lastExpiry = 0;

    // Hands each finished ISO-TP message to naming, which writes to output or holds answers it is
    // still joining; the staging vector is then emptied.
    void PassOnIsoTp()
    {
        for (TransportMessage& message : isoTpOutput)
            naming.Name(std::move(message), output);
        isoTpOutput.clear();
    }
};

MessageAssembler::MessageAssembler(AssemblerOptions options) : m_state(std::make_unique<State>(std::move(options)))
{
}

MessageAssembler::~MessageAssembler() = default;

const AssemblerOptions& MessageAssembler::Options() const
{
    return m_state->options;
}

// Open ISO-TP sessions were classified under the old pairs, so they are ended and passed through
// naming before the classifier is rebuilt from the new list.
void MessageAssembler::SetDeclaredPairs(std::vector<DeclaredPair> pairs)
{
    State& state = *m_state;
    state.isoTp.Finish();
    state.PassOnIsoTp();
    state.options.declaredPairs = std::move(pairs);
    state.pairs = DiagnosticPairs(state.options.discoverConventionalPairs, state.options.declaredPairs);
}

// The index is built once and shared by the hook's copies. Without symbols, or with no groups, the
// hook is cleared and DecodeJ1939's table names apply. A changed database needs another call.
void MessageAssembler::SetSymbols(const SymbolDatabase* symbols)
{
    m_state->symbols = symbols;
    if (!symbols) {
        m_state->j1939.SetNaming(nullptr);
        return;
    }
    auto index = std::make_shared<const J1939SymbolIndex>(*symbols);
    if (index->Empty())
        m_state->j1939.SetNaming(nullptr);
    else
        m_state->j1939.SetNaming([index](uint32_t pgn, uint8_t source) { return index->Name(pgn, source); });
}

void MessageAssembler::Feed(const TransportFrame& frame)
{
    State& state = *m_state;
    const uint64_t now = frame.time.TotalMicros();
    // Frames without time never sweep; e.g. after Reset the first sweep comes with the first frame
    // at or after 100000 µs.
    if (!frame.time.IsNoTime() && now >= state.lastExpiry + ExpiryStepMicros) {
        Expire(frame.time);
        state.lastExpiry = now;
    }
    if (state.options.isoTp) {
        // A frame ISO-TP claims is never seen by J1939, even with a 29-bit identifier.
        if (const auto channel = state.pairs.Classify(IdentifierKey(frame.identifier, frame.extended))) {
            state.isoTp.Feed(frame, *channel);
            if (!state.isoTpOutput.empty())
                state.PassOnIsoTp();
            return;
        }
    }
    // 11-bit frames that ISO-TP does not claim are dropped.
    if (state.options.j1939 && frame.extended)
        state.j1939.Feed(frame);
}

void MessageAssembler::Feed(const ListEntry& entry)
{
    if (const auto frame = FrameOf(entry))
        Feed(*frame);
}

void MessageAssembler::Feed(const StoredRow& row)
{
    if (const auto frame = FrameOf(row))
        Feed(*frame);
}

void MessageAssembler::Expire(const TimeStamp& now)
{
    if (now.IsNoTime())
        return;
    State& state = *m_state;
    const uint64_t micros = now.TotalMicros();
    // ISO-TP messages that time out here reach naming before naming's own timeout runs.
    state.isoTp.Expire(micros);
    state.PassOnIsoTp();
    state.naming.Expire(micros, state.output);
    state.j1939.Expire(micros);
}

void MessageAssembler::Finish()
{
    State& state = *m_state;
    // Same order as Expire, so the last ISO-TP messages reach naming before naming flushes what it
    // holds.
    state.isoTp.Finish();
    state.PassOnIsoTp();
    state.naming.Finish(state.output);
    state.j1939.Finish();
}

// A snapshot of what the stages hold now, summed across them.
MessageAssembler::Held MessageAssembler::HeldNow() const
{
    const State& state = *m_state;
    Held held;
    held.isoTpSessions = state.isoTp.OpenSessions();
    held.j1939Sessions = state.j1939.OpenSessions();
    held.pendingAnswers = state.naming.HeldAnswers();
    held.bytes = state.isoTp.HeldBytes() + state.j1939.HeldBytes() + state.naming.HeldBytes();
    held.sessionsVisited = state.isoTp.SessionsVisited() + state.j1939.SessionsVisited() + state.naming.SessionsVisited();
    return held;
}

std::vector<TransportMessage> MessageAssembler::TakeMessages()
{
    std::vector<TransportMessage> taken;
    // The swap hands over the buffer without copying and leaves the output empty.
    taken.swap(m_state->output);
    // As many come next time, most likely: one allocation instead of a growing copy.
    m_state->output.reserve(taken.size());
    return taken;
}

bool MessageAssembler::HasMessages() const
{
    return !m_state->output.empty();
}

// Options, pairs and the J1939 naming hook are kept.
void MessageAssembler::Reset()
{
    State& state = *m_state;
    state.isoTp.Reset();
    state.j1939.Reset();
    state.naming.Reset();
    state.isoTpOutput.clear();
    state.output.clear();
    state.lastExpiry = 0;
}

// Non-message entries, remote frames and entries with decoding applied (unless marked as raw rows)
// give nothing. The data length comes from the DLC, capped at 64, and the span points into the
// entry's data.
std::optional<TransportFrame> FrameOf(const ListEntry& entry)
{
    if (entry.kind != EntryKind::Message || entry.frameType == FrameType::Remote ||
        (entry.Has(EntryFlags::DecodingApplied) && !entry.Has(EntryFlags::RawRow)))
        return std::nullopt;
    TransportFrame frame;
    frame.number = entry.number;
    frame.time = entry.time;
    frame.channel = entry.channel;
    frame.identifier = entry.identifier;
    frame.extended = entry.extended != 0;
    frame.fd = entry.frameType == FrameType::CanFd || entry.frameType == FrameType::CanFdBitRateSwitch;
    frame.data = std::span<const uint8_t>(entry.data.data(), std::min<std::size_t>(DlcToByteCount(entry.dlc), 64));
    return frame;
}

// Same filter and layout for stored rows, skipping decoded copies.
std::optional<TransportFrame> FrameOf(const StoredRow& row)
{
    const FrameType type = row.Frame();
    if (row.Kind() != EntryKind::Message || type == FrameType::Remote || row.IsDecodedCopy())
        return std::nullopt;
    TransportFrame frame;
    frame.number = row.Number();
    frame.time = row.Time();
    frame.channel = row.Channel();
    frame.identifier = row.Identifier();
    frame.extended = row.IsExtended();
    frame.fd = type == FrameType::CanFd || type == FrameType::CanFdBitRateSwitch;
    frame.data = std::span<const uint8_t>(row.Data().data(), std::min<std::size_t>(DlcToByteCount(row.Dlc()), 64));
    return frame;
}

// The number and channel come from the caller; the extended flag and the DLC come from the info
// word.
std::optional<TransportFrame> FrameOf(const RxTelegram& telegram, uint32_t number, uint8_t channel)
{
    const uint16_t info = telegram.Info();
    const FrameType type = FrameTypeOf(info);
    if (telegram.Kind() != EntryKind::Message || type == FrameType::Remote)
        return std::nullopt;
    TransportFrame frame;
    frame.number = number;
    frame.time = telegram.Time();
    frame.channel = channel;
    frame.identifier = telegram.Identifier();
    frame.extended = (info & RxInfo::Extended) != 0;
    frame.fd = type == FrameType::CanFd || type == FrameType::CanFdBitRateSwitch;
    frame.data = telegram.Data().first(std::min<std::size_t>(DlcToByteCount(info & RxInfo::DlcMask), 64));
    return frame;
}

} // namespace canrx
