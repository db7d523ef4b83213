#include "analysis/BehaviourSearch.h"

#include "symbols/DbcPlacement.h"
#include "symbols/SymbolRecords.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace canrx {

std::string DbcBitNotation(const BitRange& range)
{
    return std::to_string(range.startBit) + "|" + std::to_string(range.length) + "@" + (range.motorola ? "0" : "1") +
           (range.isSigned ? "-" : "+");
}

std::string CandidateText(const BitRange& range)
{
    char identifier[16];
    const bool extended = (range.messageKey & ExtendedKeyFlag) != 0;
    std::snprintf(identifier, sizeof identifier, extended ? "%08X" : "%03X", range.messageKey & IdentifierMask);
    return std::string(identifier) + " " + DbcBitNotation(range);
}

std::string DbcSignalLine(const BitRange& range, const std::string& name)
{
    long long minimum = 0;
    long long maximum = 0;
    if (range.isSigned) {
        minimum = -(1LL << (range.length - 1));
        maximum = (1LL << (range.length - 1)) - 1;
    } else {
        maximum = (1LL << range.length) - 1;
    }
    return " SG_ " + name + " : " + DbcBitNotation(range) + " (1,0) [" + std::to_string(minimum) + "|" +
           std::to_string(maximum) + "] \"\" Vector__XXX";
}

std::optional<int64_t> BitRangeValue(const BitRange& range, const uint8_t* data, std::size_t byteCount)
{
    const auto placement = PlaceDbcSignal(range.startBit, range.length, range.motorola, range.isSigned);
    if (!placement || placement->bytesNeeded > byteCount)
        return std::nullopt;
    // The extraction reads a whole 8-byte window (and one byte beyond when bits spill),
    // so a short telegram is read from a copy padded with zeros.
    std::array<uint8_t, DbcMaxDataBytes + 8> padded{};
    std::memcpy(padded.data(), data, std::min<std::size_t>(byteCount, DbcMaxDataBytes));
    return static_cast<int64_t>(DbcSignedBits(DbcRawBits(padded.data(), *placement), *placement));
}

std::string BehaviourName(const BehaviourCondition& condition)
{
    switch (condition.behaviour) {
    case Behaviour::Changed:
        return "changed";
    case Behaviour::Unchanged:
        return "unchanged";
    case Behaviour::Increased:
        return "increased";
    case Behaviour::Decreased:
        return "decreased";
    case Behaviour::Equals:
        return "equals " + std::to_string(condition.value);
    }
    return {};
}

std::string CandidateBehaviourText(const BehaviourCondition& condition, const CandidateBehaviour& behaviour)
{
    switch (condition.behaviour) {
    case Behaviour::Unchanged:
        return std::to_string(behaviour.first);
    case Behaviour::Equals:
        return {};
    case Behaviour::Increased:
    case Behaviour::Decreased:
        return std::to_string(behaviour.first) + " -> " + std::to_string(behaviour.last);
    case Behaviour::Changed:
        return (behaviour.distinctValues > 2 ? std::string("3 or more values") : std::string("2 values")) + ", " +
               std::to_string(behaviour.first) + " -> " + std::to_string(behaviour.last);
    }
    return {};
}

} // namespace canrx
