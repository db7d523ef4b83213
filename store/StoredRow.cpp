/*
 * Packs a ListEntry into the fixed 112-byte StoredRow and unpacks it again. Fields that fit stay
 * inline; a row whose values the inline bytes cannot hold gets an Extras side record. Side records
 * are carved out of 64 KiB chunks by a per-thread ChunkFiller. Each chunk counts one reference per
 * side record and per row copy sharing it, plus one held by the filler while it fills the chunk.
 * The chunk is freed when the last of these is released.
 */
#include "StoredRow.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace canrx {

namespace {

// Inline flags in m_bits: each keeps only 0 or 1, so any other value must go to the side record.
constexpr uint8_t ExtendedBit = 0x01;
constexpr uint8_t SelfReceivedBit = 0x02;
// The channel (at most RxInfo::MaxChannel) in the bits above.
constexpr int ChannelShift = 2;

bool AllFF(const std::array<uint8_t, 16>& bytes)
{
    // Asked twice for every row: as two word compares, not sixteen byte compares.
    static constexpr std::array<uint8_t, 16> Filled = [] {
        std::array<uint8_t, 16> filled{};
        filled.fill(0xFF);
        return filled;
    }();
    return std::memcmp(bytes.data(), Filled.data(), Filled.size()) == 0;
}

// A row needs a side record when unpacking the inline fields alone would not give its values back.
// For example, extended == 2 would come back as 1, a kind of 300 would lose its high byte, and
// reserved bytes other than 0xFF would come back as 0xFF.
bool NeedsExtras(const ListEntry& e)
{
    return e.count != 0 || static_cast<uint32_t>(e.kind) > 0xFF || e.extended > 1
        || static_cast<uint32_t>(e.frameType) > 0xFF || e.selfReceived > 1 || !e.name.empty()
        || !e.decodedText.empty() || !AllFF(e.reserved1) || !AllFF(e.reserved2);
}

} // namespace

// Hands out side-record space from the chunk the calling thread is filling.
class ChunkFiller {
public:
    using Chunk = StoredRow::Chunk;

    ~ChunkFiller()
    {
        if (m_chunk)
            m_chunk->Release();
    }

    // Space for a record of this size; the record holds one reference to `chunk`.
    void* Take(std::size_t bytes, Chunk*& chunk)
    {
        // Rounds up to a multiple of 8, e.g. 61 to 64, so the next record in the chunk also starts
        // 8-aligned.
        bytes = (bytes + 7) & ~std::size_t{7};
        // Records over 8 KiB (ChunkBytes / 8) get a chunk of their own. Its initial reference from
        // NewChunk becomes the record's, and the filler's current chunk is left as it is.
        if (bytes > LargeRecordBytes) {
            chunk = NewChunk(bytes);  // a chunk of its own, held by the record alone
            return Payload(chunk);
        }
        // When the current chunk lacks room, the filler drops its reference. The chunk is then
        // freed at once only if none of its records is still held.
        if (!m_chunk || m_chunk->used + bytes > m_chunk->size) {
            if (m_chunk)
                m_chunk->Release();
            m_chunk = NewChunk(ChunkBytes);
        }
        void* at = Payload(m_chunk) + m_chunk->used;
        m_chunk->used += static_cast<uint32_t>(bytes);
        // The record's reference; the filler's own reference keeps the count above zero while it
        // is added.
        m_chunk->references.fetch_add(1, std::memory_order_relaxed);
        chunk = m_chunk;
        return at;
    }

private:
    static constexpr std::size_t ChunkBytes = 64 * 1024;
    static constexpr std::size_t LargeRecordBytes = ChunkBytes / 8;
    // Rounding the header to 16 bytes keeps the payload 16-aligned.
    static constexpr std::size_t HeaderBytes = (sizeof(Chunk) + 15) & ~std::size_t{15};

    static Chunk* NewChunk(std::size_t payload)
    {
        void* block = ::operator new(HeaderBytes + payload);
        // Starts with one reference (the filler's, or the lone record's for a large one) and
        // nothing used.
        return new (block) Chunk{{1}, static_cast<uint32_t>(payload), 0};
    }
    static char* Payload(Chunk* chunk) { return reinterpret_cast<char*>(chunk) + HeaderBytes; }

    Chunk* m_chunk = nullptr;  // the chunk being filled; this filler holds one reference
};

namespace {
// One filler per thread, so `used` is touched by a single thread and needs no lock. The filler's
// reference is released when the thread ends.
thread_local ChunkFiller t_filler;
} // namespace

const StoredRow::Extras* StoredRow::Extras::Create(const ListEntry& e)
{
    Chunk* chunk = nullptr;
    // One block holds the fixed fields followed by the name and the decoded text, unterminated;
    // Name() and DecodedText() rebuild them from the stored lengths.
    void* block = t_filler.Take(sizeof(Extras) + e.name.size() + e.decodedText.size(), chunk);
    auto* extras = new (block) Extras{chunk,
                                      e.count,
                                      static_cast<uint32_t>(e.kind),
                                      e.extended,
                                      static_cast<uint32_t>(e.frameType),
                                      e.selfReceived,
                                      static_cast<uint32_t>(e.name.size()),
                                      static_cast<uint32_t>(e.decodedText.size()),
                                      e.reserved1,
                                      e.reserved2};
    char* chars = reinterpret_cast<char*>(extras + 1);
    std::memcpy(chars, e.name.data(), e.name.size());
    std::memcpy(chars + e.name.size(), e.decodedText.data(), e.decodedText.size());
    return extras;
}

void StoredRow::Chunk::Free(Chunk* chunk)
{
    chunk->~Chunk();
    ::operator delete(chunk);
}

StoredRow::StoredRow(const ListEntry& e, uint8_t textDecoder)
    : m_time(e.time), m_deltaTime(e.deltaTime), m_number(e.number), m_identifier(e.identifier),
      m_textColour(e.textColour), m_flags(e.flags), m_subIndex(e.subIndex),
      m_kind(static_cast<uint8_t>(e.kind)), m_frameType(static_cast<uint8_t>(e.frameType)),
      m_errorCode(e.errorCode), m_dlc(e.dlc), m_decodeGroup(e.decodeGroup),
      m_bits(static_cast<uint8_t>((e.extended ? ExtendedBit : 0) | (e.selfReceived ? SelfReceivedBit : 0)
                                  | (std::min<uint8_t>(e.channel, RxInfo::MaxChannel) << ChannelShift))),
      m_textDecoder(e.textPending ? textDecoder : 0), m_data(e.data)
{
    // A decoder number of 0 would read back as text not pending.
    assert(!e.textPending || textDecoder != 0);
    // The intrusive_ptr adopts (false) the reference Take already counted, so the chunk is not
    // counted twice.
    if (NeedsExtras(e))
        m_extras = boost::intrusive_ptr<const Extras>(Extras::Create(e), false);
}

void StoredRow::UnpackInto(ListEntry& e) const
{
    e.number = m_number;
    e.time = m_time;
    e.deltaTime = m_deltaTime;
    e.errorCode = m_errorCode;
    e.identifier = m_identifier;
    e.dlc = m_dlc;
    e.data = m_data;
    e.flags = m_flags;
    e.subIndex = m_subIndex;
    e.decodeGroup = m_decodeGroup;
    e.textColour = m_textColour;
    e.channel = static_cast<uint8_t>(m_bits >> ChannelShift);
    e.textPending = m_textDecoder != 0;
    // With a side record, the full-width kind and frame type come from it, and the truncated
    // inline bytes are ignored.
    if (m_extras) {
        e.count = m_extras->count;
        e.kind = static_cast<EntryKind>(m_extras->kind);
        e.extended = m_extras->extended;
        e.frameType = static_cast<FrameType>(m_extras->frameType);
        e.selfReceived = m_extras->selfReceived;
        e.reserved1 = m_extras->reserved1;
        e.reserved2 = m_extras->reserved2;
        e.name = m_extras->Name();
        e.decodedText = m_extras->DecodedText();
    } else {
        // Without a side record, these are exactly the values NeedsExtras accepts as needing none,
        // so the round trip is lossless.
        e.count = 0;
        e.kind = static_cast<EntryKind>(m_kind);
        e.extended = (m_bits & ExtendedBit) ? 1 : 0;
        e.frameType = static_cast<FrameType>(m_frameType);
        e.selfReceived = (m_bits & SelfReceivedBit) ? 1 : 0;
        e.reserved1.fill(0xFF);
        e.reserved2.fill(0xFF);
        e.name.clear();
        e.decodedText.clear();
    }
}

ListEntry StoredRow::Unpack() const
{
    ListEntry entry;
    UnpackInto(entry);
    return entry;
}

} // namespace canrx
