#pragma once
// MF4 files of CAN data frames in a shape chosen by a few numbers rather than laid out
// byte by byte: how many data groups and channel groups, which blocks the groups share,
// how the data are split and compressed, where the data bytes live and in which order,
// how the fields sit in the record. Tests, the fuzzer and the benchmarks build their
// large and hostile files with it; every frame's values follow from its numbers, so a
// reader's result can be checked without a second implementation.

#include <cstdint>
#include <vector>

namespace canrx {

enum class Mf4ShapeData : uint8_t { Plain, Deflated, Transposed };

struct Mf4Shape {
    uint32_t dataGroups = 1;
    uint32_t channelGroups = 1;  // per data group; more than one: unsorted, 2-byte record IDs
    uint32_t frames = 1;         // per channel group
    // Frames per data block; 0: one block. Several are listed by a DL block.
    uint32_t blockFrames = 0;
    Mf4ShapeData data = Mf4ShapeData::Plain;
    // Data groups after the first that name the first one's data instead of their own.
    uint32_t sharedData = 0;
    // Every data group names the first one's channel groups.
    bool sharedChannelGroups = false;
    // The data bytes in one SD block, the record holding their offset; `backward`: the
    // payloads stored as two interleaved halves, so that every other frame goes back.
    bool signalData = false;
    bool backward = false;
    // The identifier's bit offset (above 7 is damage), and the ID (11 bits), DLC (4 bits)
    // and DataLength (7 bits) big-endian with every bit around them set.
    uint8_t idBitOffset = 0;
    bool bigEndian = false;
    // The first data group's first data block declares this many bytes more than the
    // file holds (it is laid out before the other blocks).
    uint32_t pastEnd = 0;
};

// The frame `index` of channel group `channelGroup` of data group `dataGroup`: its
// identifier, its time in milliseconds from the start, its eight data bytes (the first
// four the index, the rest the group numbers).
struct Mf4ShapeFrame {
    uint32_t identifier = 0;
    uint64_t milliseconds = 0;
    uint8_t bytes[8] = {};
};
Mf4ShapeFrame Mf4ShapedFrame(const Mf4Shape& shape, uint32_t dataGroup, uint32_t channelGroup, uint32_t index);

// Microseconds since 1970 of the files' start.
inline constexpr uint64_t Mf4ShapeStart = 1709634030000000;

std::vector<uint8_t> Mf4ShapedFile(const Mf4Shape& shape);

} // namespace canrx
