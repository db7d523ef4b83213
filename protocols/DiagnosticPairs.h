#pragma once
// Which identifiers carry ISO-TP, how they are addressed and which identifier answers
// them: the diagnostic conventions, which need no configuration, and the pairs the user
// declares.

#include "protocols/MessageAssembler.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <unordered_map>
#include <vector>

namespace canrx {

enum class IsoTpAddressing : uint8_t {
    Normal,       // the identifier alone addresses; data from the first byte
    NormalFixed,  // 29-bit 0x18DA<target><source> (physical) or 0x18DB<target><source> (functional)
    AddressByte,  // extended or mixed addressing: the first byte is an address
};

struct IsoTpChannel {
    IsoTpAddressing addressing = IsoTpAddressing::Normal;
    // The identifier flow control and answers come on; nothing for a functional
    // (one-to-many) identifier, which carries single frames.
    std::optional<uint32_t> partnerKey;
    bool functional = false;
    // A functional identifier whose answers come on a range of identifiers (first, last).
    std::optional<std::pair<uint32_t, uint32_t>> answerRange;
};

// The functional OBD-II request goes to every engine control unit at once, and each
// answers on an identifier of its own in this range.
inline constexpr uint32_t ObdFunctionalRequest = 0x7DF;
inline constexpr uint32_t FirstObdAnswer = 0x7E8;
inline constexpr uint32_t LastObdAnswer = 0x7EF;

// Identifier keys here are MessageKey-style: bit 31 for extended identifiers.
constexpr uint32_t IdentifierKey(uint32_t identifier, bool extended)
{
    return extended ? (identifier | 0x80000000u) : identifier;
}

class DiagnosticPairs {
public:
    DiagnosticPairs(bool conventional, const std::vector<DeclaredPair>& declared);

    // How the identifier carries ISO-TP; nothing when it does not.
    std::optional<IsoTpChannel> Classify(uint32_t key) const;

private:
    static std::optional<IsoTpChannel> Conventional(uint32_t key);

    bool m_conventional;
    std::unordered_map<uint32_t, IsoTpChannel> m_declared;
};

} // namespace canrx
