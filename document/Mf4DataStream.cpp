/*
 * Presents the data blocks that one link leads to as a single byte stream, whether the link names
 * a header list, a data list or one data block. NextBlockLink walks the lists, Upcoming picks the
 * next block (replayed from the index, resumed, or fresh from the list), NextBlock opens it as
 * plain bytes, a whole inflated block or a piecewise inflater, and Fill copies from whichever is
 * open into m_buffer. Each fresh block is indexed by its stream start, so Seek and MarkAt can go
 * back or jump ahead and Restore can rebuild a position from a Mark. After a compressed block is
 * opened, LookAhead opens the next one so a large compressed block can inflate on its own thread.
 * Memory for the buffer and for inflating is reserved from the file and must be returned by the
 * Drop methods.
 */
#include "document/Mf4Blocks.h"

#include "document/Mf4Layout.h"
#include "document/Mf4Log.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <utility>

namespace canrx {

namespace {

using Bytes = std::span<const uint8_t>;

namespace Cause {
const char* const Short = CANRX_TRANSLATABLE("Mf4Log", "the block is shorter than its links and fields");
const char* const RunsPast = CANRX_TRANSLATABLE("Mf4Log", "the block runs past the file's end");
const char* const ListLoop = CANRX_TRANSLATABLE("Mf4Log", "the list of data blocks leads back into itself");
const char* const ListCount = CANRX_TRANSLATABLE("Mf4Log", "the list names more data blocks than it has links");
const char* const Method = CANRX_TRANSLATABLE("Mf4Log", "the compressed block's method is unknown");
const char* const HugeZipped =
    CANRX_TRANSLATABLE("Mf4Log", "the compressed block declares more than 32 MiB, more than any writer puts into one");
const char* const Beyond = CANRX_TRANSLATABLE("Mf4Log", "the compressed block inflates beyond its declared size");
const char* const Fewer = CANRX_TRANSLATABLE("Mf4Log", "the compressed block holds fewer bytes than it declares");
const char* const Damaged = CANRX_TRANSLATABLE("Mf4Log", "the compressed block's data are damaged");
const char* const Columns = CANRX_TRANSLATABLE("Mf4Log", "the compressed block transposes in zero columns");
const char* const Shared = CANRX_TRANSLATABLE("Mf4Log", "the data block is listed by more than one data group");
const char* const Changed = CANRX_TRANSLATABLE("Mf4Log", "the list of data blocks is no longer what it was");
const char* const NoRoom = CANRX_TRANSLATABLE(
    "Mf4Log", "the compressed blocks of the data groups read at once need more than 128 MiB inflated");
} // namespace Cause

// Undoes the transposition: the whole rows were stored column by column, the bytes
// after them as they are.
void Untranspose(std::vector<uint8_t>& bytes, std::size_t columns)
{
    // Only whole rows were transposed; with fewer than two rows or columns both layouts are the
    // same, so the bytes stay. Example: 10 bytes in 3 columns give 3 rows, bytes 0..8 are put back
    // in place and byte 9 is kept.
    const std::size_t rows = bytes.size() / columns;
    if (rows < 2 || columns < 2)
        return;
    std::vector<uint8_t> out(bytes.size());
    for (std::size_t c = 0; c < columns; ++c) {
        // Column c was stored as rows consecutive bytes starting at c * rows.
        const uint8_t* from = bytes.data() + c * rows;
        for (std::size_t r = 0; r < rows; ++r)
            out[r * columns + c] = from[r];
    }
    // The bytes after the last whole row were never transposed and are copied unchanged.
    std::copy(bytes.begin() + static_cast<long>(rows * columns), bytes.end(),
              out.begin() + static_cast<long>(rows * columns));
    bytes.swap(out);
}

} // namespace

// Holds what the file holds of the block and what inflating needs of its own, whatever
// the block declares inflated.
struct Mf4DataStream::Piecewise {
    // Owns the inflater state; the destructor ends it whether or not inflating got to the end.
    z_stream zlib{};
    // All of the block's compressed bytes, read at once; zlib reads its input from here.
    std::vector<uint8_t> packed;
    // The block's file offset, named in faults.
    uint64_t offset = 0;
    uint64_t left = 0;  // inflated bytes still to come
    // What was reported to the file with Hold, and is given back by DropPiecewise.
    std::size_t held = 0;
    ~Piecewise() { inflateEnd(&zlib); }
};

// OpenStream here is paired with CloseStream in the destructor.
Mf4DataStream::Mf4DataStream(const Mf4File& file, uint64_t link, bool unfinished)
    : m_file(file), m_link(link), m_unfinished(unfinished)
{
    m_file.OpenStream();
}

Mf4DataStream::~Mf4DataStream()
{
    // Pending inflating goes first, so that no task still writes into a reservation that is about
    // to be returned.
    DropZipped();
    DropInflated();
    DropPiecewise();
    // Grow reported capacity, not size, so capacity is what goes back.
    m_file.Release(m_buffer.capacity());
    m_file.CloseStream();
}

void Mf4DataStream::DropZipped()
{
    // Inflating that was put off needs no doing now.
    if (m_zipped.valid() && m_zipped.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
        m_zipped.wait();
    m_zipped = {};
    m_file.ReleaseInflated(m_zippedReserved);
    m_zippedReserved = 0;
}

// An inflated block goes as soon as its last byte is in the buffer: a stream waiting for
// its turn in the merge holds no more than its buffer.
void Mf4DataStream::DropInflated()
{
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<uint8_t>().swap(m_inflated);
    m_inflatedAt = 0;
    m_file.ReleaseInflated(m_inflatedReserved);
    m_inflatedReserved = 0;
}

void Mf4DataStream::Grow(std::size_t size)
{
    // The buffer only grows; bytes already in it are never moved out by shrinking.
    if (m_buffer.size() >= size)
        return;
    const std::size_t before = m_buffer.capacity();
    m_buffer.resize(size);
    // The file is told of the change in capacity, which resize may make larger than asked.
    m_file.Hold(m_buffer.capacity() - before);
}

bool Mf4DataStream::BackBudgetSpent() const
{
    // Going back is refused once the bytes read again exceed four times the fresh bytes plus 64
    // MiB. Example: after 10 MiB read fresh, 104 MiB may be read again.
    constexpr uint64_t Allowance = 64u << 20;
    return m_readAgain > 4 * m_readFresh + Allowance;
}

bool Mf4DataStream::Seek(uint64_t position)
{
    // The stream position of the buffer's first byte. Example: m_filledTo 1000 and m_end 200 mean
    // the buffer holds 800..999, so seeking to 850 sets m_at to 50.
    const uint64_t buffered = m_filledTo - m_end;
    if (position >= buffered && position < m_filledTo) {
        m_at = static_cast<std::size_t>(position - buffered);
        m_position = position;
        return true;
    }
    // Finds the last indexed block that starts at or before the position.
    const auto after = std::upper_bound(m_index.begin(), m_index.end(), position,
                                        [](uint64_t at, const Indexed& block) { return at < block.streamStart; });
    if (after != m_index.begin()) {
        const auto holding = static_cast<std::size_t>(after - m_index.begin() - 1);
        const bool back = position < m_position;
        // Ahead, a block after the current one is reached by its index, not by reading.
        const bool ahead = m_index[holding].streamStart > m_position;
        // This check comes before anything is dropped, so a refused seek leaves the stream where
        // it was.
        if (back && BackBudgetSpent())
            return false;
        // Once the stream has gone back, inflated blocks are kept after their last byte, so that
        // going back again copies them rather than inflating them again.
        m_keepInflated = m_keepInflated || back;
        if (back || ahead)
            JumpTo(holding);
    }
    // Whatever remains is reached by skipping forward; a position before m_position that no
    // indexed block covers fails.
    return position >= m_position && Skip(position - m_position);
}

// Leaves the current block and whatever was read ahead for block `indexed` of the index.
void Mf4DataStream::JumpTo(std::size_t indexed)
{
    // A block taken fresh from the list while looking ahead is not yet in the index and the list
    // cursor is already past it, so it is kept to come back once the indexed blocks have been
    // replayed.
    if (m_ahead && m_aheadFresh && m_resume == 0) {
        m_resume = m_aheadLink;
        m_resumeListing = m_aheadListing;
    }
    m_ahead = false;
    m_aheadHeader.reset();
    // Inflating of the block looked ahead is abandoned and its reservation returned.
    DropZipped();
    DropPiecewise();
    m_plainLeft = 0;
    m_done = false;
    m_at = m_end = 0;
    // The buffer is emptied and the stream restarts at the block's first byte.
    m_position = m_filledTo = m_index[indexed].streamStart;
    m_segments.clear();
    // When the target is the current block and its inflated bytes are still held, they are read
    // again from their start and the replay goes on after it; otherwise Upcoming takes the target
    // next from the index.
    const bool inflatedHere = m_index[indexed].link == m_currentLink && !m_inflated.empty();
    if (inflatedHere) {
        m_inflatedAt = 0;
        m_fresh = false;
        m_segments.push_back({m_filledTo, m_currentLink, true});
        m_replayAt = indexed + 1;
    } else {
        DropInflated();
        m_replayAt = indexed;
    }
}

const uint8_t* Mf4DataStream::Take(std::size_t count)
{
    // Returns nullptr when fewer than count bytes remain. The pointer is valid only until the next
    // Fill, which moves and may reallocate the buffer.
    if (m_end - m_at < count && !Fill(count))
        return nullptr;
    const uint8_t* bytes = m_buffer.data() + m_at;
    m_at += count;
    m_position += count;
    return bytes;
}

bool Mf4DataStream::More()
{
    return m_end > m_at || Fill(1);
}

bool Mf4DataStream::Skip(uint64_t count)
{
    while (count > 0) {
        // With the buffer empty, plain bytes are passed over by moving the file offset, without
        // reading them.
        if (m_end == m_at && m_plainLeft > 0) {
            // Plain bytes nobody looks at need not be read.
            const uint64_t step = std::min(count, m_plainLeft);
            m_at = m_end = 0;
            m_plainAt += step;
            m_plainLeft -= step;
            m_position += step;
            m_filledTo += step;
            count -= step;
            continue;
        }
        // Inflated bytes are passed over by moving the index into them, without copying them.
        if (m_end == m_at && m_inflatedAt < m_inflated.size()) {
            const auto step = static_cast<std::size_t>(std::min<uint64_t>(count, m_inflated.size() - m_inflatedAt));
            m_at = m_end = 0;
            m_inflatedAt += step;
            m_position += step;
            m_filledTo += step;
            count -= step;
            continue;
        }
        // Piecewise bytes must be inflated to be passed over, so one byte is filled and the buffer
        // is then consumed.
        if (m_end == m_at && !Fill(1))
            return false;
        const auto step = static_cast<std::size_t>(std::min<uint64_t>(count, m_end - m_at));
        m_at += step;
        m_position += step;
        count -= step;
    }
    return true;
}

uint64_t Mf4DataStream::Place() const
{
    // The last segment starting at or before the position holds it. Inside a compressed block only
    // the block's own offset can be given, as its bytes have no file offset.
    for (auto it = m_segments.rbegin(); it != m_segments.rend(); ++it)
        if (it->streamStart <= m_position)
            return it->compressed ? it->fileOffset : it->fileOffset + (m_position - it->streamStart);
    // Before any block has been opened, the stream's own link is the place.
    return m_link;
}

// Brings at least `count` bytes into the buffer, from as many blocks as it takes.
bool Mf4DataStream::Fill(std::size_t count)
{
    if (m_at > 0) {
        // Unread bytes move to the front, so the buffer grows only by what is still to be read.
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
        m_end -= m_at;
        m_at = 0;
    }
    // Segments wholly before the next byte are no longer named.
    while (m_segments.size() > 1 && m_segments[1].streamStart <= m_position)
        m_segments.erase(m_segments.begin());
    // The buffer grows with the bytes the blocks really have, never ahead of them: a
    // record size alone allocates nothing.
    // Blocks read again after going back are read no further than asked: a reader going
    // back and forth would otherwise bring in a read-ahead each time.
    const std::size_t target = std::max(count, m_fresh ? m_file.ReadAhead() : 0);
    while (m_end < count) {
        // On failure the bytes already buffered stay, but the caller is told that fewer than count
        // are there.
        if (!InBlock() && !NextBlock())
            return false;
        // Each pass takes from the open source only: the plain bytes left, the bytes still to
        // inflate, or the inflated bytes not yet copied.
        const uint64_t available = m_plainLeft > 0 ? m_plainLeft
                                 : m_piecewise  ? m_piecewise->left
                                                : m_inflated.size() - m_inflatedAt;
        // Bytes beyond count, up to the read-ahead, come only from what the current source holds.
        const auto room = static_cast<std::size_t>(std::min<uint64_t>(available, target - m_end));
        Grow(m_end + room);
        std::size_t step = 0;
        if (m_piecewise) {
            step = room;
            if (!InflatePiece(step))
                return false;
        } else if (m_plainLeft > 0) {
            step = room;
            if (!m_file.ReadAt(m_plainAt, m_buffer.data() + m_end, step)) {
                m_file.Fault(Mf4::Id::Data, m_plainAt, Cause::RunsPast);
                // A read that fails ends the stream; later calls find no block open.
                m_done = true;
                m_plainLeft = 0;
                return false;
            }
            m_file.CountData(step);
            m_plainAt += step;
            m_plainLeft -= step;
        } else {
            step = room;
            std::memcpy(m_buffer.data() + m_end, m_inflated.data() + m_inflatedAt, step);
            m_inflatedAt += step;
            // An inflated block goes with its last copied byte, unless going back has made it
            // worth keeping.
            if (m_inflatedAt == m_inflated.size() && !m_keepInflated)
                DropInflated();
        }
        m_end += step;
        m_filledTo += step;
        (m_fresh ? m_readFresh : m_readAgain) += step;
    }
    return true;
}

// The link of the next data block in the list; 0 at its end or at a fault.
uint64_t Mf4DataStream::NextBlockLink()
{
    // The first call looks at what the link names: a header list leads to its first data list, a
    // data list is taken as is, and any one data block is listed alone.
    if (!m_started) {
        m_started = true;
        if (m_link == 0)
            return 0;
        const std::optional<Mf4Block> head = m_file.ReadHeader(
            m_link, {Mf4::Id::Data, Mf4::Id::SignalData, Mf4::Id::Zipped, Mf4::Id::DataList, Mf4::Id::HeaderList});
        // A link that cannot be read as one of these kinds ends the stream before any block.
        if (!head)
            return 0;
        if (head->id == Mf4::Id::HeaderList) {
            const std::optional<Mf4Block> list = m_file.ReadBlock(m_link, {Mf4::Id::HeaderList});
            m_nextList = list ? list->Link(Mf4::Hl::FirstList) : 0;
        } else if (head->id == Mf4::Id::DataList) {
            m_nextList = m_link;
        } else {
            m_listed.push_back(m_link);
        }
    }
    // Loops because a list may name no blocks; each list is read only once its blocks are used up.
    while (m_listedAt == m_listed.size()) {
        if (m_nextList == 0)
            return 0;
        if (!TakeList(m_nextList))
            return 0;
    }
    return m_listed[m_listedAt++];
}

bool Mf4DataStream::TakeList(uint64_t link)
{
    // A list that has been met before would bring the same blocks again without end.
    if (!m_lists.First(link)) {
        m_file.Fault(Mf4::Id::DataList, link, Cause::ListLoop);
        return false;
    }
    const std::optional<Mf4Block> list = m_file.ReadBlock(link, {Mf4::Id::DataList}, Mf4::Dl::Count + 4);
    if (!list)
        return false;
    // Link 0 is the next list and links 1..count are the data blocks, so a count of 3 needs 4
    // links.
    uint64_t count = ReadU32(list->fields, Mf4::Dl::Count);
    if (count + 1 > list->links.size()) {
        // A logger that lost power may not have counted its last list.
        if (!m_unfinished) {
            m_file.Fault(Mf4::Id::DataList, link, Cause::ListCount);
            return false;
        }
        count = list->links.size() - 1;
    }
    // The new list's blocks replace the previous list's; m_list and the cursor let a Mark name a
    // block by its list and place.
    m_listed.assign(list->links.begin() + 1, list->links.begin() + 1 + static_cast<long>(count));
    m_listedAt = 0;
    m_list = link;
    m_nextList = list->Link(Mf4::Dl::Next);
    return true;
}

std::optional<Mf4DataStream::Mark> Mf4DataStream::MarkAt(uint64_t position) const
{
    const auto after = std::upper_bound(m_index.begin(), m_index.end(), position,
                                        [](uint64_t at, const Indexed& block) { return at < block.streamStart; });
    // No position can be marked before the first block has been indexed.
    if (after == m_index.begin())
        return std::nullopt;
    const Indexed& holding = *(after - 1);
    // A Mark names the block by its link and its place in a list, so it can be restored in a
    // stream whose index is empty.
    return Mark{position, holding.streamStart, holding.link, holding.listing.list, holding.listing.listed};
}

bool Mf4DataStream::Restore(const Mark& mark)
{
    // The head has already been looked at, so NextBlockLink must not start over from m_link.
    m_started = true;
    if (mark.list != 0) {
        if (!TakeList(mark.list))
            return false;
        // The list is read again and must still name the same block at the same place.
        if (mark.listed >= m_listed.size() || m_listed[mark.listed] != mark.block) {
            m_file.Fault(Mf4::Id::DataList, mark.list, Cause::Changed);
            return false;
        }
        // The list cursor goes past the marked block, which comes back through m_resume.
        m_listedAt = static_cast<std::size_t>(mark.listed) + 1;
    }
    // The block itself comes first, as one met again after going back comes.
    m_resume = mark.block;
    m_resumeListing = {mark.list, mark.listed};
    m_position = m_filledTo = mark.blockStart;
    // The block's opening bytes are skipped up to the marked position.
    return Skip(mark.position - mark.blockStart);
}

bool Mf4DataStream::Upcoming(uint64_t& link, std::optional<Mf4Block>& header, bool& fresh)
{
    // Blocks already indexed are replayed first and are not fresh. A resumed block and a block
    // from the list are fresh, and NextBlock indexes them.
    fresh = m_replayAt == m_index.size();
    if (!fresh) {
        link = m_index[m_replayAt++].link;
        header = m_file.ReadHeader(link, {Mf4::Id::Data, Mf4::Id::SignalData, Mf4::Id::Zipped});
        return header.has_value();
    }
    if (m_resume != 0) {
        // A resumed block was claimed and checked for loops when it was first taken, so neither
        // check is repeated.
        link = std::exchange(m_resume, 0);
        m_upcoming = m_resumeListing;
        header = m_file.ReadHeader(link, {Mf4::Id::Data, Mf4::Id::SignalData, Mf4::Id::Zipped});
        return header.has_value();
    }
    link = NextBlockLink();
    if (link == 0)
        return false;
    // The cursor has already moved past the block, hence the minus one.
    m_upcoming = {m_list, m_listedAt - 1};
    // A block that has already been met means the lists lead back into themselves.
    if (!m_blocks.First(link)) {
        m_file.Fault(Mf4::Id::DataList, link, Cause::ListLoop);
        return false;
    }
    // A block claimed by another stream would have its records read twice.
    if (!m_file.Claim(link, this)) {
        m_file.Fault(Mf4::Id::Data, link, Cause::Shared);
        return false;
    }
    header = m_file.ReadHeader(link, {Mf4::Id::Data, Mf4::Id::SignalData, Mf4::Id::Zipped});
    return header.has_value();
}

bool Mf4DataStream::NextBlock()
{
    while (!m_done) {
        uint64_t link = 0;
        std::optional<Mf4Block> header;
        // A block opened by LookAhead is used as it stands, with its freshness and place in the
        // list.
        if (m_ahead) {
            m_ahead = false;
            link = m_aheadLink;
            header = std::move(m_aheadHeader);
            m_fresh = m_aheadFresh;
            m_upcoming = m_aheadListing;
        } else if (!Upcoming(link, header, m_fresh)) {
            m_done = true;
            return false;
        }
        // The previous block's inflated bytes go before the next block's are taken; a rereading
        // that keeps inflated bytes finds them again through JumpTo only.
        DropInflated();
        m_currentLink = link;
        if (m_fresh) {
            // The index entry is pushed before LookAhead, which overwrites m_upcoming for the
            // block after.
            m_index.push_back({m_filledTo, link, m_upcoming});
            m_replayAt = m_index.size();
        }
        if (header->id == Mf4::Id::Zipped) {
            // A look-ahead that found no room started nothing, so inflating starts here with
            // fallback to piecewise. If that fallback was taken there is no result to wait for.
            if ((!m_zipped.valid() && !StartZipped(*header, false)) || (!m_piecewise && !TakeZipped())) {
                m_done = true;
                return false;
            }
            // Inflated bytes met again count toward the budget for going back.
            if (!m_fresh)
                m_readAgain += m_inflated.size();
            m_segments.push_back({m_filledTo, link, true});
            // Only a compressed block looks ahead, since only inflating gains from being started
            // early.
            LookAhead();
        } else {
            // A plain block's data begin after its header and its eight-byte links.
            const uint64_t start = link + Mf4::HeaderSize + header->links.size() * 8;
            const uint64_t available = m_file.Size() - std::min(m_file.Size(), start);
            uint64_t length = header->length - Mf4::HeaderSize - header->links.size() * 8;
            // An unfinished writer's last block has its length not yet written.
            const bool last = m_listedAt == m_listed.size() && m_nextList == 0;
            // Example: an unfinished last block of declared length 0 in a file with 4096 bytes
            // after its data start is read as 4096 bytes.
            if (m_unfinished && last && (length == 0 || length > available)) {
                length = available;
            } else if (length > available) {
                m_file.Fault(header->id, link, Cause::RunsPast);
                // The stream position up to which the data are whole; the bytes of this block that
                // remain are still read, and the stream then ends.
                m_trustedEnd = m_filledTo;
                length = available;
                m_done = true;
            }
            m_plainAt = start;
            m_plainLeft = length;
            m_segments.push_back({m_filledTo, start, false});
        }
        // An empty block is passed over and the loop opens the next.
        if (InBlock())
            return true;
    }
    return InBlock();
}

bool Mf4DataStream::InBlock() const
{
    return m_plainLeft > 0 || m_inflatedAt < m_inflated.size() || m_piecewise;
}

// The next block is looked at now: a compressed one inflates while this one is read, when
// the budget has room for it.
void Mf4DataStream::LookAhead()
{
    // Opening the next block now moves the list cursor and claims the block. A compressed one may
    // start inflating on its own thread while the current block is read.
    m_ahead = Upcoming(m_aheadLink, m_aheadHeader, m_aheadFresh);
    m_aheadListing = m_upcoming;
    // With mayWait set, StartZipped returns true with nothing started when there is no room, and
    // NextBlock starts it later.
    if (m_ahead && m_aheadHeader->id == Mf4::Id::Zipped && !StartZipped(*m_aheadHeader, true))
        m_ahead = false;
    // With no next block the stream ends after the current one.
    if (!m_ahead)
        m_done = true;
}

namespace {

// Inflates at most `original` bytes and undoes a transposition in `columns`.
Mf4DataStream::Zipped Inflate(uint64_t offset, std::vector<uint8_t> packed, std::size_t original, uint8_t method,
                              uint32_t columns)
{
    // Runs on a thread or deferred, so a fault is returned as a cause and reported by TakeZipped
    // rather than by this function.
    Mf4DataStream::Zipped zipped;
    zipped.offset = offset;
    z_stream zlib{};
    if (inflateInit(&zlib) != Z_OK) {
        zipped.cause = Cause::Damaged;
        return zipped;
    }
    // One byte more than declared tells a block that inflates beyond it.
    zipped.bytes.resize(original + 1);
    zlib.next_in = packed.data();
    zlib.avail_in = static_cast<uInt>(packed.size());
    zlib.next_out = zipped.bytes.data();
    zlib.avail_out = static_cast<uInt>(zipped.bytes.size());
    // A single call with all of the input and the whole output buffer.
    const int status = inflate(&zlib, Z_FINISH);
    const std::size_t got = zipped.bytes.size() - zlib.avail_out;
    // Whether all of the compressed input was consumed; a short output with input left over means
    // damaged data rather than missing data.
    const bool allRead = zlib.avail_in == 0;
    inflateEnd(&zlib);
    // The extra byte never reaches the reader.
    zipped.bytes.resize(std::min(got, original));
    if (got > original)
        zipped.cause = Cause::Beyond;
    else if (status != Z_STREAM_END)
        zipped.cause = got < original && allRead ? Cause::Fewer : Cause::Damaged;
    else if (got < original)
        zipped.cause = Cause::Fewer;
    else if (method == Mf4::Dz::TransposedDeflate)
        Untranspose(zipped.bytes, columns);
    return zipped;
}

} // namespace

bool Mf4DataStream::StartZipped(const Mf4Block& header, bool mayWait)
{
    const uint64_t at = header.offset;
    std::array<uint8_t, Mf4::HeaderSize + Mf4::Dz::FieldsSize> head{};
    // The header and the compressed block's fields are read together; a block shorter than both is
    // refused before they are read.
    if (header.length < head.size() || !m_file.ReadAt(at, head.data(), head.size())) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::Short);
        return false;
    }
    const Bytes fields = Bytes(head).subspan(Mf4::HeaderSize);
    const uint8_t method = fields[Mf4::Dz::Method];
    const uint32_t columns = ReadU32(fields, Mf4::Dz::Parameter);
    const uint64_t original = ReadU64(fields, Mf4::Dz::OriginalLength);
    const uint64_t packed = ReadU64(fields, Mf4::Dz::PackedLength);
    if (method != Mf4::Dz::Deflate && method != Mf4::Dz::TransposedDeflate) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::Method);
        return false;
    }
    // The limits keep a declared size from reserving or allocating without bound.
    if (original > Mf4BlockLimit || packed > Mf4BlockLimit) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::HugeZipped);
        return false;
    }
    if (method == Mf4::Dz::TransposedDeflate && columns == 0) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::Columns);
        return false;
    }
    // The packed bytes must fit both within the block and within the file.
    if (packed > header.length - head.size() || packed > m_file.Size() - at - head.size()) {
        // Names the file's end when the block itself runs past it, and the block's shortness
        // otherwise.
        m_file.Fault(Mf4::Id::Zipped, at, header.length > m_file.Size() - at ? Cause::RunsPast : Cause::Short);
        return false;
    }
    // Inflating holds the block and one byte more; undoing a transposition a copy of it.
    const std::size_t needed = static_cast<std::size_t>(original) * (method == Mf4::Dz::TransposedDeflate ? 2 : 1) + 1;
    // Without room, a look-ahead leaves the block until it is needed, a plain deflate block
    // inflates piecewise into the buffer, and a transposed block, which needs all of its bytes at
    // once, is refused.
    if (!m_file.ReserveInflated(needed)) {
        if (mayWait)
            return true;
        if (method == Mf4::Dz::Deflate)
            return StartPiecewise(at, head.size(), packed, original);
        m_file.Fault(Mf4::Id::Zipped, at, Cause::NoRoom);
        return false;
    }
    // The reservation stays with the pending result and passes to m_inflatedReserved in
    // TakeZipped.
    m_zippedReserved = needed;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(packed));
    if (!m_file.ReadAt(at + head.size(), bytes.data(), bytes.size())) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::RunsPast);
        DropZipped();
        return false;
    }
    m_file.CountData(packed);
    // A thread of its own pays only for a large block; a file of many small ones would
    // spend more on starting threads than on inflating.
    constexpr uint64_t ThreadLeast = 256u << 10;
    // A deferred task runs on the reading thread inside get().
    m_zipped = std::async(original >= ThreadLeast ? std::launch::async : std::launch::deferred, Inflate, at,
                          std::move(bytes), static_cast<std::size_t>(original), method, columns);
    return true;
}

bool Mf4DataStream::StartPiecewise(uint64_t at, std::size_t headSize, uint64_t packed, uint64_t original)
{
    // Nothing is reserved from the inflated budget; the bytes inflate straight into the buffer as
    // Fill asks for them.
    auto piecewise = std::make_unique<Piecewise>();
    piecewise->offset = at;
    piecewise->left = original;
    piecewise->packed.resize(static_cast<std::size_t>(packed));
    if (!m_file.ReadAt(at + headSize, piecewise->packed.data(), piecewise->packed.size())) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::RunsPast);
        // On a failure nothing has been held, and the unique_ptr frees the state as the function
        // returns.
        return false;
    }
    m_file.CountData(packed);
    if (inflateInit(&piecewise->zlib) != Z_OK) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::Damaged);
        return false;
    }
    piecewise->zlib.next_in = piecewise->packed.data();
    piecewise->zlib.avail_in = static_cast<uInt>(piecewise->packed.size());
    constexpr std::size_t ZlibState = 48u << 10;  // its window and tables
    // Counts the packed bytes and the inflater's state against the file's memory.
    piecewise->held = piecewise->packed.size() + ZlibState;
    m_file.Hold(piecewise->held);
    m_piecewise = std::move(piecewise);
    return true;
}

void Mf4DataStream::DropPiecewise()
{
    if (m_piecewise)
        m_file.Release(m_piecewise->held);
    m_piecewise.reset();
}

bool Mf4DataStream::InflatePiece(std::size_t count)
{
    Piecewise& p = *m_piecewise;
    // Inflates exactly count bytes at the buffer's end; Fill never asks for more than left.
    p.zlib.next_out = m_buffer.data() + m_end;
    p.zlib.avail_out = static_cast<uInt>(count);
    int status = inflate(&p.zlib, Z_NO_FLUSH);
    const std::size_t got = count - p.zlib.avail_out;
    p.left -= got;
    const char* cause = nullptr;
    // Z_BUF_ERROR only reports that no progress was made, so the amount produced decides.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        cause = Cause::Damaged;
    else if (got < count)
        cause = p.zlib.avail_in == 0 ? Cause::Fewer : Cause::Damaged;
    else if (p.left == 0 && status != Z_STREAM_END) {
        // All declared bytes are out: the data must end here.
        uint8_t probe = 0;
        p.zlib.next_out = &probe;
        p.zlib.avail_out = 1;
        // A byte more than declared means the block inflates beyond its size; anything other than
        // the stream's end is damage.
        status = inflate(&p.zlib, Z_NO_FLUSH);
        if (p.zlib.avail_out == 0)
            cause = Cause::Beyond;
        else if (status != Z_STREAM_END)
            cause = Cause::Damaged;
    }
    if (cause) {
        m_file.Fault(Mf4::Id::Zipped, p.offset, cause);
        DropPiecewise();
        m_done = true;
        return false;
    }
    // A finished block is let go, so that InBlock reports it as done.
    if (p.left == 0)
        DropPiecewise();
    return true;
}

bool Mf4DataStream::TakeZipped()
{
    // get() waits for a task on a thread or runs a deferred one here.
    Zipped zipped = m_zipped.get();
    // The reservation moves with the bytes and is returned by DropInflated.
    m_inflatedReserved = m_zippedReserved;
    m_zippedReserved = 0;
    if (zipped.cause) {
        DropInflated();
        m_file.Fault(Mf4::Id::Zipped, zipped.offset, zipped.cause);
        return false;
    }
    m_inflated = std::move(zipped.bytes);
    return true;
}

} // namespace canrx
