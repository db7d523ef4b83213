#pragma once
// Writes an MF4 file front to back through a temporary file that takes the target's
// place when finished: blocks laid out elsewhere, the records of a data group gathered
// into DT blocks (or deflated into DZ blocks) as they fill, the list of a group's blocks
// at its end, and links and counts patched into blocks written before.

#include "platform/FileIo.h"
#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

struct libdeflate_compressor;

namespace canrx {

// The data blocks of one data group: their file offsets and where each starts in the
// group's data.
struct Mf4BlockList {
    std::vector<std::pair<uint64_t, uint64_t>> blocks;
    uint64_t written = 0;  // bytes of records in blocks
};

class Mf4BlockBuilder;

class Mf4DataWriter {
public:
    // The file's header and its one history entry, laid out first after the
    // identification; the header's offset. Its start time is patched at the end.
    static uint64_t LayOutHeader(Mf4BlockBuilder& file);

    Mf4DataWriter() = default;
    ~Mf4DataWriter();
    Mf4DataWriter(const Mf4DataWriter&) = delete;
    Mf4DataWriter& operator=(const Mf4DataWriter&) = delete;

    // Begins the temporary file; DZ blocks when `compressed`.
    Result Open(const std::filesystem::path& path, bool compressed);
    // Bytes at the end of the file, which must stay aligned where a block starts.
    bool Write(std::span<const uint8_t> bytes);
    // Zeros up to the next 8-byte boundary.
    bool Align();
    // A 64-bit value over one written before.
    bool Patch(uint64_t offset, uint64_t value);
    // The records as one data block (none for no records), listed in `list`.
    bool DataBlock(std::span<const uint8_t> records, Mf4BlockList& list);
    // Several groups' records, a block each in the order given; deflated two at once.
    struct GroupRecords {
        std::span<const uint8_t> records;
        Mf4BlockList* list = nullptr;
    };
    bool DataBlocks(std::span<const GroupRecords> groups);
    // What a data group links to: its one block, a DL block written now that lists them
    // all, or 0 for none.
    bool DataLink(const Mf4BlockList& list, uint64_t& link);
    // The start time of a header LayOutHeader laid out, and of its history entry.
    bool PatchStart(uint64_t nanoseconds);
    // Puts the file in place.
    Result Commit();

    uint64_t Size() const { return m_size; }
    const Result& Outcome() const { return m_result; }

private:
    Result Failed(int error) const;

    std::filesystem::path m_path;
    FileReplacement m_file;
    Result m_result;
    uint64_t m_size = 0;
    // Deflates records into `packed`; empty when it failed.
    struct Packer {
        ::libdeflate_compressor* compressor = nullptr;
        std::vector<uint8_t> packed;
        std::span<const uint8_t> Pack(std::span<const uint8_t> records);
    };
    // The block of records packed already (deflated, or as they are when not compressed).
    bool WriteBlock(std::span<const uint8_t> records, std::span<const uint8_t> packed, Mf4BlockList& list);

    bool m_compressed = false;
    Packer m_packers[2];
};

} // namespace canrx
