#pragma once
// Reading MF4 blocks: a file read by offset with every block's header, links and size
// checked against the file before use, and the data of a data group (or of signal data)
// as one stream of bytes over its DT, SD and DZ blocks, however they are listed (DL
// chains, HL heads). The first fault met is kept, naming the block and its offset; what
// was read before it stays good.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace canrx {

struct Mf4Fault {
    uint32_t block = 0;   // the block's id, Mf4::Id
    uint64_t offset = 0;  // where it is, or where the link to it pointed
    const char* cause = nullptr;  // English; translated where it is reported
};

struct Mf4Block {
    uint32_t id = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
    std::vector<uint64_t> links;
    std::vector<uint8_t> fields;
    uint64_t Link(std::size_t index) const { return index < links.size() ? links[index] : 0; }
};

// The streams' budgets: all buffers together, and all inflated blocks together (four of
// the largest a writer makes, thirty-two of the usual 4 MiB).
inline constexpr std::size_t Mf4BufferBudget = 64u << 20;
inline constexpr std::size_t Mf4InflatedBudget = 128u << 20;

class Mf4File {
public:
    Mf4File();
    ~Mf4File();
    Mf4File(const Mf4File&) = delete;
    Mf4File& operator=(const Mf4File&) = delete;

    // errno on failure.
    int Open(const std::filesystem::path& path);
    uint64_t Size() const { return m_size; }
    bool ReadAt(uint64_t offset, uint8_t* into, std::size_t count) const;
    // Data bytes read so far, for progress.
    uint64_t DataRead() const { return m_dataRead; }
    void CountData(uint64_t bytes) const { m_dataRead += bytes; }

    // The block at `offset`, which must be one of `ids`, with its fields (at least
    // `leastFields` of them); null with a fault kept otherwise.
    std::optional<Mf4Block> ReadBlock(uint64_t offset, std::initializer_list<uint32_t> ids,
                                      std::size_t leastFields = 0) const;
    // Just the header: id and length, checked as ReadBlock checks them, the length not
    // against the file's end (a data block's end is its reader's concern).
    std::optional<Mf4Block> ReadHeader(uint64_t offset, std::initializer_list<uint32_t> ids) const;
    // A TX or MD block's text; empty when there is none or it cannot be read (a name is
    // no reason to stop).
    std::string Text(uint64_t offset) const;

    void Fault(uint32_t block, uint64_t offset, const char* cause) const;
    const std::optional<Mf4Fault>& FirstFault() const { return m_fault; }

    // A data block belongs to the first stream that reaches it; false when another has it
    // (a block listed by two data groups would be read twice).
    bool Claim(uint64_t block, const void* stream) const;

    // What the streams over the file hold in memory. The open streams share the budget of
    // their buffers, so a file of thousands of data groups gives each a smaller one;
    // inflated blocks are reserved against a budget of their own.
    // Smaller budgets, for tests that show them at work on small files.
    void SetBudgets(std::size_t buffers, std::size_t inflated);
    void OpenStream() const { ++m_streams; }
    void CloseStream() const { --m_streams; }
    std::size_t ReadAhead() const;
    bool ReserveInflated(std::size_t bytes) const;
    void ReleaseInflated(std::size_t bytes) const;
    void Hold(std::size_t bytes) const;
    void Release(std::size_t bytes) const { m_held -= bytes; }
    // The most the streams held at once: buffers and inflated blocks.
    std::size_t PeakHeld() const { return m_peakHeld; }

private:
    int m_descriptor = -1;
    uint64_t m_size = 0;
    mutable uint64_t m_dataRead = 0;
    mutable std::optional<Mf4Fault> m_fault;
    mutable std::unordered_map<uint64_t, const void*> m_owners;
    std::size_t m_bufferBudget;
    std::size_t m_inflatedBudget;
    mutable std::size_t m_streams = 0;
    mutable std::size_t m_inflated = 0;
    mutable std::size_t m_held = 0;
    mutable std::size_t m_peakHeld = 0;
};

// Guards a walk along links against a loop.
class Mf4Visited {
public:
    // False when `offset` was seen before.
    bool First(uint64_t offset) { return m_seen.insert(offset).second; }

private:
    std::unordered_set<uint64_t> m_seen;
};

// The bytes of a data group's data blocks (or a channel's signal data), in order.
class Mf4DataStream {
public:
    // `link`: a DT/SD, DZ, DL or HL block, or 0 for none. `unfinished`: the file's writer
    // did not finish it, so the last data block's length may be missing.
    Mf4DataStream(const Mf4File& file, uint64_t link, bool unfinished);
    ~Mf4DataStream();
    Mf4DataStream(const Mf4DataStream&) = delete;
    Mf4DataStream& operator=(const Mf4DataStream&) = delete;

    // The next `count` bytes, contiguous; null at the end of the data or at a fault (which
    // the file keeps). Valid until the next call.
    const uint8_t* Take(std::size_t count);
    // Whether any byte is left.
    bool More();
    // Skips `count` bytes; false when fewer are left.
    bool Skip(uint64_t count);
    // To stream offset `position`, back or ahead: within the bytes still buffered at no
    // cost, else from the start of the block that holds it (every block met is indexed by
    // its stream offset), else by reading on. False past the end, at a fault, or when
    // going back would read more again than the budget for that allows: four times what
    // was read the first time, and 64 MiB.
    bool Seek(uint64_t position);
    // Whether the budget for reading again is spent.
    bool BackBudgetSpent() const;

    // A place of the stream that a stream over the same data can start again at without
    // reading what comes before it: the data block holding the place, and where that
    // block was listed, so that the blocks after it follow as they would have.
    struct Mark {
        uint64_t position = 0;    // the stream offset
        uint64_t blockStart = 0;  // the stream offset of the block's first byte
        uint64_t block = 0;       // the block's link
        uint64_t list = 0;        // the DL block listing it; 0 for a block linked alone
        uint64_t listed = 0;      // its place among that list's blocks
    };
    // The mark of stream offset `position` of a block met so far; nothing before any is.
    std::optional<Mark> MarkAt(uint64_t position) const;
    // Before anything is read: goes on from a mark a stream over the same data gave.
    // False, with the fault kept, when the data cannot be read there.
    bool Restore(const Mark& mark);
    // The stream offset of the next byte.
    uint64_t Position() const { return m_position; }
    // Where the next byte is in the file (the DZ block's offset for compressed data).
    uint64_t Place() const;
    // Where the data stop being trusted: the start of a block whose length runs past the
    // file's end (its bytes may be those of other blocks). Beyond any end otherwise.
    uint64_t TrustedEnd() const { return m_trustedEnd; }

    // A DZ block inflated; `cause` set when it could not be.
    struct Zipped {
        uint64_t offset = 0;
        std::vector<uint8_t> bytes;
        const char* cause = nullptr;
    };

private:
    bool Fill(std::size_t count);
    bool NextBlock();
    uint64_t NextBlockLink();
    // Takes the data blocks listed by the DL block at `link`; false at a fault.
    bool TakeList(uint64_t link);
    // The next block's link and header, checked; false at the end or at a fault.
    // `fresh`: met for the first time, not again after going back.
    bool Upcoming(uint64_t& link, std::optional<Mf4Block>& header, bool& fresh);
    void JumpTo(std::size_t indexed);
    // A DZ block's compressed bytes, read and checked; their inflating starts on another
    // thread, so that it overlaps the reading of the block before.
    // `mayWait`: a block looked at ahead waits when the budget has no room for it now.
    bool StartZipped(const Mf4Block& header, bool mayWait);
    bool TakeZipped();
    void LookAhead();
    bool InBlock() const;
    // A deflated block the inflated budget has no room for is inflated into the buffer
    // piece by piece instead (a transposed one cannot be).
    struct Piecewise;
    bool StartPiecewise(uint64_t at, std::size_t headSize, uint64_t packed, uint64_t original);
    bool InflatePiece(std::size_t count);
    void DropPiecewise();
    void DropInflated();
    void DropZipped();
    void Grow(std::size_t size);

    struct Segment {
        uint64_t streamStart;
        uint64_t fileOffset;
        bool compressed;
    };

    const Mf4File& m_file;
    const uint64_t m_link;
    const bool m_unfinished;
    bool m_started = false;
    bool m_done = false;
    uint64_t m_trustedEnd = UINT64_MAX;
    // The blocks still to come: from a DL chain or the single link.
    std::vector<uint64_t> m_listed;
    std::size_t m_listedAt = 0;
    uint64_t m_nextList = 0;
    uint64_t m_list = 0;  // the DL block whose blocks m_listed holds
    // Where a block was listed, noted as it is met.
    struct Listing {
        uint64_t list = 0;
        uint64_t listed = 0;
    };
    Listing m_upcoming;  // of the block Upcoming gave last
    Mf4Visited m_lists;
    Mf4Visited m_blocks;  // a block listed twice would be read twice
    // The current block: plain bytes still in the file, or inflated ones.
    uint64_t m_plainAt = 0;
    uint64_t m_plainLeft = 0;
    std::vector<uint8_t> m_inflated;
    std::size_t m_inflatedAt = 0;
    std::size_t m_inflatedReserved = 0;
    std::size_t m_zippedReserved = 0;  // for the inflating under way
    std::unique_ptr<Piecewise> m_piecewise;
    // The next block, looked at ahead: a DZ block's inflating runs meanwhile.
    bool m_ahead = false;
    bool m_aheadFresh = false;
    uint64_t m_aheadLink = 0;
    Listing m_aheadListing;
    // The blocks met, by the stream offset of their first byte; after going back, the
    // blocks come from here again until the list's next one is due.
    struct Indexed {
        uint64_t streamStart;
        uint64_t link;
        Listing listing;
    };
    std::vector<Indexed> m_index;
    std::size_t m_replayAt = 0;
    uint64_t m_resume = 0;  // the list's block looked at ahead when the stream went back
    Listing m_resumeListing;
    bool m_fresh = true;    // the current block
    uint64_t m_currentLink = 0;
    // Once the stream went back, an inflated block stays until the next is due: going
    // back within it costs no inflating.
    bool m_keepInflated = false;
    uint64_t m_readFresh = 0;
    uint64_t m_readAgain = 0;
    std::optional<Mf4Block> m_aheadHeader;
    std::future<Zipped> m_zipped;
    // Bytes taken from the blocks, not yet handed out.
    std::vector<uint8_t> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    uint64_t m_position = 0;
    uint64_t m_filledTo = 0;  // stream offset of m_buffer[m_end]
    std::vector<Segment> m_segments;
};

} // namespace canrx
