/*
 * Picks the signal placements that go out and reads their samples from telegrams. The constructor
 * groups the chosen list by layer and message key, ordered by variant. For DBC-rule messages it
 * also lays out each placement's bits, scale and offset. Take sends each telegram through a Route
 * cached per channel and identifier, which names the decoding layer, the decoding key and the
 * message's chosen placements. DBC-rule messages are then decoded inline through TakeDbc; other
 * messages go through the database's PlacementPhysical.
 */
#include "symbols/SignalExtractor.h"

#include "store/TelegramDecoder.h"
#include "symbols/DbcMultiplexState.h"
#include "symbols/ParameterGroups.h"
#include "symbols/SignalSampler.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace canrx {

namespace {

uint64_t MessageSlot(std::size_t layer, uint32_t key)
{
    // Layer in the high 32 bits, key in the low: layer 2 and key 0x18FEF100 give
    // 0x0000000218FEF100, so equal keys in different files stay apart.
    return (uint64_t(layer) << 32) | key;
}

bool Chosen(const std::vector<std::string>& patterns, const std::string& message, const std::string& signal,
            const std::string& both)
{
    // No patterns chooses every placement.
    if (patterns.empty())
        return true;
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return WildcardMatch(pattern, message) || WildcardMatch(pattern, signal) || WildcardMatch(pattern, both);
    });
}

// The multiplexor condition of a placement, as a value that is equal for placements that
// show under the same condition.
using Condition = std::tuple<int, uint64_t, std::vector<std::pair<uint64_t, uint64_t>>>;

// The first element is -1 for a placement under no condition. A DBC-rule placement uses its
// multiplex slot and ranges; any other rule uses 0 and its single multiplex value, and each
// message has one rule.
Condition ConditionOf(const SymbolMessage& message, const SymbolSignalRef& ref)
{
    if (message.rule == PlacementRule::Dbc) {
        if (ref.multiplexSlot == NoMultiplexSlot)
            return {-1, 0, {}};
        Condition condition{int(ref.multiplexSlot), 0, {}};
        for (const MultiplexRange& range : ref.multiplexRanges)
            std::get<2>(condition).emplace_back(range.low, range.high);
        return condition;
    }
    if (ref.kind == SignalKind::Multiplexed)
        return {0, ref.multiplexValue, {}};
    return {-1, 0, {}};
}

} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view text)
{
    // Greedy matching with one point to return to: the last '*' seen.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remember the star and where the text stood; first let the star match nothing.
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // After a mismatch, let the star take one more character and retry: "a*c" against
            // "abxc" retries at 'x', then matches 'c'.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<ExportedSignal> ChooseSignals(const SymbolDatabaseSet& databases, const std::vector<std::string>& patterns)
{
    std::vector<ExportedSignal> chosen;
    const auto& layers = databases.Layers();
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        const SymbolDatabase* database = layers[layer].database.get();
        if (!database)
            continue;
        for (const SymbolMessage& message : database->Messages()) {
            // Variant numbers per message, from 1 in the order conditions first appear; the size
            // is read before inserting, so a repeated condition keeps its number.
            std::map<Condition, uint32_t> variants;
            for (const SymbolSignalRef& ref : message.signalRefs) {
                const SymbolSignal* signal = database->FindSignal(ref.signalId);
                // Placements whose signal id finds no signal, or whose kind is negative, never go
                // out.
                if (!signal || ref.kind < 0)
                    continue;
                std::string name = message.name + "." + signal->name;
                if (!Chosen(patterns, message.name, signal->name, name))
                    continue;
                const Condition condition = ConditionOf(message, ref);
                const uint32_t variant = std::get<0>(condition) < 0
                                             ? 0
                                             : variants.try_emplace(condition, uint32_t(variants.size() + 1)).first->second;
                // The pointers point into the database, which must outlive the list.
                chosen.push_back({layer, database, &message, &ref, signal, variant, std::move(name)});
            }
        }
    }
    return chosen;
}

std::vector<ExportedSignal> ChoosePlacements(const SymbolDatabaseSet& databases, const std::vector<PlottedSignal>& chosen)
{
    // Keeps the placements some chosen signal names: same message key and placement, and no file
    // given or the layer's own file; ad-hoc signals keep none.
    std::vector<ExportedSignal> placements = ChooseSignals(databases, std::vector<std::string>{});
    const auto& layers = databases.Layers();
    std::erase_if(placements, [&](const ExportedSignal& placement) {
        return std::none_of(chosen.begin(), chosen.end(), [&](const PlottedSignal& signal) {
            return !signal.adHoc && signal.messageKey == placement.message->key && signal.ref == *placement.ref
                   && (signal.file.empty() || signal.file == layers[placement.layer].fileName);
        });
    });
    return placements;
}

SignalExtractor::SignalExtractor(const SymbolDatabaseSet& databases, std::vector<ExportedSignal> chosen)
    : m_databases(databases), m_signals(std::move(chosen))
{
    for (std::size_t i = 0; i < m_signals.size(); ++i)
        m_byMessage[MessageSlot(m_signals[i].layer, m_signals[i].message->key)].indices.push_back(i);
    for (auto& [slot, takes] : m_byMessage) {
        // Stable, so within one variant the chosen order stays, the sample order TelegramSamples
        // promises.
        std::stable_sort(takes.indices.begin(), takes.indices.end(),
                         [&](std::size_t a, std::size_t b) { return m_signals[a].variant < m_signals[b].variant; });
        // A group is never empty; its first message decides the rule for the whole group.
        if (m_signals[takes.indices.front()].message->rule != PlacementRule::Dbc)
            continue;
        for (const std::size_t index : takes.indices) {
            const ExportedSignal& signal = m_signals[index];
            takes.dbc.push_back({signal.ref->bits, signal.signal->scale, signal.signal->offset, signal.ref, index,
                                 signal.signal->dataType});
        }
    }
}

const SignalExtractor::Route& SignalExtractor::RouteOf(uint32_t key, uint8_t channel) const
{
    // Channel in the high 32 bits. The first call for a pair computes the route and later calls
    // return it, failures included; references survive rehashing.
    const auto [found, added] = m_routes.try_emplace(uint64_t(channel) << 32 | key);
    Route& route = found->second;
    if (!added)
        return route;
    route.layer = m_databases.LayerFor(key, channel);
    // No file decodes this identifier on this channel, so chosen stays null.
    if (route.layer < 0)
        return route;
    // m_byMessage is keyed by message key, so look up by the decoding key, not the telegram's
    // identifier key.
    route.decodingKey = m_databases.Layers()[std::size_t(route.layer)].database->DecodingKey(key);
    const auto chosen = m_byMessage.find(MessageSlot(std::size_t(route.layer), route.decodingKey));
    if (chosen != m_byMessage.end())
        route.chosen = &chosen->second;
    return route;
}

void SignalExtractor::TakeDbc(const std::vector<DbcTake>& takes, const uint8_t* data, unsigned dataBytes,
                              const DbcMultiplexState* shown, TelegramSamples& out)
{
    // Written in place: the list grows only past its longest yet, since growing zeroes
    // the new samples, and shrinking to those taken costs nothing.
    if (out.samples.size() < takes.size())
        out.samples.resize(takes.size());
    std::size_t taken = 0;
    for (const DbcTake& take : takes) {
        // A take whose bytes lie past the telegram's data, or which the multiplexor values do not
        // show, gives no sample.
        if (take.bits.bytesNeeded > dataBytes || (shown && !shown->Shows(*take.ref)))
            continue;
        const PhysicalValue value = DecodeDbcPhysical(data, take.dataType, take.scale, take.offset, take.bits);
        // An unknown data type leaves the value invalid and adds nothing.
        if (value.valid)
            out.samples[taken++] = {take.index, value};
    }
    out.samples.resize(taken);
}

bool SignalExtractor::Take(const ListEntry& telegram, TelegramSamples& out) const
{
    // Only timed data frames carry samples; out is emptied so no earlier samples linger.
    if (telegram.kind != EntryKind::Message || telegram.frameType != FrameType::Data || telegram.time.IsNoTime()) {
        out.samples.clear();
        return false;
    }
    const uint32_t key = MessageKey(telegram);
    const Route& route = RouteOf(key, telegram.channel);
    if (!route.chosen) {
        out.samples.clear();
        return false;
    }
    const int layer = route.layer;
    const uint32_t decodingKey = route.decodingKey;
    const SymbolDatabase& database = *m_databases.Layers()[std::size_t(layer)].database;
    const std::vector<std::size_t>& indices = route.chosen->indices;
    // The message is read from the first chosen index, as the constructor read its rule.
    const SymbolMessage& message = *m_signals[indices.front()].message;
    const unsigned dataBytes = DlcToByteCount(telegram.dlc);
    if (message.rule == PlacementRule::Dbc) {
        // The database's DBC decoding, inlined: this runs for every signal of every telegram.
        if (message.multiplexors.empty()) {
            TakeDbc(route.chosen->dbc, telegram.data.data(), dataBytes, nullptr, out);
        } else {
            // The multiplexor state is read once per telegram and serves every take.
            const DbcMultiplexState shown(message, telegram.data.data(), dataBytes);
            TakeDbc(route.chosen->dbc, telegram.data.data(), dataBytes, &shown, out);
        }
    } else {
        out.samples.clear();
        for (const std::size_t index : indices) {
            const ExportedSignal& chosen = m_signals[index];
            if (const auto value = database.PlacementPhysical(message, *chosen.ref, *chosen.signal, telegram.data,
                                                              telegram.dlc))
                out.samples.push_back({index, *value});
        }
    }
    // With no sample, the other fields of out keep what an earlier telegram put there.
    if (out.samples.empty())
        return false;
    out.micros = telegram.time.TotalMicros();
    out.channel = telegram.channel;
    out.layer = std::size_t(layer);
    out.messageKey = decodingKey;
    // The sender address is set only for J1939 group messages, taken from the identifier's low
    // byte.
    out.source = message.j1939Group ? SourceAddress(telegram.identifier) : TelegramSamples::NoSource;
    out.dataBytes = static_cast<uint8_t>(dataBytes);
    return true;
}

} // namespace canrx
