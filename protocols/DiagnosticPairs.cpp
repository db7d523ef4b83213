/*
 * Decides for each identifier key whether it carries ISO-TP, with which addressing, and which
 * identifier answers it. Pairs the user declares, parsed from text such as "7E0:7E8" or
 * "7E0:7E8x", are looked up first. When the object is built with conventional set, other keys fall
 * back to the 11-bit OBD-II identifiers and to the 29-bit normal-fixed and mixed formats.
 */
#include "protocols/DiagnosticPairs.h"

#include "store/CanIdentifier.h"

#include <charconv>
#include <cctype>

namespace canrx {

namespace {

// Requests 0x7E0 to 0x7E7, each answered on the identifier eight above, 0x7E8 to 0x7EF.
constexpr uint32_t FirstPhysicalRequest = 0x7E0;
constexpr uint32_t LastPhysicalResponse = 0x7EF;
constexpr uint32_t ResponseDistance = 8;

// Parameter-group formats of 29-bit diagnostic identifiers (bits 16-25).
constexpr uint32_t NormalFixedPhysical = 0xDA;
constexpr uint32_t NormalFixedFunctional = 0xDB;
constexpr uint32_t MixedPhysical = 0xCE;
constexpr uint32_t MixedFunctional = 0xCD;

uint32_t SwappedAddresses(uint32_t identifier)
{
    // Swaps the two low bytes. 0x18DA10F1 (target 0x10, source 0xF1) becomes 0x18DAF110, the
    // identifier the answer comes on.
    const uint32_t target = (identifier >> 8) & 0xFF;
    const uint32_t source = identifier & 0xFF;
    return (identifier & ~0xFFFFu) | (source << 8) | target;
}

std::optional<uint32_t> ParseIdentifier(std::string_view text, bool& extended)
{
    // More than eight hex digits cannot hold a 29-bit value, and from_chars would otherwise
    // overflow a longer text.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || value > MaxExtendedIdentifier)
        return std::nullopt;
    // Eight digits mark an extended identifier even when the value fits 11 bits, so "000007E0"
    // differs from "7E0". Shorter texts are extended only above MaxStandardIdentifier.
    extended = text.size() == 8 || value > MaxStandardIdentifier;
    return value;
}

} // namespace

std::optional<DeclaredPair> ParseDeclaredPair(std::string_view text)
{
    DeclaredPair pair;
    // A trailing x or X asks for address-byte addressing on both identifiers; hex digits never end
    // in x.
    if (!text.empty() && (text.back() == 'x' || text.back() == 'X')) {
        pair.addressByte = true;
        text.remove_suffix(1);
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto tx = ParseIdentifier(text.substr(0, colon), pair.txExtended);
    const auto rx = ParseIdentifier(text.substr(colon + 1), pair.rxExtended);
    // Both sides must parse, and must not be the same identifier. "7E0:000007E0" passes because
    // the extended flags differ.
    if (!tx || !rx || (*tx == *rx && pair.txExtended == pair.rxExtended))
        return std::nullopt;
    pair.txIdentifier = *tx;
    pair.rxIdentifier = *rx;
    return pair;
}

std::string DeclaredPairText(const DeclaredPair& pair)
{
    return IdentifierText(pair.txIdentifier, pair.txExtended) + ":" + IdentifierText(pair.rxIdentifier, pair.rxExtended) +
           (pair.addressByte ? "x" : "");
}

DiagnosticPairs::DiagnosticPairs(bool conventional, const std::vector<DeclaredPair>& declared)
    : m_conventional(conventional)
{
    for (const DeclaredPair& pair : declared) {
        const uint32_t tx = IdentifierKey(pair.txIdentifier, pair.txExtended);
        const uint32_t rx = IdentifierKey(pair.rxIdentifier, pair.rxExtended);
        const auto addressing = pair.addressByte ? IsoTpAddressing::AddressByte : IsoTpAddressing::Normal;
        // Each side points at the other. An identifier named by a later pair overwrites what an
        // earlier pair set for it.
        m_declared[tx] = IsoTpChannel{addressing, rx, false};
        m_declared[rx] = IsoTpChannel{addressing, tx, false};
    }
}

std::optional<IsoTpChannel> DiagnosticPairs::Classify(uint32_t key) const
{
    // With no declared pairs, the hash lookup is skipped.
    if (!m_declared.empty()) {
        const auto found = m_declared.find(key);
        if (found != m_declared.end())
            return found->second;
    }
    if (!m_conventional)
        return std::nullopt;
    return Conventional(key);
}

std::optional<IsoTpChannel> DiagnosticPairs::Conventional(uint32_t key)
{
    // Bit 31 clear: an 11-bit identifier, classified only by the fixed OBD-II values.
    if (!(key & 0x80000000u)) {
        if (key == ObdFunctionalRequest)
            return IsoTpChannel{IsoTpAddressing::Normal, std::nullopt, true, std::pair{FirstObdAnswer, LastObdAnswer}};
        if (key >= FirstPhysicalRequest && key <= LastPhysicalResponse) {
            // 0x7E2 lies below 0x7E8, so it is a request and pairs with 0x7EA; 0x7EA pairs back
            // with 0x7E2.
            const uint32_t partner = key < FirstPhysicalRequest + ResponseDistance ? key + ResponseDistance
                                                                                   : key - ResponseDistance;
            return IsoTpChannel{IsoTpAddressing::Normal, partner, false};
        }
        return std::nullopt;
    }
    const uint32_t identifier = key & MaxExtendedIdentifier;
    // Bits 16 to 25 hold the format. 0x18DA10F1 gives (0x18DA & 0x3FF) = 0xDA, normal-fixed
    // physical.
    switch ((identifier >> 16) & 0x3FF) {
    case NormalFixedPhysical:
        return IsoTpChannel{IsoTpAddressing::NormalFixed, SwappedAddresses(identifier) | 0x80000000u, false};
    case NormalFixedFunctional:
        return IsoTpChannel{IsoTpAddressing::NormalFixed, std::nullopt, true};
    case MixedPhysical:
        return IsoTpChannel{IsoTpAddressing::AddressByte, SwappedAddresses(identifier) | 0x80000000u, false};
    case MixedFunctional:
        return IsoTpChannel{IsoTpAddressing::AddressByte, std::nullopt, true};
    default:
        return std::nullopt;
    }
}

} // namespace canrx
