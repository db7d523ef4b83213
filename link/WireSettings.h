#pragma once
// The document's identifier filter and trigger as they travel to and from the main
// application: PKG_FILTER_TO_MAIN / _FROM_MAIN (288 bytes) and PKG_TRIGGER_TO_MAIN /
// _FROM_MAIN (78 bytes).

#include "link/LinkPackage.h"
#include "store/IdentifierFilter.h"
#include "store/Trigger.h"

#include <array>
#include <cstdint>
#include <span>

namespace canrx {

struct WireFilter {
    static constexpr std::size_t Size = 288;

    std::array<uint32_t, 8> values{};  // flag, flag, id, id, flag, id, id, flag
    std::array<uint8_t, 256> bitmap{}; // identifier k: bit (k mod 8) of byte k / 8

    std::array<uint8_t, Size> ToBytes() const;
    static WireFilter FromBytes(std::span<const uint8_t, Size> bytes);

    IdentifierFilterBlock ToDocument() const;
    static WireFilter FromDocument(const IdentifierFilterBlock& block);

    friend bool operator==(const WireFilter&, const WireFilter&) = default;
};

// The 78-byte trigger block: the telegram in wire form (flags and bit-29 identifier)
// on the wire, in receive-buffer form in the document.
struct WireTrigger {
    static constexpr std::size_t Size = 78;

    uint32_t enabled = 0;
    uint8_t condition = 0;
    uint8_t behaviour = 0;
    uint16_t after = 0;
    uint16_t flags = 0;       // bits 0-3 dlc, bit 4 remote
    uint32_t identifier = 0;  // bit 29 extended
    std::array<uint8_t, 8> data{};

    std::array<uint8_t, Size> ToBytes() const;
    static WireTrigger FromBytes(std::span<const uint8_t, Size> bytes);

    TriggerBlock ToDocument() const;
    static WireTrigger FromDocument(const TriggerBlock& block);

    friend bool operator==(const WireTrigger&, const WireTrigger&) = default;
};

LinkPackage MakeFilterPackage(const StationRecord& station, PackageType type, const IdentifierFilterBlock& block);
LinkPackage MakeTriggerPackage(const StationRecord& station, PackageType type, const TriggerBlock& block);
IdentifierFilterBlock FilterFromPackage(const LinkPackage& package);
TriggerBlock TriggerFromPackage(const LinkPackage& package);

} // namespace canrx
