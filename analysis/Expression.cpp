/*
 * Compiles condition text into parsed nodes plus per-message bindings, then evaluates it per
 * telegram with three-valued logic. Compile hands Parse a resolver that looks each new signal name
 * up in every message of every database layer. It gathers placements keyed by layer and message
 * key, which become MessageBinding vectors indexed by signal number. Evaluate picks the layer the
 * database set chooses for the telegram's key and channel, finds its binding and evaluates the
 * last node, reading each signal at most once. An unknown result (missing signal, division by
 * zero, non-finite value) propagates as nullopt, and Matches takes it as false.
 */
#include "analysis/Expression.h"

#include "analysis/ExpressionTree.h"
#include "platform/Translatable.h"
#include "symbols/SignalExtraction.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace canrx {

namespace {

using expression::Comparison;
using expression::Node;
using expression::NodeKind;

struct Placement {
    const SymbolDatabase* database = nullptr;
    const SymbolMessage* message = nullptr;
    const SymbolSignalRef* ref = nullptr;
    const SymbolSignal* signal = nullptr;
};

// Where the condition's signals lie in the telegrams of one message of one database:
// per signal the placements that carry it (several when multiplexed variants share a
// name; the first present one gives the value), none when the message lacks it.
using MessageBinding = std::vector<std::vector<Placement>>;

uint64_t BindingKey(int layer, uint32_t messageKey)
{
    // The layer goes in the high 32 bits and the key in the low; layer 1 with key 0x100 gives
    // 0x100000100.
    return (uint64_t(uint32_t(layer)) << 32) | messageKey;
}

bool HasTexts(const SymbolSignal& signal)
{
    // Either text table counts, one per placement rule.
    return !signal.valueTexts.empty() || !signal.enumValues.empty();
}

// The name as a signal of `message`: a plain signal name, or "Message.Signal".
bool NameFits(std::string_view name, const SymbolMessage& message, const SymbolSignal& signal)
{
    // A plain name fits that signal in any message; "Message.Signal" fits only the named message.
    if (signal.name == name)
        return true;
    const std::size_t dot = name.find('.');
    return dot != std::string_view::npos && name.substr(0, dot) == message.name && name.substr(dot + 1) == signal.name;
}

std::optional<double> ValueAt(const Placement& at, const ListEntry& telegram)
{
    return at.database->PlacementValue(*at.message, *at.ref, *at.signal, telegram.data, telegram.dlc);
}

// The value text of the placement's raw value; null when the raw value has none.
const std::string* ValueTextAt(const Placement& at, const ListEntry& telegram)
{
    const SymbolSignal& signal = *at.signal;
    if (at.message->rule == PlacementRule::Dbc) {
        // DBC placements look up the sign-adjusted raw value in valueTexts. Other placements
        // extract with ExtractBits and look it up in enumValues.
        const int64_t raw = static_cast<int64_t>(DbcSignedBits(DbcRawBits(telegram.data.data(), at.ref->bits), at.ref->bits));
        const auto entry = signal.valueTexts.find(raw);
        return entry == signal.valueTexts.end() ? nullptr : &entry->second;
    }
    const uint64_t raw = ExtractBits(DataWord(telegram.data), at.ref->startBit, signal.length, signal.byteOrder, signal.dataType);
    const auto entry = signal.enumValues.find(static_cast<uint32_t>(raw));
    return entry == signal.enumValues.end() ? nullptr : &entry->second;
}

} // namespace

class CompiledExpression {
public:
    const SymbolDatabaseSet* databases = nullptr;
    std::vector<Node> nodes;
    std::size_t signalCount = 0;
    std::unordered_map<uint64_t, MessageBinding> bindings;

    std::optional<bool> Evaluate(const ListEntry& telegram) const
    {
        if (telegram.kind != EntryKind::Message)
            return std::nullopt;
        const uint32_t key = MessageKey(telegram);
        // When no layer handles the key on this channel, the result is unknown.
        const int layer = databases->LayerFor(key, telegram.channel);
        if (layer < 0)
            return std::nullopt;
        const SymbolDatabase& database = *databases->Layers()[static_cast<std::size_t>(layer)].database;
        // Bindings are keyed by the database's decoding key, not by the telegram's raw key.
        const auto binding = bindings.find(BindingKey(layer, database.DecodingKey(key)));
        if (binding == bindings.end())
            return std::nullopt;
        Evaluation evaluation{*this, telegram, binding->second, {}};
        evaluation.values.resize(signalCount);
        // The last node is taken as the root of the parsed condition.
        return evaluation.Truth(static_cast<int>(nodes.size() - 1));
    }

private:
    // One telegram's evaluation; signal values are read once, when first needed.
    struct Evaluation {
        const CompiledExpression& expression;
        const ListEntry& telegram;
        const MessageBinding& binding;
        // The outer optional means read yet; the inner one means a value was found.
        std::vector<std::optional<std::optional<double>>> values;

        const Placement* Present(std::size_t signal) const
        {
            // The first placement with a value is the one whose text CompareText reads.
            for (const Placement& at : binding[signal]) {
                if (ValueAt(at, telegram))
                    return &at;
            }
            return nullptr;
        }

        std::optional<double> Signal(std::size_t signal)
        {
            auto& cached = values[signal];
            if (!cached) {
                std::optional<double> value;
                for (const Placement& at : binding[signal]) {
                    value = ValueAt(at, telegram);
                    if (value)
                        break;
                }
                // NaN is treated as no value.
                if (value && std::isnan(*value))
                    value.reset();
                cached = value;
            }
            return *cached;
        }

        std::optional<double> Number(int index)
        {
            const Node& node = expression.nodes[static_cast<std::size_t>(index)];
            if (node.kind == NodeKind::Number)
                return node.number;
            if (node.kind == NodeKind::Signal)
                return Signal(node.signal);
            // Unary kinds need only the left operand; the default branch reads the right one too.
            const auto a = Number(node.left);
            if (!a)
                return std::nullopt;
            double result;
            switch (node.kind) {
            case NodeKind::Negate:
                result = -*a;
                break;
            case NodeKind::Abs:
                result = std::fabs(*a);
                break;
            case NodeKind::Round:
                result = std::round(*a);
                break;
            case NodeKind::Floor:
                result = std::floor(*a);
                break;
            case NodeKind::Ceil:
                result = std::ceil(*a);
                break;
            default: {
                const auto b = Number(node.right);
                if (!b)
                    return std::nullopt;
                switch (node.kind) {
                case NodeKind::Add:
                    result = *a + *b;
                    break;
                case NodeKind::Subtract:
                    result = *a - *b;
                    break;
                case NodeKind::Multiply:
                    result = *a * *b;
                    break;
                case NodeKind::Divide:
                    if (*b == 0.0)
                        return std::nullopt;
                    result = *a / *b;
                    break;
                case NodeKind::Modulo:
                    if (*b == 0.0)
                        return std::nullopt;
                    result = std::fmod(*a, *b);
                    break;
                case NodeKind::Min:
                    result = std::min(*a, *b);
                    break;
                case NodeKind::Max:
                    result = std::max(*a, *b);
                    break;
                default:
                    return std::nullopt;
                }
            }
            }
            // Overflow to infinity is no value a comparison could use.
            if (!std::isfinite(result))
                return std::nullopt;
            return result;
        }

        std::optional<bool> Truth(int index)
        {
            const Node& node = expression.nodes[static_cast<std::size_t>(index)];
            switch (node.kind) {
            case NodeKind::Not: {
                const auto a = Truth(node.left);
                return a ? std::optional<bool>(!*a) : std::nullopt;
            }
            case NodeKind::And: {
                const auto a = Truth(node.left);
                // False when either side is false, even if the other is unknown; true only when
                // both are true. An unknown left side and a false right side give false.
                if (a && !*a)
                    return false;
                const auto b = Truth(node.right);
                if (b && !*b)
                    return false;
                return (a && b) ? std::optional<bool>(true) : std::nullopt;
            }
            case NodeKind::Or: {
                // True when either side is true; false only when both are false.
                const auto a = Truth(node.left);
                if (a && *a)
                    return true;
                const auto b = Truth(node.right);
                if (b && *b)
                    return true;
                return (a && b) ? std::optional<bool>(false) : std::nullopt;
            }
            case NodeKind::CompareText: {
                const Placement* at = Present(node.signal);
                if (!at)
                    return std::nullopt;
                const std::string* text = ValueTextAt(*at, telegram);
                // A raw value without a text equals no text, so NotEqual is true for it.
                const bool equal = text && *text == node.text;
                return node.comparison == Comparison::Equal ? equal : !equal;
            }
            case NodeKind::Compare: {
                const auto a = Number(node.left);
                if (!a)
                    return std::nullopt;
                const auto b = Number(node.right);
                if (!b)
                    return std::nullopt;
                switch (node.comparison) {
                case Comparison::Equal:
                    return *a == *b;
                case Comparison::NotEqual:
                    return *a != *b;
                case Comparison::Less:
                    return *a < *b;
                case Comparison::LessEqual:
                    return *a <= *b;
                case Comparison::Greater:
                    return *a > *b;
                case Comparison::GreaterEqual:
                    return *a >= *b;
                }
                // A comparison kind the switch does not name gives unknown.
                return std::nullopt;
            }
            default:
                return std::nullopt;
            }
        }
    };
};

SignalCondition::SignalCondition() : m_compiled(std::make_unique<CompiledExpression>()) {}
SignalCondition::SignalCondition(SignalCondition&&) noexcept = default;
SignalCondition& SignalCondition::operator=(SignalCondition&&) noexcept = default;
SignalCondition::~SignalCondition() = default;

std::variant<SignalCondition, ExpressionError> SignalCondition::Compile(std::string_view text,
                                                                        const SymbolDatabaseSet& databases)
{
    SignalCondition condition;
    CompiledExpression& compiled = *condition.m_compiled;
    // The condition keeps a pointer to the database set, so the set must outlive it.
    compiled.databases = &databases;

    // Each name is looked up in every message of every database once, when the parser
    // first meets it; what it finds becomes part of the bindings of those messages.
    std::vector<std::string>& names = condition.m_signalNames;
    std::unordered_map<uint64_t, std::vector<std::pair<std::size_t, Placement>>> found;
    const expression::SignalResolver resolve = [&](std::string_view name) -> std::optional<expression::SignalInfo> {
        // A name met again keeps its index, and hasTexts is worked out again from the placements
        // found for it.
        const auto known = std::find(names.begin(), names.end(), name);
        if (known != names.end()) {
            const std::size_t index = static_cast<std::size_t>(known - names.begin());
            bool hasTexts = false;
            for (const auto& [key, placements] : found) {
                for (const auto& [signal, at] : placements)
                    hasTexts = hasTexts || (signal == index && HasTexts(*at.signal));
            }
            return expression::SignalInfo{index, hasTexts};
        }
        const std::size_t index = names.size();
        // The index is taken now but the name is added only if some placement fits; otherwise the
        // parser is told the name is unknown.
        bool any = false;
        bool hasTexts = false;
        const auto& layers = databases.Layers();
        for (std::size_t layer = 0; layer < layers.size(); ++layer) {
            const SymbolDatabase* database = layers[layer].database.get();
            if (!database)
                continue;
            for (const SymbolMessage& message : database->Messages()) {
                for (const SymbolSignalRef& ref : message.signalRefs) {
                    const SymbolSignal* signal = database->FindSignal(ref.signalId);
                    if (!signal || !NameFits(name, message, *signal))
                        continue;
                    // Placements point into the database's messages and refs, so they stay valid
                    // only while those databases are unchanged.
                    found[BindingKey(static_cast<int>(layer), message.key)].push_back(
                        {index, Placement{database, &message, &ref, signal}});
                    any = true;
                    hasTexts = hasTexts || HasTexts(*signal);
                }
            }
        }
        if (!any)
            return std::nullopt;
        names.emplace_back(name);
        return expression::SignalInfo{index, hasTexts};
    };

    auto parsed = expression::Parse(text, resolve);
    // Parse errors are returned as they are, and no condition results.
    if (auto* error = std::get_if<ExpressionError>(&parsed))
        return *error;
    compiled.nodes = std::move(std::get<expression::ParsedCondition>(parsed).nodes);
    compiled.signalCount = names.size();
    for (auto& [bindingKey, placements] : found) {
        // Sized to every name, so a signal this message lacks has no placements, and Present and
        // Signal then give unknown.
        MessageBinding binding(names.size());
        for (auto& [signal, at] : placements)
            binding[signal].push_back(at);
        compiled.bindings.emplace(bindingKey, std::move(binding));
        // The low 32 bits recover the message key. Keys are deduplicated across layers and then
        // sorted.
        const uint32_t messageKey = static_cast<uint32_t>(bindingKey);
        if (std::find(condition.m_messageKeys.begin(), condition.m_messageKeys.end(), messageKey) ==
            condition.m_messageKeys.end())
            condition.m_messageKeys.push_back(messageKey);
    }
    std::sort(condition.m_messageKeys.begin(), condition.m_messageKeys.end());
    condition.m_text = std::string(text);
    return condition;
}

bool SignalCondition::Matches(const ListEntry& telegram) const
{
    // Unknown counts as no match.
    return Evaluate(telegram).value_or(false);
}

std::optional<bool> SignalCondition::Evaluate(const ListEntry& telegram) const
{
    return m_compiled->Evaluate(telegram);
}

std::string ExpressionErrorText(const ExpressionError& error)
{
    // Positions are zero-based; a position of 4 shows as column 5.
    return Substituted(Translated("SignalCondition", "column %1: %2"), {std::to_string(error.position + 1), error.message});
}

} // namespace canrx
