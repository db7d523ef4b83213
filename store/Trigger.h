#pragma once
// The document's trigger: a condition the main application evaluates, and what it does
// when a telegram fulfils it. The client keeps the settings and sends them as a 20-byte
// block that carries the trigger telegram in the receive-buffer layout.

#include <array>
#include <cstdint>
#include <span>

namespace canrx {

enum class TriggerCondition : uint32_t { Identifier = 0, Data = 1, ErrorFrame = 2, Overrun = 3 };
enum class TriggerBehaviour : uint32_t { StopReceiving = 0, StopController = 1 };

struct TriggerBlock {
    static constexpr std::size_t Size = 20;

    uint8_t enabled = 0;
    uint8_t condition = 0;
    uint8_t behaviour = 0;
    uint16_t after = 0;
    std::array<uint8_t, 4> identifierBytes{};  // big-endian, left-aligned as in RxTelegram
    uint16_t info = 0;                         // bit 7 extended, bit 6 remote, bits 0-3 dlc
    std::array<uint8_t, 8> data{};

    std::array<uint8_t, Size> ToBytes() const;
    static TriggerBlock FromBytes(std::span<const uint8_t, Size> bytes);

    friend bool operator==(const TriggerBlock&, const TriggerBlock&) = default;
};

struct TriggerSettings {
    uint32_t enabled = 0;
    uint32_t condition = static_cast<uint32_t>(TriggerCondition::ErrorFrame);
    uint32_t behaviour = static_cast<uint32_t>(TriggerBehaviour::StopReceiving);
    uint16_t after = 0;
    uint32_t identifierType = 0;  // 0 standard, 1 extended
    uint32_t identifier = 0;
    uint32_t remote = 0;
    uint8_t dlc = 0;
    std::array<uint8_t, 8> data{};

    // A new document's trigger: off, condition "error frame", the rest 0.
    static TriggerSettings Default() { return {}; }

    TriggerBlock ToBlock() const;
    static TriggerSettings FromBlock(const TriggerBlock& block);

    friend bool operator==(const TriggerSettings&, const TriggerSettings&) = default;
};

} // namespace canrx
