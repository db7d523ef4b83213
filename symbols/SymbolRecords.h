#pragma once
// The records of the symbol database: messages with their signal placements, signals
// with their scaling and formatting, and the side data a symbol file carries only to be
// written back (description, enumeration tables, watchlists).

#include "symbols/DbcPlacement.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace canrx {

// Bit 31 marks an extended identifier; bits 0-28 are the identifier.
constexpr uint32_t ExtendedKeyFlag = 0x80000000u;
constexpr uint32_t IdentifierMask = 0x1FFFFFFFu;
// A message that has no key yet while it is being read.
constexpr uint32_t NoMessageKey = 0xFFFFFFFFu;
// "No colour of its own"; never written to a symbol file.
constexpr uint32_t NoMessageColour = 0x00FF0000u;

constexpr uint32_t MakeMessageKey(uint32_t identifier, bool extended)
{
    return (extended ? ExtendedKeyFlag : 0u) | (identifier & IdentifierMask);
}

namespace SignalKind {
constexpr int32_t Plain = 0;
constexpr int32_t Multiplexor = 1;
constexpr int32_t Multiplexed = 2;
} // namespace SignalKind

namespace ByteOrder {
constexpr int32_t BigEndian = 0;
constexpr int32_t LittleEndian = 1;
} // namespace ByteOrder

namespace DataType {
constexpr int32_t Signed = 0;
constexpr int32_t Unsigned = 1;
constexpr int32_t Float = 2;
constexpr int32_t Double = 3;
} // namespace DataType

namespace FormatType {
constexpr int32_t Decimal = 0;
constexpr int32_t Hexadecimal = 1;
constexpr int32_t Enumeration = 2;
} // namespace FormatType

// How a message's signals lie in its data and how they are scaled: the .symx rules (the
// first 8 data bytes, the .symx big-endian form, values clamped to the range) or the DBC
// rules (DBC bit numbering anywhere in 64 bytes, no clamp, extended multiplexing). Every
// signal of a message follows the message's rule.
enum class PlacementRule : uint8_t { Symx, Dbc };

// An inclusive range of multiplexor values.
struct MultiplexRange {
    uint64_t low = 0;
    uint64_t high = 0;

    friend bool operator==(const MultiplexRange&, const MultiplexRange&) = default;
};

// A DBC placement that does not depend on a multiplexor, or is none.
constexpr uint8_t NoMultiplexSlot = 0xFF;
// At most this many multiplexors per DBC message.
constexpr std::size_t MaxMultiplexSlots = 64;

// Bits 0-4 of the decimals byte count decimal places; bit 5 asks for the automatic range.
constexpr uint8_t DecimalPlacesMask = 0x1F;
constexpr uint8_t AutomaticRangeFlag = 0x20;

// Placement of one signal in one message.
struct SymbolSignalRef {
    uint32_t signalId = 0;
    uint8_t startBit = 0;
    int32_t kind = SignalKind::Plain;
    uint32_t multiplexValue = 0;  // kind Multiplexed: the multiplexor value it belongs to

    // DBC rule only. startBit above stays 0; the DBC start bit reaches 511.
    uint16_t dbcStartBit = 0;
    DbcBitPlacement bits;                    // precomputed from start bit, length, order, sign
    uint8_t multiplexSlot = NoMultiplexSlot;  // the multiplexor whose value decides presence
    uint8_t switchSlot = NoMultiplexSlot;     // this placement is a multiplexor: its slot
    std::vector<MultiplexRange> multiplexRanges;  // values of that multiplexor it shows under

    friend bool operator==(const SymbolSignalRef&, const SymbolSignalRef&) = default;
};

struct SymbolMessage {
    uint32_t key = NoMessageKey;
    std::string name;
    uint8_t dlc = 8;
    int32_t enabled = 1;
    int32_t singleLine = 0;
    uint32_t colour = NoMessageColour;  // 0x00BBGGRR
    std::vector<SymbolSignalRef> signalRefs;  // sorted by start bit once stored

    PlacementRule rule = PlacementRule::Symx;
    // DBC rule only: placements that are multiplexors, by slot, each after the one its
    // own presence depends on; and what the file says about the message.
    std::vector<uint32_t> multiplexors;
    std::string comment;
    std::string sender;
    uint32_t cycleTime = 0;  // ms, 0 when not given
    // A J1939 parameter group (29-bit identifiers only): it also decodes telegrams of its
    // PGN from any sender, at any priority and, for PDU1 groups, to any destination.
    bool j1939Group = false;

    friend bool operator==(const SymbolMessage&, const SymbolMessage&) = default;
};

struct SymbolSignal {
    uint32_t id = 0;
    std::string name;
    uint8_t length = 8;
    int32_t byteOrder = ByteOrder::LittleEndian;
    int32_t dataType = DataType::Unsigned;
    int32_t formatType = FormatType::Decimal;
    double scale = 1.0;
    uint8_t decimals = AutomaticRangeFlag;  // places in bits 0-4, automatic range in bit 5
    double offset = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::string unit;
    std::string enumName;
    std::map<uint32_t, std::string> enumValues;  // copy of the named table's entries
    // DBC rule only: the texts of raw values (keys may be negative) and the comment.
    std::map<int64_t, std::string> valueTexts;
    std::string comment;

    // DBC rule only: [0|0] in a DBC file gives no range.
    bool HasRange() const { return minimum != 0.0 || maximum != 0.0; }
    int DecimalPlaces() const { return decimals & DecimalPlacesMask; }
    bool AutomaticRange() const { return (decimals & AutomaticRangeFlag) != 0; }
    // Sets minimum and maximum from length, data type, scale and offset.
    void ApplyAutomaticRange();

    friend bool operator==(const SymbolSignal&, const SymbolSignal&) = default;
};

struct SymbolEnumTable {
    std::string name;
    std::map<uint32_t, std::string> entries;

    friend bool operator==(const SymbolEnumTable&, const SymbolEnumTable&) = default;
};

struct SymbolWatchItem {
    uint32_t messageKey = 0;
    uint32_t signalId = 0;
    bool visible = true;

    friend bool operator==(const SymbolWatchItem&, const SymbolWatchItem&) = default;
};

struct SymbolWatchlist {
    uint32_t id = 0;
    std::string name;
    bool visible = true;
    std::vector<SymbolWatchItem> items;

    friend bool operator==(const SymbolWatchlist&, const SymbolWatchlist&) = default;
};

// What a symbol file carries beside messages and signals. Decoding never reads it; it
// is kept so that saving the file writes it back.
struct SymbolFileSideData {
    std::string description;
    std::vector<SymbolEnumTable> enumTables;
    std::vector<SymbolWatchlist> watchlists;

    // 1 + the highest watchlist id, 1 when there is none.
    uint32_t NextWatchlistId() const;

    friend bool operator==(const SymbolFileSideData&, const SymbolFileSideData&) = default;
};

std::ostream& operator<<(std::ostream& out, const SymbolSignalRef& ref);
std::ostream& operator<<(std::ostream& out, const SymbolMessage& message);
std::ostream& operator<<(std::ostream& out, const SymbolSignal& signal);

} // namespace canrx
