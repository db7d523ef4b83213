#pragma once
// The compact form in which the scroll lists keep their rows. A million rows must fit
// in a few hundred megabytes, so the fields every row needs sit inline (112 bytes) and
// the rarely used ones (names, decoded texts, reserved arrays that are not 0xFF,
// counts, out-of-range codes from loaded files) move into an immutable side record
// that copies of the row share. Packing and unpacking are lossless.
//
// The side records live in chunks that are filled in the order rows are made and
// freed when their last row is gone. With decoding on every row has one, and at the
// scroll list's cap each new row drops the oldest; taking both from a chunk instead of
// the heap turns scattered allocations and frees into a walk along memory, which is
// what keeps decoding at bus load affordable.

#include "store/ListEntry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include <boost/smart_ptr/intrusive_ptr.hpp>

namespace canrx {

class StoredRow {
public:
    StoredRow() = default;
    // A row with its text pending (ListEntry::textPending) keeps no text: `textDecoder`
    // (1 to 255) names the decoder of the store that formats it when the row is read.
    explicit StoredRow(const ListEntry& entry, uint8_t textDecoder = 0);

    ListEntry Unpack() const;
    void UnpackInto(ListEntry& entry) const;

    uint32_t Number() const { return m_number; }
    const TimeStamp& Time() const { return m_time; }
    uint16_t Flags() const { return m_flags; }
    uint16_t SubIndex() const { return m_subIndex; }
    // The decoder that formats the row's text when it is read; 0 when the row holds it.
    uint8_t TextDecoder() const { return m_textDecoder; }
    uint32_t Identifier() const { return m_identifier; }
    bool IsExtended() const { return m_extras ? m_extras->extended != 0 : (m_bits & 1) != 0; }
    uint8_t Dlc() const { return m_dlc; }
    // The channel of a log with several; 0 when none is known.
    uint8_t Channel() const { return static_cast<uint8_t>(m_bits >> 2); }
    const std::array<uint8_t, 64>& Data() const { return m_data; }
    // A row the decoder made from a telegram whose raw row comes first.
    bool IsDecodedCopy() const
    {
        return (m_flags & EntryFlags::DecodingApplied) && !(m_flags & EntryFlags::RawRow);
    }
    // Asks for the row's memory ahead of an overwrite, and for its side record once the
    // row itself has arrived.
    void PrefetchRow() const
    {
        __builtin_prefetch(this, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + sizeof(StoredRow) - 1, 1);
    }
    void PrefetchSideRecord() const
    {
        if (m_extras)
            __builtin_prefetch(m_extras.get(), 1);
    }

    EntryKind Kind() const { return m_extras ? static_cast<EntryKind>(m_extras->kind) : static_cast<EntryKind>(m_kind); }
    // The frame type as Unpack gives it, for readers that need no more of the row.
    FrameType Frame() const
    {
        return m_extras ? static_cast<FrameType>(m_extras->frameType) : static_cast<FrameType>(m_frameType);
    }

private:
    // Counts the side records that rows hold in it, plus one while a thread fills it.
    struct Chunk {
        std::atomic<uint32_t> references;
        uint32_t size;
        uint32_t used;

        void Release()
        {
            if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
                Free(this);
        }
        static void Free(Chunk* chunk);
    };
    // Fixed fields, then nameLength + textLength bytes of text. Copies of a row share it
    // and count as references to its chunk.
    struct Extras {
        Chunk* chunk;
        uint32_t count;
        uint32_t kind;
        uint32_t extended;
        uint32_t frameType;
        uint32_t selfReceived;
        uint32_t nameLength;
        uint32_t textLength;
        std::array<uint8_t, 16> reserved1;
        std::array<uint8_t, 16> reserved2;

        static const Extras* Create(const ListEntry& entry);
        const char* Chars() const { return reinterpret_cast<const char*>(this + 1); }
        std::string_view Name() const { return {Chars(), nameLength}; }
        std::string_view DecodedText() const { return {Chars() + nameLength, textLength}; }

        friend void intrusive_ptr_add_ref(const Extras* extras)
        {
            extras->chunk->references.fetch_add(1, std::memory_order_relaxed);
        }
        friend void intrusive_ptr_release(const Extras* extras) { extras->chunk->Release(); }
    };
    friend class ChunkFiller;

    boost::intrusive_ptr<const Extras> m_extras;
    TimeStamp m_time = TimeStamp::NoTime();
    TimeStamp m_deltaTime = TimeStamp::NoTime();
    uint32_t m_number = 0;
    uint32_t m_identifier = 0;
    uint32_t m_textColour = 0;
    uint16_t m_flags = 0;
    uint16_t m_subIndex = 0;
    uint8_t m_kind = 0;
    uint8_t m_frameType = 0;
    uint8_t m_errorCode = 0;
    uint8_t m_dlc = 0;
    uint8_t m_decodeGroup = 0;
    uint8_t m_bits = 0;  // bit 0 extended, bit 1 self-received, bits 2-6 the channel
    uint8_t m_textDecoder = 0;
    std::array<uint8_t, 64> m_data{};
};

static_assert(sizeof(StoredRow) == 112, "a million rows must stay within their memory budget");

} // namespace canrx
