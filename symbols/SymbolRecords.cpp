/*
 * Derives a signal's automatic value range from its length, data type, scale and offset, picks the
 * next watchlist id, and prints placements, messages and signals as one-line brace text. The
 * message printer prints each of its placements through the placement printer.
 */
#include "symbols/SymbolRecords.h"

#include <algorithm>
#include <limits>

namespace canrx {

namespace {

// 2 to the power of k as an unsigned 64-bit value; 2^64 and beyond wrap to 0.
uint64_t PowerOfTwo(int k)
{
    // Shifting a 64-bit value by 64 or more is undefined, so those counts, and negative ones, give
    // 0.
    return (k < 0 || k >= 64) ? 0 : (uint64_t{1} << k);
}

} // namespace

void SymbolSignal::ApplyAutomaticRange()
{
    switch (dataType) {
    case DataType::Signed: {
        // half is 2^(length-1); length 8, scale 0.5, offset 10 gives minimum 10 - 128*0.5 = -54
        // and maximum 127*0.5 + 10 = 73.5.
        const uint64_t half = PowerOfTwo(length - 1);
        minimum = offset - static_cast<double>(half) * scale;
        maximum = static_cast<double>(half - 1) * scale + offset;
        break;
    }
    case DataType::Unsigned:
        minimum = offset;
        // For length 64, PowerOfTwo returns 0, and 0 - 1 wraps to 2^64 - 1, which is the true top
        // raw value. For length 8, scale 1 and offset 0, the maximum is 255.
        maximum = static_cast<double>(PowerOfTwo(length) - 1) * scale + offset;
        break;
    case DataType::Float:
        // The largest finite float, written as a double.
        minimum = -3.4028234663852886e38;
        maximum = 3.4028234663852886e38;
        break;
    case DataType::Double:
        minimum = -std::numeric_limits<double>::max();
        maximum = std::numeric_limits<double>::max();
        break;
    // Any other data type leaves minimum and maximum as they were.
    default:
        break;
    }
}

uint32_t SymbolFileSideData::NextWatchlistId() const
{
    uint32_t highest = 0;
    for (const auto& watchlist : watchlists)
        highest = std::max(highest, watchlist.id);
    return highest + 1;
}

std::ostream& operator<<(std::ostream& out, const SymbolSignalRef& ref)
{
    // startBit is printed through int, so the uint8_t shows as a number rather than a character.
    return out << "{signal " << ref.signalId << " start " << int(ref.startBit) << " kind " << ref.kind << " mpx "
               << ref.multiplexValue << "}";
}

std::ostream& operator<<(std::ostream& out, const SymbolMessage& message)
{
    out << "{key 0x" << std::hex << message.key << std::dec << " \"" << message.name << "\" dlc " << int(message.dlc)
        << " enabled " << message.enabled << " single " << message.singleLine << " colour 0x" << std::hex
        << message.colour << std::dec << (message.j1939Group ? " J1939 group" : "") << " refs [";
    for (const auto& ref : message.signalRefs)
        out << ref;
    return out << "]}";
}

std::ostream& operator<<(std::ostream& out, const SymbolSignal& signal)
{
    return out << "{id " << signal.id << " \"" << signal.name << "\" len " << int(signal.length) << " order "
               << signal.byteOrder << " type " << signal.dataType << " format " << signal.formatType << " scale "
               << signal.scale << " decimals 0x" << std::hex << int(signal.decimals) << std::dec << " offset "
               << signal.offset << " range [" << signal.minimum << ", " << signal.maximum << "] unit \""
               << signal.unit << "\" enum \"" << signal.enumName << "\" (" << signal.enumValues.size()
               << " entries)}";
}

} // namespace canrx
