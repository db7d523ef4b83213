/*
 * Reads an MF4 file by offset, checking each block's header against the file before its links and
 * fields are read. ReadHeader checks the offset, the id and the link count. ReadBlock adds the
 * length limit and the file's end, then reads the body. Only the first fault is kept, naming the
 * block and offset. The file also records which stream claimed each data block. It keeps the
 * shared memory accounting: the buffer budget is split among open streams, inflated blocks are
 * reserved against their own budget, and both add to a held total whose peak is kept.
 */
#include "document/Mf4Blocks.h"

#include "document/Mf4Layout.h"
#include "document/Mf4Log.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace canrx {

namespace {

namespace Cause {
// Faults keep these pointers, not copies, so the texts are static strings.
const char* const PastEnd = CANRX_TRANSLATABLE("Mf4Log", "a link points past the file's end");
const char* const WrongBlock = CANRX_TRANSLATABLE("Mf4Log", "a link points to no block of the kind expected there");
const char* const Short = CANRX_TRANSLATABLE("Mf4Log", "the block is shorter than its links and fields");
const char* const Large = CANRX_TRANSLATABLE("Mf4Log", "the block declares a size no writer gives it");
const char* const RunsPast = CANRX_TRANSLATABLE("Mf4Log", "the block runs past the file's end");
} // namespace Cause

// A stream's read-ahead: a buffer of this much while few streams share the budget, never
// less than the smallest.
constexpr std::size_t Chunk = 1u << 20;
// 4 KiB, the read-ahead however many streams are open.
constexpr std::size_t SmallestChunk = 4u << 10;

} // namespace

Mf4File::Mf4File() : m_bufferBudget(Mf4BufferBudget), m_inflatedBudget(Mf4InflatedBudget) {}

void Mf4File::SetBudgets(std::size_t buffers, std::size_t inflated)
{
    m_bufferBudget = buffers;
    m_inflatedBudget = inflated;
}

Mf4File::~Mf4File()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int Mf4File::Open(const std::filesystem::path& path)
{
    m_descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // When open fails, fstat is not called and open's errno is returned.
    if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0)
        return errno;
    m_size = static_cast<uint64_t>(status.st_size);
    return 0;
}

bool Mf4File::ReadAt(uint64_t offset, uint8_t* into, std::size_t count) const
{
    // Comparing offset with m_size first keeps `m_size - offset` from wrapping.
    if (offset > m_size || count > m_size - offset)
        return false;
    while (count > 0) {
        // pread leaves the descriptor's position alone, so reads at any offsets need no seek. A
        // zero return, a file shorter than its size said, fails the read.
        const ssize_t got = ::pread(m_descriptor, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

void Mf4File::Fault(uint32_t block, uint64_t offset, const char* cause) const
{
    // Later faults are dropped; what was read before the first one stays good.
    if (!m_fault)
        m_fault = Mf4Fault{block, offset, cause};
}

bool Mf4File::Claim(uint64_t block, const void* stream) const
{
    // try_emplace only inserts when the block has no owner. The first stream and that same stream
    // again get true; any other stream gets false.
    return m_owners.try_emplace(block, stream).first->second == stream;
}

std::size_t Mf4File::ReadAhead() const
{
    // Example: 64 MiB over 1000 streams gives 67108 bytes, within bounds; over 10 streams it gives
    // 6.7 MiB, clamped to 1 MiB. With no stream open the divisor is 1.
    return std::clamp(m_bufferBudget / std::max<std::size_t>(m_streams, 1), SmallestChunk, Chunk);
}

bool Mf4File::ReserveInflated(std::size_t bytes) const
{
    // The room left is the budget minus what is reserved; min keeps it at zero rather than
    // wrapping if SetBudgets lowered the budget below that. Example: 120 of 128 MiB reserved
    // refuses 16 MiB.
    if (bytes > m_inflatedBudget - std::min(m_inflated, m_inflatedBudget))
        return false;
    m_inflated += bytes;
    // Inflated bytes also count toward the held total and its peak.
    Hold(bytes);
    return true;
}

void Mf4File::ReleaseInflated(std::size_t bytes) const
{
    // Callers must release exactly what they reserved, or m_inflated and m_held drift.
    m_inflated -= bytes;
    Release(bytes);
}

void Mf4File::Hold(std::size_t bytes) const
{
    m_held += bytes;
    m_peakHeld = std::max(m_peakHeld, m_held);
}

std::optional<Mf4Block> Mf4File::ReadHeader(uint64_t offset, std::initializer_list<uint32_t> ids) const
{
    // The first id is the one a fault names when no block matches, so `ids` must not be empty.
    const uint32_t expected = *ids.begin();
    std::array<uint8_t, Mf4::HeaderSize> header{};
    // No block lies within the 64-byte identification, so a link of 0 fails here too.
    if (offset < Mf4::IdentificationSize || offset > m_size || m_size - offset < header.size()
        || !ReadAt(offset, header.data(), header.size())) {
        Fault(expected, offset, Cause::PastEnd);
        return std::nullopt;
    }
    Mf4Block block;
    block.offset = offset;
    block.id = ReadU32(header, Mf4::HeaderField::Id);
    block.length = ReadU64(header, Mf4::HeaderField::Length);
    const uint64_t links = ReadU64(header, Mf4::HeaderField::LinkCount);
    if (std::find(ids.begin(), ids.end(), block.id) == ids.end()) {
        Fault(expected, offset, Cause::WrongBlock);
        return std::nullopt;
    }
    // Capping the link count bounds the links vector and keeps `links * 8` from overflowing; the
    // length must then cover the header and the links.
    if (links > (Mf4MetadataLimit / 8) || block.length < Mf4::HeaderSize + links * 8) {
        Fault(block.id, offset, Cause::Short);
        return std::nullopt;
    }
    block.links.resize(static_cast<std::size_t>(links));
    return block;
}

std::optional<Mf4Block> Mf4File::ReadBlock(uint64_t offset, std::initializer_list<uint32_t> ids,
                                           std::size_t leastFields) const
{
    std::optional<Mf4Block> block = ReadHeader(offset, ids);
    if (!block)
        return std::nullopt;
    if (block->length > Mf4MetadataLimit) {
        Fault(block->id, offset, Cause::Large);
        return std::nullopt;
    }
    // ReadHeader already ensured offset is at most m_size, so this subtraction cannot wrap.
    if (block->length > m_size - offset) {
        Fault(block->id, offset, Cause::RunsPast);
        return std::nullopt;
    }
    const std::size_t linkBytes = block->links.size() * 8;
    // Never negative: ReadHeader checked that the length covers the header and links.
    const auto fieldBytes = static_cast<std::size_t>(block->length) - Mf4::HeaderSize - linkBytes;
    if (fieldBytes < leastFields) {
        Fault(block->id, offset, Cause::Short);
        return std::nullopt;
    }
    std::vector<uint8_t> body(linkBytes + fieldBytes);
    if (!ReadAt(offset + Mf4::HeaderSize, body.data(), body.size())) {
        Fault(block->id, offset, Cause::RunsPast);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < block->links.size(); ++i)
        block->links[i] = ReadU64(body, 8 * i);
    // The fields follow the links in the same read body.
    block->fields.assign(body.begin() + static_cast<long>(linkBytes), body.end());
    return block;
}

std::string Mf4File::Text(uint64_t offset) const
{
    // A link of 0 means no text.
    if (offset == 0)
        return {};
    // A name that cannot be read is no fault of the data: the fault kept stays as it was.
    const std::optional<Mf4Fault> before = m_fault;
    const std::optional<Mf4Block> block = ReadBlock(offset, {Mf4::Id::Text, Mf4::Id::Metadata});
    // Restoring the kept fault undoes any fault this read set.
    m_fault = before;
    if (!block)
        return {};
    // The text ends at the first zero byte, or at the fields' end when there is none.
    const auto end = std::find(block->fields.begin(), block->fields.end(), uint8_t{0});
    return std::string(block->fields.begin(), end);
}

} // namespace canrx
