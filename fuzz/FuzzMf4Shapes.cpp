// MF4 files of a shape the fuzzer chooses with a few numbers rather than bytes: thousands
// of data groups, unsorted groups of many channel groups, data and channel groups shared
// between groups, DT and DZ blocks (transposed or not) listed by DL blocks, signal data
// read backwards, fields at odd bit offsets and big-endian, blocks running past the end,
// and a few bytes changed anywhere after. Sizes like these lie beyond what byte-wise
// mutation of small inputs reaches; run with a memory limit, growth is a finding.
// The input: bytes 0-1 data groups, 2 channel groups, 3-4 frames, 5 frames per block,
// 6 compression, 7 shared data, 8 flags, 9 the ID's bit offset, 10-11 bytes past the end,
// then changes of four bytes each: a 24-bit position and a byte to XOR there.
// Every shape reads without a crash in bounded memory, never invents a frame (no more
// than the groups with data of their own hold), and an undamaged shape reads to exactly
// its frames.

#include "document/Mf4Blocks.h"
#include "document/Mf4Log.h"
#include "document/Mf4ShapedFile.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLogCheck.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = MakeFuzzFolder("mf4-shapes");
    return folder;
}

// More records per input make each run too slow to explore shapes.
constexpr uint64_t MostRecords = 60000;

canrx::Mf4Shape ShapeOf(const uint8_t* data)
{
    canrx::Mf4Shape shape;
    shape.dataGroups = 1 + (data[0] | data[1] << 8) % 3000;
    // Structure costs memory in proportion to the file, the groups a few hundred bytes each:
    // more groups only make a run slower.
    shape.channelGroups = 1 + data[2] % std::min<uint32_t>(40, 12000 / shape.dataGroups);
    shape.frames = (data[3] | data[4] << 8) % 4000;
    const uint64_t groups = uint64_t(shape.dataGroups) * shape.channelGroups;
    shape.frames = static_cast<uint32_t>(std::min<uint64_t>(shape.frames, MostRecords / groups));
    shape.blockFrames = data[5];
    shape.data = static_cast<canrx::Mf4ShapeData>(data[6] % 3);
    shape.sharedData = static_cast<uint32_t>(data[7] * uint64_t(shape.dataGroups - 1) / 255);
    shape.sharedChannelGroups = data[8] & 0x01;
    shape.signalData = data[8] & 0x02;
    shape.backward = data[8] & 0x04;
    shape.bigEndian = data[8] & 0x08;
    shape.idBitOffset = data[8] & 0x10 ? data[9] : data[9] % 8;
    shape.pastEnd = data[8] & 0x20 ? (data[10] | data[11] << 8) : 0;
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr std::size_t Numbers = 12;
    if (size < Numbers)
        return 0;
    const canrx::Mf4Shape shape = ShapeOf(data);
    std::vector<uint8_t> file = canrx::Mf4ShapedFile(shape);
    const bool changed = size > Numbers;
    for (std::size_t at = Numbers; at + 4 <= size; at += 4) {
        const std::size_t position = (data[at] | data[at + 1] << 8 | data[at + 2] << 16) % file.size();
        file[position] ^= data[at + 3];
    }
    const std::filesystem::path path = Folder() / "input.mf4";
    WriteFuzzInput(path, file.data(), file.size());

    canrx::Result opened;
    auto reader = canrx::OpenMf4Reader(path, opened);
    FUZZ_CHECK(reader || changed);
    if (!reader)
        return 0;
    std::vector<canrx::LogRecord> batch;
    std::size_t count = 0;
    while (reader->Read(batch, 4096)) {
        CheckFramesAndErrors(batch);
        count += batch.size();
        batch.clear();
    }
    CheckLogReadReport(reader->Report());
    const canrx::Mf4ReadFigures figures = canrx::Mf4Figures(*reader);
    // The budgets, and per stream its smallest buffer, a record and the inflating state.
    const std::size_t streams = figures.dataGroups * (shape.signalData ? 1 + shape.channelGroups : 1);
    FUZZ_CHECK(figures.peakHeld <= canrx::Mf4BufferBudget + canrx::Mf4InflatedBudget + 2 * file.size()
                                       + streams * (200u << 10));
    if (changed)
        return 0;
    const uint64_t own = uint64_t(shape.dataGroups - shape.sharedData) * shape.channelGroups * shape.frames;
    FUZZ_CHECK(count <= own);
    const bool damaged = shape.sharedData > 0 || (shape.sharedChannelGroups && shape.dataGroups > 1)
                      || shape.idBitOffset > 7 || shape.pastEnd > 0;
    if (!damaged) {
        FUZZ_CHECK(reader->Failure());
        FUZZ_CHECK(count == own);
    }
    return 0;
}
