#include "document/Mf4Blocks.h"

#include "document/Mf4Layout.h"
#include "document/Mf4Log.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace canrx {

namespace {

using Bytes = std::span<const uint8_t>;

namespace Cause {
const char* const PastEnd = CANRX_TRANSLATABLE("Mf4Log", "a link points past the file's end");
const char* const WrongBlock = CANRX_TRANSLATABLE("Mf4Log", "a link points to no block of the kind expected there");
const char* const Short = CANRX_TRANSLATABLE("Mf4Log", "the block is shorter than its links and fields");
const char* const Large = CANRX_TRANSLATABLE("Mf4Log", "the block declares a size no writer gives it");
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
} // namespace Cause

constexpr std::size_t Chunk = 1u << 20;

// Undoes the transposition: the whole rows were stored column by column, the bytes
// after them as they are.
void Untranspose(std::vector<uint8_t>& bytes, std::size_t columns)
{
    const std::size_t rows = bytes.size() / columns;
    if (rows < 2 || columns < 2)
        return;
    std::vector<uint8_t> out(bytes.size());
    for (std::size_t c = 0; c < columns; ++c) {
        const uint8_t* from = bytes.data() + c * rows;
        for (std::size_t r = 0; r < rows; ++r)
            out[r * columns + c] = from[r];
    }
    std::copy(bytes.begin() + static_cast<long>(rows * columns), bytes.end(),
              out.begin() + static_cast<long>(rows * columns));
    bytes.swap(out);
}

} // namespace

Mf4File::~Mf4File()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int Mf4File::Open(const std::filesystem::path& path)
{
    m_descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0)
        return errno;
    m_size = static_cast<uint64_t>(status.st_size);
    return 0;
}

bool Mf4File::ReadAt(uint64_t offset, uint8_t* into, std::size_t count) const
{
    if (offset > m_size || count > m_size - offset)
        return false;
    while (count > 0) {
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
    if (!m_fault)
        m_fault = Mf4Fault{block, offset, cause};
}

std::optional<Mf4Block> Mf4File::ReadHeader(uint64_t offset, std::initializer_list<uint32_t> ids) const
{
    const uint32_t expected = *ids.begin();
    std::array<uint8_t, Mf4::HeaderSize> header{};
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
    if (block->length > m_size - offset) {
        Fault(block->id, offset, Cause::RunsPast);
        return std::nullopt;
    }
    const std::size_t linkBytes = block->links.size() * 8;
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
    block->fields.assign(body.begin() + static_cast<long>(linkBytes), body.end());
    return block;
}

std::string Mf4File::Text(uint64_t offset) const
{
    if (offset == 0)
        return {};
    // A name that cannot be read is no fault of the data: the fault kept stays as it was.
    const std::optional<Mf4Fault> before = m_fault;
    const std::optional<Mf4Block> block = ReadBlock(offset, {Mf4::Id::Text, Mf4::Id::Metadata});
    m_fault = before;
    if (!block)
        return {};
    const auto end = std::find(block->fields.begin(), block->fields.end(), uint8_t{0});
    return std::string(block->fields.begin(), end);
}

Mf4DataStream::Mf4DataStream(const Mf4File& file, uint64_t link, bool unfinished)
    : m_file(file), m_link(link), m_unfinished(unfinished)
{
}

Mf4DataStream::~Mf4DataStream()
{
    if (m_zipped.valid())
        m_zipped.wait();
}

void Mf4DataStream::Restart()
{
    m_started = false;
    m_done = false;
    m_listed.clear();
    m_listedAt = 0;
    m_nextList = 0;
    m_lists = {};
    m_blocks = {};
    if (m_zipped.valid())
        m_zipped.get();
    m_ahead = false;
    m_aheadHeader.reset();
    m_plainLeft = 0;
    m_inflated.clear();
    m_inflatedAt = 0;
    m_at = m_end = 0;
    m_position = m_filledTo = 0;
    m_segments.clear();
}

const uint8_t* Mf4DataStream::Take(std::size_t count)
{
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
    for (auto it = m_segments.rbegin(); it != m_segments.rend(); ++it)
        if (it->streamStart <= m_position)
            return it->compressed ? it->fileOffset : it->fileOffset + (m_position - it->streamStart);
    return m_link;
}

// Brings at least `count` bytes into the buffer, from as many blocks as it takes.
bool Mf4DataStream::Fill(std::size_t count)
{
    if (m_at > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
        m_end -= m_at;
        m_at = 0;
    }
    // Segments wholly before the next byte are no longer named.
    while (m_segments.size() > 1 && m_segments[1].streamStart <= m_position)
        m_segments.erase(m_segments.begin());
    if (m_buffer.size() < count + Chunk)
        m_buffer.resize(count + Chunk);
    while (m_end < count) {
        if (m_plainLeft == 0 && m_inflatedAt == m_inflated.size() && !NextBlock())
            return false;
        const std::size_t room = m_buffer.size() - m_end;
        std::size_t step = 0;
        if (m_plainLeft > 0) {
            step = static_cast<std::size_t>(std::min<uint64_t>(m_plainLeft, room));
            if (!m_file.ReadAt(m_plainAt, m_buffer.data() + m_end, step)) {
                m_file.Fault(Mf4::Id::Data, m_plainAt, Cause::RunsPast);
                m_done = true;
                m_plainLeft = 0;
                return false;
            }
            m_file.CountData(step);
            m_plainAt += step;
            m_plainLeft -= step;
        } else {
            step = std::min(room, m_inflated.size() - m_inflatedAt);
            std::memcpy(m_buffer.data() + m_end, m_inflated.data() + m_inflatedAt, step);
            m_inflatedAt += step;
        }
        m_end += step;
        m_filledTo += step;
    }
    return true;
}

// The link of the next data block in the list; 0 at its end or at a fault.
uint64_t Mf4DataStream::NextBlockLink()
{
    if (!m_started) {
        m_started = true;
        if (m_link == 0)
            return 0;
        const std::optional<Mf4Block> head = m_file.ReadHeader(
            m_link, {Mf4::Id::Data, Mf4::Id::SignalData, Mf4::Id::Zipped, Mf4::Id::DataList, Mf4::Id::HeaderList});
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
    while (m_listedAt == m_listed.size()) {
        if (m_nextList == 0)
            return 0;
        if (!m_lists.First(m_nextList)) {
            m_file.Fault(Mf4::Id::DataList, m_nextList, Cause::ListLoop);
            return 0;
        }
        const std::optional<Mf4Block> list = m_file.ReadBlock(m_nextList, {Mf4::Id::DataList}, Mf4::Dl::Count + 4);
        if (!list)
            return 0;
        uint64_t count = ReadU32(list->fields, Mf4::Dl::Count);
        if (count + 1 > list->links.size()) {
            // A logger that lost power may not have counted its last list.
            if (!m_unfinished) {
                m_file.Fault(Mf4::Id::DataList, m_nextList, Cause::ListCount);
                return 0;
            }
            count = list->links.size() - 1;
        }
        m_listed.assign(list->links.begin() + 1, list->links.begin() + 1 + static_cast<long>(count));
        m_listedAt = 0;
        m_nextList = list->Link(Mf4::Dl::Next);
    }
    return m_listed[m_listedAt++];
}

bool Mf4DataStream::Upcoming(uint64_t& link, std::optional<Mf4Block>& header)
{
    link = NextBlockLink();
    if (link == 0)
        return false;
    if (!m_blocks.First(link)) {
        m_file.Fault(Mf4::Id::DataList, link, Cause::ListLoop);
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
        if (m_ahead) {
            m_ahead = false;
            link = m_aheadLink;
            header = std::move(m_aheadHeader);
        } else if (!Upcoming(link, header) || (header->id == Mf4::Id::Zipped && !StartZipped(*header))) {
            m_done = true;
            return false;
        }
        m_inflated.clear();
        m_inflatedAt = 0;
        if (header->id == Mf4::Id::Zipped) {
            if (!TakeZipped()) {
                m_done = true;
                return false;
            }
            m_segments.push_back({m_filledTo, link, true});
            // The next block is looked at now: a compressed one inflates while this one is read.
            m_ahead = Upcoming(m_aheadLink, m_aheadHeader);
            if (m_ahead && m_aheadHeader->id == Mf4::Id::Zipped && !StartZipped(*m_aheadHeader))
                m_ahead = false;
            if (!m_ahead)
                m_done = true;
        } else {
            const uint64_t start = link + Mf4::HeaderSize + header->links.size() * 8;
            const uint64_t available = m_file.Size() - std::min(m_file.Size(), start);
            uint64_t length = header->length - Mf4::HeaderSize - header->links.size() * 8;
            // An unfinished writer's last block has its length not yet written.
            const bool last = m_listedAt == m_listed.size() && m_nextList == 0;
            if (m_unfinished && last && (length == 0 || length > available)) {
                length = available;
            } else if (length > available) {
                m_file.Fault(header->id, link, Cause::RunsPast);
                m_cut = true;
                length = available;
                m_done = true;
            }
            m_plainAt = start;
            m_plainLeft = length;
            m_segments.push_back({m_filledTo, start, false});
        }
        if (m_plainLeft > 0 || !m_inflated.empty())
            return true;
    }
    return m_plainLeft > 0 || m_inflatedAt < m_inflated.size();
}

namespace {

// Inflates at most `original` bytes and undoes a transposition in `columns`.
Mf4DataStream::Zipped Inflate(uint64_t offset, std::vector<uint8_t> packed, std::size_t original, uint8_t method,
                              uint32_t columns)
{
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
    const int status = inflate(&zlib, Z_FINISH);
    const std::size_t got = zipped.bytes.size() - zlib.avail_out;
    const bool allRead = zlib.avail_in == 0;
    inflateEnd(&zlib);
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

bool Mf4DataStream::StartZipped(const Mf4Block& header)
{
    const uint64_t at = header.offset;
    std::array<uint8_t, Mf4::HeaderSize + Mf4::Dz::FieldsSize> head{};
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
    if (original > Mf4BlockLimit || packed > Mf4BlockLimit) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::HugeZipped);
        return false;
    }
    if (method == Mf4::Dz::TransposedDeflate && columns == 0) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::Columns);
        return false;
    }
    if (packed > header.length - head.size() || packed > m_file.Size() - at - head.size()) {
        m_file.Fault(Mf4::Id::Zipped, at, header.length > m_file.Size() - at ? Cause::RunsPast : Cause::Short);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(packed));
    if (!m_file.ReadAt(at + head.size(), bytes.data(), bytes.size())) {
        m_file.Fault(Mf4::Id::Zipped, at, Cause::RunsPast);
        return false;
    }
    m_file.CountData(packed);
    m_zipped = std::async(std::launch::async, Inflate, at, std::move(bytes), static_cast<std::size_t>(original),
                          method, columns);
    return true;
}

bool Mf4DataStream::TakeZipped()
{
    Zipped zipped = m_zipped.get();
    if (zipped.cause) {
        m_file.Fault(Mf4::Id::Zipped, zipped.offset, zipped.cause);
        return false;
    }
    m_inflated = std::move(zipped.bytes);
    return true;
}

} // namespace canrx
